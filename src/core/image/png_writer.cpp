#include "core/image/png_writer.h"

#include "core/error.h"
#include "core/image/png_colours.h"
#include "core/image/png_deflate.h"
#include "core/image/png_pixels.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace zerka::image {
namespace {

constexpr int kMostThreads = 8;
// Made when the module loads, not under a guard on first use (see png_strips.cpp).
concurrency::StartedThreads startedThreads;
constexpr size_t kLongestChunk = std::numeric_limits<int32_t>::max();

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Length, type, data, then the CRC of type and data.
class ChunkWriter {
public:
    explicit ChunkWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Begin(const char (&type)[5], size_t length) {
        AppendBigEndian(out_, static_cast<uint32_t>(length));
        start_ = out_.size();
        out_.insert(out_.end(), type, type + 4);
    }
    void Append(const uint8_t* data, size_t size) { out_.insert(out_.end(), data, data + size); }
    void End() {
        AppendBigEndian(
            out_, static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), out_.data() + start_, out_.size() - start_)));
    }

private:
    std::vector<uint8_t>& out_;
    size_t start_ = 0;
};

int ThreadsFor(const PngOptions& options, const concurrency::Workers& workers) {
    if (options.threads > 0) return options.threads;
    return std::clamp(workers.Processors(), 1, kMostThreads);
}

void WritePalette(ChunkWriter& chunk, const png::PixelFormat& format) {
    const std::vector<uint32_t>& colours = format.Colours();
    chunk.Begin("PLTE", 3 * colours.size());
    for (uint32_t colour : colours) {
        const uint8_t rgb[] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour)};
        chunk.Append(rgb, sizeof rgb);
    }
    chunk.End();
    // Entries past the ones listed are opaque.
    if (format.TranslucentEntries() == 0) return;
    chunk.Begin("tRNS", format.TranslucentEntries());
    for (size_t i = 0; i < format.TranslucentEntries(); ++i) {
        const uint8_t alpha = static_cast<uint8_t>(colours[i] >> 24);
        chunk.Append(&alpha, 1);
    }
    chunk.End();
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& picture, const PngOptions& options) {
    if (picture.Empty()) throw ArgumentError("An empty picture cannot be saved as PNG.");

    concurrency::Workers& workers = options.workers ? *options.workers : startedThreads;
    const int threads = ThreadsFor(options, workers);
    const png::PixelFormat format =
        options.reduceColours ? png::SmallestPixelFormat(picture, workers, threads) : png::PixelFormat::Rgba();
    const std::vector<std::vector<uint8_t>> pieces = png::DeflateRows(picture, format, workers, threads);
    size_t data = 0;
    for (const auto& piece : pieces) data += piece.size();
    const size_t chunks = std::max<size_t>(1, (data + kLongestChunk - 1) / kLongestChunk);

    std::vector<uint8_t> out;
    out.reserve(8 + 25 + (12 + 4 * 256) + data + 12 * chunks + 12);
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));

    ChunkWriter chunk(out);
    chunk.Begin("IHDR", 13);
    AppendBigEndian(out, static_cast<uint32_t>(picture.Width()));
    AppendBigEndian(out, static_cast<uint32_t>(picture.Height()));
    // Bits a sample or index, the colour type, deflate, adaptive filtering, no interlace.
    const uint8_t layout[] = {static_cast<uint8_t>(format.BitDepth()), static_cast<uint8_t>(format.Type()), 0, 0, 0};
    chunk.Append(layout, sizeof layout);
    chunk.End();
    if (format.Type() == png::ColourType::Palette) WritePalette(chunk, format);

    // The zlib stream split over IDAT chunks of at most 2^31 - 1 bytes.
    size_t left = data;
    auto piece = pieces.begin();
    size_t offset = 0;
    while (left > 0) {
        size_t length = std::min(left, kLongestChunk);
        chunk.Begin("IDAT", length);
        left -= length;
        while (length > 0) {
            const size_t take = std::min(length, piece->size() - offset);
            chunk.Append(piece->data() + offset, take);
            length -= take;
            offset += take;
            if (offset == piece->size()) {
                ++piece;
                offset = 0;
            }
        }
        chunk.End();
    }

    chunk.Begin("IEND", 0);
    chunk.End();
    return out;
}

}  // namespace zerka::image
