#pragma once
// The smallest exact form of a picture's pixels: a palette when it has at
// most 256 distinct colours (alpha included), else RGB when every pixel is
// opaque, else RGBA.

#include "core/concurrency/workers.h"
#include "core/image/image.h"
#include "core/image/png_pixels.h"

namespace zerka::image::png {

// Counts the colours on up to `threads` threads, a band of rows each at a
// time, and stops counting once there are too many for a palette.
PixelFormat SmallestPixelFormat(const Image& picture, concurrency::Workers& workers, int threads);

}  // namespace zerka::image::png
