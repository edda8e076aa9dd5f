#pragma once
// The joined picture of a run that saves or copies all charts as one, filled
// chart by chart. While every picture has the first one's size, each goes
// into its place on the canvas as soon as it is captured and its memory holds
// the next capture: a run touches fresh memory for the canvas and one picture
// only, where joining at the end touched it for every picture too (fresh
// memory costs about 0.65 ms a MB on its first touch under Wine, and 0.2 ms a
// MB to give back). A picture of another size ends that: the pictures so far
// come back off the canvas and are joined at the end like the rest.

#include "core/image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zerka::capture {

enum class CanvasLayout { Stacked, Grid };

class ComposingCanvas {
public:
    // For a run of `pictureCount` pictures, joined as image::StackVertically
    // or image::ComposeGrid join them.
    ComposingCanvas(CanvasLayout layout, size_t pictureCount);

    // A width x height picture for the next capture, which overwrites all of
    // its pixels: the memory of the last picture placed, where it fits.
    image::Image Blank(int32_t width, int32_t height);

    void Add(image::Image picture);

    // What the layout makes of every picture added, as the joining functions
    // make it; an empty Image where there is nothing to deliver.
    image::Image Finish();

private:
    bool Place(const image::Image& picture);
    void TakeBackOffCanvas();
    image::Image Join() const;

    CanvasLayout layout_;
    size_t pictureCount_;
    size_t columns_;
    std::optional<image::Image> canvas_;  // while every picture added lies on it
    size_t placed_ = 0;
    int32_t cellWidth_ = 0, cellHeight_ = 0;
    bool placing_ = true;                 // until a picture did not fit
    std::vector<image::Image> pictures_;  // the ones not on the canvas
    image::Image spare_;
};

}  // namespace zerka::capture
