#pragma once
// PNG encoding of a picture: 8-bit RGBA (colour type 6), one IHDR, the IDAT
// data of one zlib stream, IEND; no ancillary chunks.

#include "core/image/image.h"

#include <cstdint>
#include <vector>

namespace zerka::image {

struct PngOptions {
    // Threads that deflate: 0 adapts to the machine (at most 8), 1 keeps all
    // the work on the calling thread, which writes the rows unfiltered in one
    // stream (faster there, about GDI+'s size). Threads live only inside one call.
    int threads = 0;
};

// The bytes of a PNG file holding `picture`. An empty picture raises
// ArgumentError.
std::vector<uint8_t> EncodePng(const Image& picture, const PngOptions& options = {});

}  // namespace zerka::image
