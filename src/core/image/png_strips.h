#pragma once
// A picture's filtered rows cut into strips that deflate on their own yet
// join into one stream: each strip is primed with the 32 KB of filtered bytes
// before it and ends on a sync flush (the last one finishes the stream).

#include "core/image/image.h"
#include "core/image/png_pixels.h"
#include "core/image/png_rows.h"
#include "core/image/row_match_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zerka::image::png {

struct StripPlan {
    size_t rowBytes = 0;
    int32_t rowsPerStrip = 1;
    int32_t count = 0;
    int32_t height = 0;

    int32_t First(int32_t strip) const { return strip * rowsPerStrip; }
    int32_t Rows(int32_t strip) const { return std::min(rowsPerStrip, height - First(strip)); }
    int32_t StripOf(int32_t row) const { return row / rowsPerStrip; }
};

StripPlan PlanStrips(const Image& picture, const PixelFormat& format);

struct StripResult {
    std::vector<uint8_t> deflated;
    uLong adler = 1;  // of the strip's filtered bytes
    size_t size = 0;  // how many filtered bytes the strip has
};

// The filter chosen for an earlier strip.
using FilterOf = std::function<StripFilter(int32_t strip)>;

// One worker's strip encoding, with its buffers kept from strip to strip.
// Holds no lock: it may run on any thread, one strip at a time.
class StripEncoder {
public:
    // The memory an encoder works in, which a later one may take over.
    struct Buffers {
        RowMatchDeflater::Buffers deflater;
        std::vector<uint8_t> dictionary;
        std::vector<uint8_t> scratch;
        std::vector<uint8_t> deflated;
    };

    // Works in `buffers`, whatever they hold.
    StripEncoder(const Image& picture, const PixelFormat& format, const StripPlan& plan, Buffers buffers = {});
    // Hands the memory over; the encoder is not used afterwards.
    Buffers Release();

    // Deflates a block of rows from the middle of the strip unfiltered and
    // filtered (Up for palette indices, whose other differences mean
    // nothing) with the strip's own encoder, and keeps the form that came out
    // smaller.
    StripFilter ChooseFilter(int32_t strip);
    // The strip filtered with `filter`, its dictionary filtered as
    // `filterOf` says for the strips before it.
    StripResult Encode(int32_t strip, StripFilter filter, const FilterOf& filterOf);

private:
    void FillDictionary(int32_t strip, const FilterOf& filterOf);

    const StripPlan plan_;
    const bool palette_;
    RowFilterer filterer_;
    RowMatchDeflater deflater_;
    std::vector<uint8_t> dictionary_;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> deflated_;
};

}  // namespace zerka::image::png
