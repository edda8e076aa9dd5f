#pragma once
// PNG encoding of a picture in the smallest form that holds its pixels
// exactly (a palette with its alpha in tRNS, of 1, 2, 4 or 8 bits an index;
// RGB or RGBA of 8 bits a sample), or always RGBA; IHDR, PLTE and tRNS where needed, the IDAT data of one
// zlib stream, IEND.

#include "core/concurrency/workers.h"
#include "core/image/image.h"

#include <cstdint>
#include <vector>

namespace zerka::image {

struct PngOptions {
    // Threads that deflate: 0 adapts to the processors the workers report (at
    // most 8), 1 keeps all the work on the calling thread. The file's bytes
    // are the same for every count.
    int threads = 0;
    // False: RGBA (colour type 6) whatever the picture holds, for readers
    // that expect four channels.
    bool reduceColours = true;
    // Where the threads come from; none: threads started for the call. None
    // of them runs after the call returns.
    concurrency::Workers* workers = nullptr;
};

// The bytes of a PNG file holding `picture`. An empty picture raises
// ArgumentError.
std::vector<uint8_t> EncodePng(const Image& picture, const PngOptions& options = {});

}  // namespace zerka::image
