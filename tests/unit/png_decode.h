#pragma once
// libpng as the independent reader of every PNG the tests write.

#include "core/image/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zerka::testing {

// What libpng reads back, as 0xAARRGGBB pixels; a test failure when libpng
// refuses the file or warns about it.
inline image::Image DecodeWithLibpng(const std::vector<uint8_t>& png) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size())) {
        ADD_FAILURE() << "libpng: " << reader.message;
        return image::Image();
    }
    // BGRA bytes are 0xAARRGGBB in little-endian memory.
    reader.format = PNG_FORMAT_BGRA;
    image::Image decoded(static_cast<int32_t>(reader.width), static_cast<int32_t>(reader.height));
    const bool read = png_image_finish_read(&reader, nullptr, decoded.Data(), 0, nullptr);
    EXPECT_TRUE(read) << "libpng: " << reader.message;
    EXPECT_EQ(reader.warning_or_error, 0u) << "libpng: " << reader.message;
    png_image_free(&reader);
    return decoded;
}

}  // namespace zerka::testing
