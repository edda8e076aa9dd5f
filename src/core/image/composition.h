#pragma once
// Joining several pictures into one: stacked top to bottom, or in a grid of
// up to three columns. Where no picture lies the canvas stays transparent
// (0x00000000). A canvas of width or height 0 comes back as an empty Image:
// there is nothing to deliver.

#include "core/image/image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image {

// 1 for at most one picture, 2 for two to four, 3 for five or more.
int GridColumns(size_t pictureCount);

// As wide as the widest picture, as tall as all of them together; each picture
// at x = 0, below the ones before it.
Image StackVertically(const std::vector<Image>& pictures);

// Rows of GridColumns() pictures in list order, each row as wide as its
// pictures together and as tall as its tallest one, pictures top-aligned.
Image ComposeGrid(const std::vector<Image>& pictures);

// Copies `source` with its top-left corner at (x, y) of `target`; whatever
// falls outside `target` is left out.
void Blit(Image& target, const Image& source, int32_t x, int32_t y);

}  // namespace zerka::image
