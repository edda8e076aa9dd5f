// Pictures of any size and content through the PNG writer, read back by
// libpng: every pixel must come back, whatever the thread count and in every
// form (palette with or without alpha entries, RGB, RGBA).

#include "core/image/png_writer.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using zerka::image::Image;

namespace {

uint32_t Read32(const uint8_t* bytes, size_t size, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | bytes[(at + i) % size];
    return value;
}

// The input's bytes as pixels: tiled as they are, laid over a gradient,
// scattered over a flat background (strips of both filter kinds occur), or
// indices into a few colours taken from the input, 1 to 300 of them, those
// of style 4 made opaque (palette and RGB forms).
Image MakePicture(int32_t width, int32_t height, int style, const uint8_t* bytes, size_t size) {
    Image picture(width, height, 0xFFF0F0F0u);
    const uint32_t colours = 1 + Read32(bytes, size, 0) % 300;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            switch (style) {
                case 0: row[x] = Read32(bytes, size, at); break;
                case 1:
                    row[x] = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8;
                    if ((x ^ y) % 31 == 0) row[x] ^= Read32(bytes, size, at / 31);
                    break;
                case 2:
                    if ((x * 7 + y * 3) % 97 < 5) row[x] = Read32(bytes, size, static_cast<size_t>(x % 64) * 4);
                    break;
                default: {
                    const uint32_t index = (Read32(bytes, size, at / 16) ^ static_cast<uint32_t>(x / 3)) % colours;
                    row[x] = Read32(bytes, size, 4 + index * 4) | (style == 4 ? 0xFF000000u : 0);
                    break;
                }
            }
        }
    }
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // Most pictures are small, so a run tries many; one in 64 is large enough
    // to span several of the writer's strips.
    const int32_t limit = (data[5] >> 2) == 0 ? 700 : 64;
    const int32_t width = 1 + static_cast<int32_t>((data[0] << 8 | data[1]) % limit);
    const int32_t height = 1 + static_cast<int32_t>((data[2] << 8 | data[3]) % limit);
    zerka::image::PngOptions options;
    options.threads = 1 + data[4] % 4;
    options.reduceColours = (data[4] & 0x80) == 0;
    const Image picture = MakePicture(width, height, data[5] % 5, data + 6, size - 6);

    const std::vector<uint8_t> png = zerka::image::EncodePng(picture, options);

    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size())) std::abort();
    reader.format = PNG_FORMAT_BGRA;
    if (reader.width != static_cast<uint32_t>(width) || reader.height != static_cast<uint32_t>(height)) std::abort();
    Image decoded(width, height);
    if (!png_image_finish_read(&reader, nullptr, decoded.Data(), 0, nullptr)) std::abort();
    if (reader.warning_or_error != 0) std::abort();
    png_image_free(&reader);
    if (std::memcmp(decoded.Data(), picture.Data(), picture.PixelCount() * 4) != 0) std::abort();
    return 0;
}
