#pragma once
// A PNG decoder of the tests' own, over zlib, so the pictures the DLL writes are
// checked by code that shares nothing with the writer. It reads 8-bit RGB and
// RGBA and palettes of 1, 2, 4 or 8 bits an index, without interlacing, and
// checks every chunk's CRC.

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::e2e {

struct DecodedPng {
    bool ok = false;
    std::string error;  // why it could not be read, when not ok
    int width = 0;
    int height = 0;
    int colourType = 0;            // 2 RGB, 3 palette, 6 RGBA
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

DecodedPng DecodePng(const std::vector<uint8_t>& bytes);

}  // namespace zerka::e2e
