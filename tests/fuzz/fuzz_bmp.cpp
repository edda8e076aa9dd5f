// Any bytes through the BMP reader: it reads them or refuses them with a
// FormatError, never reads outside them, and what it reads is a picture of
// the declared size with every pixel opaque.

#include "core/error.h"
#include "core/image/bmp_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const zerka::image::Image picture = zerka::image::ReadBmp(data, size);
        if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > zerka::image::kMostBmpSide ||
            picture.Height() > zerka::image::kMostBmpSide) {
            std::abort();
        }
        for (size_t i = 0; i < picture.PixelCount(); ++i) {
            if ((picture.Data()[i] & zerka::image::kOpaque) != zerka::image::kOpaque) std::abort();
        }
        if (!zerka::image::BmpComplete(data, size)) std::abort();
    } catch (const zerka::FormatError&) {
    }
    return 0;
}
