// The writer's deflate encoder against zlib's inflate, driven as the writer
// drives it: rows cut into strips, each primed with the 32 KB before it and
// ended on a sync flush, the last one finishing the stream; the joined
// stream must inflate to the bytes exactly. Two kinds of input, and a third
// check beside either:
//   raw     - the input's bytes tiled, as rows of 1, 3 or 4 bytes a pixel;
//   rows    - a picture drawn from the input (runs, shifted rows, gradients,
//             noise, sparse edits) in each pixel form (palettes of 1, 2, 4
//             and 8 bits an index too), its strips filtered as the input
//             says, through the writer's own strip encoder;
//   skewed  - one block of literals and matches whose counts grow like the
//             Fibonacci numbers: the deepest codes for their total.

#include "core/concurrency/workers.h"
#include "core/image/deflate_block.h"
#include "core/image/deflate_codes.h"
#include "core/image/png_colours.h"
#include "core/image/png_strips.h"
#include "core/image/row_match_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zerka::image;
using namespace zerka::image::png;

namespace {

constexpr size_t kWindow = 32768;

// Reads the input from its front, then zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word() { return Byte() << 8 | Byte(); }
    uint32_t Quad() { return Word() << 16 | Word(); }
    const uint8_t* Rest() const { return data_ + std::min(at_, size_); }
    size_t RestSize() const { return size_ - std::min(at_, size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::vector<uint8_t> InflateRaw(const std::vector<uint8_t>& stream, size_t expected) {
    std::vector<uint8_t> out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0) std::abort();
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

void ExpectInflatesTo(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& bytes) {
    if (InflateRaw(stream, bytes.size()) != bytes) std::abort();
}

// Each strip deflated on its own, primed with the bytes before it.
void Raw(Input& in) {
    static constexpr size_t kPixelBytes[] = {1, 3, 4};
    const size_t pixel = kPixelBytes[in.Byte() % 3];
    const size_t rowBytes = 1 + pixel * (1 + in.Word() % 2000);
    const size_t strips = 1 + in.Byte() % 8;
    // Mostly small streams, so a run tries many; some span several blocks.
    const uint32_t sizing = in.Byte();
    const size_t total = in.Quad() % (sizing < 16 ? 256 * 1024 : 16 * 1024);
    const size_t rowsPerStrip = std::max<size_t>(1, (total / rowBytes + strips - 1) / strips);
    if (in.RestSize() == 0) return;
    std::vector<uint8_t> bytes(total);
    for (size_t i = 0; i < total; ++i) bytes[i] = in.Rest()[i % in.RestSize()];

    RowMatchDeflater deflater(rowBytes, pixel,
                              sizing & 1 ? RowMatchDeflater::kPaletteEffort : RowMatchDeflater::kUsualEffort);
    const size_t stripBytes = rowsPerStrip * rowBytes;
    std::vector<uint8_t> stream, piece, dictionary;
    for (size_t start = 0; start == 0 || start < total; start += stripBytes) {
        const size_t size = std::min(stripBytes, total - start);
        dictionary.assign(bytes.begin() + static_cast<ptrdiff_t>(start - std::min(start, kWindow)),
                          bytes.begin() + static_cast<ptrdiff_t>(start));
        deflater.Deflate(dictionary, bytes.data() + start, size, start + size >= total, piece);
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    ExpectInflatesTo(stream, bytes);
}

Image Draw(Input& in) {
    const int32_t width = 1 + static_cast<int32_t>(in.Word() % 700);
    const int32_t height = 1 + static_cast<int32_t>(in.Word() % 300);
    const uint32_t style = in.Byte() % 5;
    const uint32_t colours = 1 + in.Byte() % 40;
    const uint32_t step = in.Byte();
    std::vector<uint32_t> palette(colours);
    for (uint32_t& c : palette) c = in.Quad();
    Image picture(width, height, palette[0]);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
            switch (style) {
                case 0: row[x] = palette[(ux / (1 + step % 50) + uy / 7) % colours]; break;
                case 1: row[x] = palette[((ux + uy * (1 + step % 3)) / 5) % colours]; break;
                case 2:
                    row[x] =
                        0xFF000000u | ((ux * step + uy) & 0xFF) << 16 | ((ux + uy * step) & 0xFF) << 8 | (uy & 0xFF);
                    break;
                case 3: row[x] = palette[(ux * 2654435761u ^ uy * 40503u) % colours]; break;
                default: break;
            }
        }
    }
    if (style == 4) {
        while (in.RestSize() >= 5) {
            const uint32_t at = in.Quad() % static_cast<uint32_t>(picture.PixelCount());
            picture.Data()[at] = palette[in.Byte() % colours];
        }
    }
    return picture;
}

// The picture's strips through the writer's strip encoder, in order, each
// filtered as the input says.
void Rows(Input& in) {
    const uint32_t form = in.Byte();
    const uint32_t strips = 1 + in.Byte() % 8;
    const uint32_t filterBits = in.Word();
    const Image picture = Draw(in);
    zerka::concurrency::StartedThreads noThreads;
    const PixelFormat format = form % 3 == 0   ? SmallestPixelFormat(picture, noThreads, 1)
                               : form % 3 == 1 ? PixelFormat::Rgb()
                                               : PixelFormat::Rgba();
    StripPlan plan = PlanStrips(picture, format);
    plan.rowsPerStrip =
        std::max<int32_t>(1, (picture.Height() + static_cast<int32_t>(strips) - 1) / static_cast<int32_t>(strips));
    plan.count = (picture.Height() + plan.rowsPerStrip - 1) / plan.rowsPerStrip;

    std::vector<StripFilter> filters;
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        static constexpr StripFilter kFilters[] = {StripFilter::None, StripFilter::Adaptive, StripFilter::Up,
                                                   StripFilter::None};
        filters.push_back(kFilters[filterBits >> (2 * (strip % 8)) & 3]);
    }
    const FilterOf filterOf = [&filters](int32_t strip) { return filters[static_cast<size_t>(strip)]; };
    StripEncoder encoder(picture, format, plan);
    std::vector<uint8_t> stream;
    uLong adler = adler32(0, nullptr, 0);
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        const StripResult result = encoder.Encode(strip, filters[static_cast<size_t>(strip)], filterOf);
        stream.insert(stream.end(), result.deflated.begin(), result.deflated.end());
        adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.size));
    }

    std::vector<uint8_t> rows(plan.rowBytes * static_cast<size_t>(plan.height));
    RowFilterer filterer(picture, format);
    for (int32_t strip = 0; strip < plan.count; ++strip) {
        filterer.FilterRows(plan.First(strip), plan.Rows(strip), filters[static_cast<size_t>(strip)],
                            rows.data() + static_cast<size_t>(plan.First(strip)) * plan.rowBytes);
    }
    ExpectInflatesTo(stream, rows);
    if (adler != adler32_z(adler32(0, nullptr, 0), rows.data(), rows.size())) std::abort();
}

