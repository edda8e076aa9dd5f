#pragma once
// The zlib stream of a picture's filtered rows, deflated in strips
// (png_strips.h) whose Adler-32 checksums are combined. The stream is the
// same however many threads deflate it.

#include "core/concurrency/workers.h"
#include "core/image/image.h"
#include "core/image/png_pixels.h"

#include <cstdint>
#include <vector>

namespace zerka::image::png {

// The stream in pieces, in order: the first holds the zlib header, the last
// ends with the Adler-32 checksum. `threads` is how many threads at most
// deflate (1: only the calling one); none of them runs after the function
// returns, also when it throws.
std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, const PixelFormat& format,
                                              concurrency::Workers& workers, int threads);

}  // namespace zerka::image::png
