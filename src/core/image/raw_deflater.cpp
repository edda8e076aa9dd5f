#include "core/image/raw_deflater.h"

#include <algorithm>
#include <new>
#include <string>
#include "core/error.h"

namespace zerka::image::png {
namespace {

constexpr int kLevel = 6;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// zlib counts input and output in 32-bit units.
constexpr size_t kLargestPiece = size_t{1} << 30;
constexpr size_t kLeastOutput = 4096;

}  // namespace

RawDeflater::RawDeflater() {
    // Negative window bits: raw deflate data without the zlib wrapper.
    if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
}

RawDeflater::~RawDeflater() {
    deflateEnd(&stream_);
}

void RawDeflater::Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                          const DeflateEffort& effort, std::vector<uint8_t>& out) {
    // A reset also resets the tuning to the level's own.
    deflateReset(&stream_);
    deflateTune(&stream_, effort.goodLength, effort.maxLazy, effort.niceLength, effort.maxChain);
    if (!dictionary.empty()) {
        deflateSetDictionary(&stream_, dictionary.data(), static_cast<uInt>(dictionary.size()));
    }

    // Room for a well-compressed strip only; it grows when needed. Room for
    // the worst case would be memory touched on every worker for nothing.
    out.resize(std::max(kLeastOutput, size / 8));
    stream_.avail_in = 0;
    size_t written = 0;
    size_t remaining = size;
    for (;;) {
        if (stream_.avail_in == 0 && remaining > 0) {
            const size_t piece = std::min(remaining, kLargestPiece);
            stream_.next_in = const_cast<Bytef*>(data + (size - remaining));
            stream_.avail_in = static_cast<uInt>(piece);
            remaining -= piece;
        }
        if (written == out.size()) out.resize(out.size() * 2);
        stream_.next_out = out.data() + written;
        stream_.avail_out = static_cast<uInt>(std::min(out.size() - written, kLargestPiece));
        const int flush = remaining > 0 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&stream_, flush);
        written = static_cast<size_t>(stream_.next_out - out.data());
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) throw Error("The picture could not be compressed (zlib status " + std::to_string(status) + ").");
        // A sync flush is complete once all input is taken and output room is left over.
        if (flush == Z_SYNC_FLUSH && stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
    out.resize(written);
}

}  // namespace zerka::image::png
