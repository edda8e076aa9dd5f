#pragma once
// Pictures of a known colour count, shared by the native PNG writer tests and
// the Windows ones that read the writer's output back with GDI+.

#include "core/image/image.h"

#include <cstdint>

namespace zerka::testing {

// `count` distinct colours, every pixel opaque or, with `alpha`, each one's
// alpha set from its index; the colours run in diagonals.
inline image::Image Colours(int32_t width, int32_t height, uint32_t count, bool alpha) {
    image::Image picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t i = static_cast<uint32_t>(x + 3 * y) % count;
            const uint32_t a = alpha ? (i * 37) & 0xFF : 0xFF;
            picture.At(x, y) = a << 24 | ((i * 0x010203u & 0xFFFFFFu) ^ 0x405060u);
        }
    }
    return picture;
}

}  // namespace zerka::testing
