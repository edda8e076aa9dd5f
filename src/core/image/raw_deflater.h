#pragma once
// The one deflate loop of the PNG writer. Raw streams (no zlib header or
// checksum: those are written once for a whole picture) deflate one strip of
// filtered rows at a time; a zlib-wrapped one holds a whole picture.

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

// zlib's own tuning of level 6.
inline constexpr DeflateEffort kLevelSixEffort{8, 16, 128, 128};

enum class DeflateWrapper { Raw, Zlib };

class RawDeflater {
public:
    explicit RawDeflater(DeflateWrapper wrapper = DeflateWrapper::Raw);
    ~RawDeflater();
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Deflates `size` bytes at `data` into `out` (replacing what it held),
    // referring back into `dictionary` as if it came just before. Ends on a
    // sync flush (byte-aligned, the stream stays open) or, when `last`,
    // finishes the stream.
    void Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                 const DeflateEffort& effort, std::vector<uint8_t>& out);

    // The same in steps, so the strip's bytes need not be held whole: Begin
    // empties `out`, which each Add and End extend. `expectedSize` is about
    // how many bytes the strip will have.
    void Begin(const std::vector<uint8_t>& dictionary, size_t expectedSize, const DeflateEffort& effort,
               std::vector<uint8_t>& out);
    void Add(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
    void End(bool last, std::vector<uint8_t>& out);

private:
    // Deflates the input at hand with `flush`; returns once it is taken (and,
    // for a flush, all of its output is out).
    void Run(int flush, std::vector<uint8_t>& out);

    z_stream stream_{};
    size_t written_ = 0;
};

}  // namespace zerka::image::png
