#pragma once
// BMP files written the ways a renderer may write them, and the ways a
// reader must refuse, for the tests, the stand-in terminal and the
// benchmarks.

#include "core/image/image.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zerka::testing {

struct BmpForm {
    uint16_t bitsPerPixel = 24;
    bool topDown = false;
    uint32_t compression = 0;  // BI_RGB; 3 is BI_BITFIELDS, with the standard masks
    uint32_t headerSize = 40;  // BITMAPINFOHEADER; 108 and 124 carry the masks inside
};

inline void PutBmp32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutBmp16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets into the file of the fields a test may spoil.
inline constexpr size_t kBmpDeclaredLengthAt = 2, kBmpPixelsAtAt = 10, kBmpWidthAt = 18, kBmpHeightAt = 22,
                        kBmpPlanesAt = 26, kBmpBitsAt = 28, kBmpCompressionAt = 30, kBmpImageSizeAt = 34;

// The picture's colours as a BMP file of the given form; the top byte of
// 32-bit pixels carries the picture's alpha.
inline std::vector<uint8_t> BmpBytes(const image::Image& picture, const BmpForm& form = {}) {
    const size_t width = size_t(picture.Width()), height = size_t(picture.Height());
    const size_t bytesPerPixel = form.bitsPerPixel / 8u;
    const size_t stride = (width * bytesPerPixel + 3) & ~size_t{3};
    const bool separateMasks = form.compression == 3 && form.headerSize == 40;
    const size_t pixelsAt = 14 + form.headerSize + (separateMasks ? 12 : 0);
    std::vector<uint8_t> bytes(pixelsAt + stride * height);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutBmp32(bytes, kBmpDeclaredLengthAt, static_cast<uint32_t>(bytes.size()));
    PutBmp32(bytes, kBmpPixelsAtAt, static_cast<uint32_t>(pixelsAt));
    PutBmp32(bytes, 14, form.headerSize);
    PutBmp32(bytes, kBmpWidthAt, static_cast<uint32_t>(width));
    PutBmp32(bytes, kBmpHeightAt, form.topDown ? static_cast<uint32_t>(-int64_t(height)) : uint32_t(height));
    PutBmp16(bytes, kBmpPlanesAt, 1);
    PutBmp16(bytes, kBmpBitsAt, form.bitsPerPixel);
    PutBmp32(bytes, kBmpCompressionAt, form.compression);
    PutBmp32(bytes, kBmpImageSizeAt, static_cast<uint32_t>(stride * height));
    if (form.compression == 3) {
        const size_t masksAt = 14 + 40;
        PutBmp32(bytes, masksAt, 0x00FF0000);
        PutBmp32(bytes, masksAt + 4, 0x0000FF00);
        PutBmp32(bytes, masksAt + 8, 0x000000FF);
        if (!separateMasks) PutBmp32(bytes, masksAt + 12, 0xFF000000);
    }
    for (size_t row = 0; row < height; ++row) {
        const uint32_t* source = picture.Row(static_cast<int32_t>(form.topDown ? row : height - 1 - row));
        uint8_t* target = bytes.data() + pixelsAt + row * stride;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pixel = source[x];
            std::memcpy(target + x * bytesPerPixel, &pixel, bytesPerPixel);  // little-endian B, G, R(, A)
        }
    }
    return bytes;
}

}  // namespace zerka::testing
