#pragma once
// zlib's deflate of a block of filtered rows into a raw stream (no zlib
// header or checksum), at a chosen effort: the trials that choose a strip's
// filter.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image::png {

struct DeflateEffort {
    // deflateTune's lazy-match and chain limits.
    int goodLength;
    int maxLazy;
    int niceLength;
    int maxChain;
};

class RawDeflater {
public:
    RawDeflater();
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Deflates `size` bytes at `data` into `out` (replacing what it held),
    // referring back into `dictionary` as if it came just before. Ends on a
    // sync flush (byte-aligned, the stream stays open) or, when `last`,
    // finishes the stream.
    void Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                 const DeflateEffort& effort, std::vector<uint8_t>& out);

private:
    // Deflates the input at hand with `flush`; returns once it is taken (and,
    // for a flush, all of its output is out).
    void Run(int flush, std::vector<uint8_t>& out);

    z_stream stream_{};
    size_t written_ = 0;
};

}  // namespace zerka::image::png