// Counts c[i] = c[i-1] + c[i-2], from 1, 2 (with the end-of-block code's 1
// or a second 1 they are the Fibonacci numbers): as deep a tree as the total
// allows. Half the inputs nudge some counts up by one.
std::vector<uint32_t> DeepCounts(Input& in, size_t symbols) {
    const uint32_t nudges = in.Byte() < 128 ? 0 : in.Quad();
    std::vector<uint32_t> counts;
    for (uint32_t a = 0, b = 1; counts.size() < symbols;) {
        const uint32_t next = std::min<uint32_t>(a + b + (nudges >> (counts.size() % 32) & 1), 60000);
        counts.push_back(next);
        a = b;
        b = next;
    }
    return counts;
}

// One final block whose literals are skewed or, after 32 KB of plain
// literals, whose matches are at skewed distances.
void Skewed(Input& in) {
    const bool matches = in.Byte() & 1;
    // Trees from a few bits short of deflate's 15-bit limit to a few past it.
    const std::vector<uint32_t> counts = DeepCounts(in, 12 + in.Byte() % 8);
    std::vector<uint8_t> bytes;
    if (!matches) {
        for (size_t i = 0; i < counts.size(); ++i) bytes.insert(bytes.end(), counts[i], static_cast<uint8_t>(i * 11));
        const uint32_t seed = in.Quad();
        for (size_t i = bytes.size(); i > 1; --i) std::swap(bytes[i - 1], bytes[(seed * i + i / 3) % i]);
    } else {
        bytes.resize(kWindow);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    std::vector<deflate::Symbol> symbols;
    for (uint8_t b : bytes) symbols.push_back({b, 0});
    if (matches) {
        const uint16_t length = static_cast<uint16_t>(deflate::kShortestMatch + in.Byte() % 30);
        for (size_t i = 0; i < counts.size(); ++i) {
            const uint16_t distance = deflate::kDistanceBase[deflate::kDistanceCodes - 1 - static_cast<int>(i)];
            for (uint32_t n = 0; n < counts[i]; ++n) {
                symbols.push_back({length, distance});
                for (uint16_t k = 0; k < length; ++k) bytes.push_back(bytes[bytes.size() - distance]);
            }
        }
    }
    std::vector<uint8_t> stream;
    deflate::BitWriter bits(stream);
    deflate::WriteDynamicBlock(symbols, true, bits);
    bits.AlignToByte();
    ExpectInflatesTo(stream, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    if (in.Byte() & 1) {
        Raw(in);
    } else {
        Rows(in);
    }
    // Cheap beside the others, and reached by no other input: every run
    // checks a skewed block too, made from the input's last bytes.
    const size_t tail = std::min<size_t>(size, 8);
    Input last(data + size - tail, tail);
    Skewed(last);
    return 0;
}
