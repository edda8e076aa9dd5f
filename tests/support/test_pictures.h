#pragma once
// Pictures of a known colour count, shared by the native PNG writer tests and
// the Windows ones that read the writer's output back with GDI+.

#include "core/image/image.h"

#include <cstdint>
#include <cstring>
#include <random>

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

// Rows that each repeat the one above but for a few pixels, in `count`
// opaque colours: a palette picture that Up filtering shrinks.
inline image::Image RowsRepeatingAbove(int32_t width, int32_t height, uint32_t count) {
    const image::Image colours = Colours(static_cast<int32_t>(count), 1, count, false);
    const auto any = [&colours, count](std::mt19937& random) {
        return colours.At(static_cast<int32_t>(random() % count), 0);
    };
    image::Image picture(width, height);
    std::mt19937 random(13);
    for (int32_t x = 0; x < width; ++x) picture.At(x, 0) = any(random);
    for (int32_t y = 1; y < height; ++y) {
        std::memcpy(picture.Row(y), picture.Row(y - 1), static_cast<size_t>(width) * 4);
        for (int k = 0; k < 3; ++k)
            picture.At(static_cast<int32_t>(random() % static_cast<uint32_t>(width)), y) = any(random);
    }
    return picture;
}

}  // namespace zerka::testing
