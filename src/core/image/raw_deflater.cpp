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

RawDeflater::~RawDeflater() { deflateEnd(&stream_); }

void RawDeflater::Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                          const DeflateEffort& effort, std::vector<uint8_t>& out) {
    // A reset also resets the tuning to the level's own.
    deflateReset(&stream_);
    deflateTune(&stream_, effort.goodLength, effort.maxLazy, effort.niceLength, effort.maxChain);
    if (!dictionary.empty()) {
        deflateSetDictionary(&stream_, dictionary.data(), static_cast<uInt>(dictionary.size()));
    }
    // Room for a well-compressed block only; it grows when needed.
    out.resize(std::max(kLeastOutput, size / 8));
    written_ = 0;
    for (size_t done = 0; done < size;) {
        const size_t piece = std::min(size - done, kLargestPiece);
        stream_.next_in = const_cast<Bytef*>(data + done);
        stream_.avail_in = static_cast<uInt>(piece);
        Run(Z_NO_FLUSH, out);
        done += piece;
    }
    stream_.avail_in = 0;
    Run(last ? Z_FINISH : Z_SYNC_FLUSH, out);
    out.resize(written_);
}

void RawDeflater::Run(int flush, std::vector<uint8_t>& out) {
    for (;;) {
        if (written_ == out.size()) out.resize(out.size() * 2);
        stream_.next_out = out.data() + written_;
        stream_.avail_out = static_cast<uInt>(std::min(out.size() - written_, kLargestPiece));
        const int status = deflate(&stream_, flush);
        written_ = static_cast<size_t>(stream_.next_out - out.data());
        if (status == Z_STREAM_END) return;
        if (status != Z_OK && status != Z_BUF_ERROR) {
            throw Error("The picture could not be compressed (zlib status " + std::to_string(status) + ").");
        }
        // Input is all taken, and with room left over a flush is complete.
        if (stream_.avail_in == 0 && (flush == Z_NO_FLUSH || stream_.avail_out != 0)) return;
    }
}

}  // namespace zerka::image::png
