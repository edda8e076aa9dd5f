#include "core/image/png_strips.h"

#include "core/image/adler32.h"

namespace zerka::image::png {
namespace {

// Strips of about this many filtered bytes: small enough for several per
// thread, large enough that priming each with a dictionary costs little.
constexpr size_t kStripBytes = 256 * 1024;
// Deflate's window: what a strip may refer back to.
constexpr size_t kWindowBytes = 32768;
// The trial deflate sees no dictionary, which favours filtered rows: in the
// strip the unfiltered ones find the rows above the sample too. Filtered rows
// must come out this much smaller to be chosen.
constexpr size_t kFilteredMustWinByPercent = 8;
// The trial block's share of the strip's rows.
constexpr int32_t kSampleRowsDivisor = 8;
// At namespace scope, made when the module loads: a local static would be made
// under a guard on first use, and workers meeting at that guard leave a handle
// behind at each unload of the DLL under MinGW.
const std::vector<uint8_t> kNoDictionary;

MatchEffort EffortFor(const PixelFormat& format) {
    if (format.Type() != ColourType::Palette) return RowMatchDeflater::kUsualEffort;
    return format.BitDepth() < 8 ? RowMatchDeflater::kPackedPaletteEffort : RowMatchDeflater::kPaletteEffort;
}

}  // namespace

StripPlan PlanStrips(const Image& picture, const PixelFormat& format) {
    StripPlan plan;
    plan.rowBytes = format.RowBytes(static_cast<size_t>(picture.Width())) + 1;
    plan.rowsPerStrip = static_cast<int32_t>(std::max<size_t>(1, kStripBytes / plan.rowBytes));
    plan.height = picture.Height();
    plan.count = static_cast<int32_t>((int64_t{plan.height} + plan.rowsPerStrip - 1) / plan.rowsPerStrip);
    return plan;
}

StripEncoder::StripEncoder(const Image& picture, const PixelFormat& format, const StripPlan& plan, Buffers buffers)
    : plan_(plan),
      palette_(format.Type() == ColourType::Palette),
      filterer_(picture, format),
      deflater_(plan.rowBytes, format.BytesPerPixel(), EffortFor(format), std::move(buffers.deflater)),
      dictionary_(std::move(buffers.dictionary)),
      scratch_(std::move(buffers.scratch)),
      deflated_(std::move(buffers.deflated)) {
    // Sized once for the largest strip: regrown buffers cost the threads a
    // page fault per page and, released, a round of the address space lock.
    const size_t stripBytes = static_cast<size_t>(plan.rowsPerStrip) * plan.rowBytes;
    scratch_.reserve(kWindowBytes + plan.rowBytes);
    dictionary_.reserve(kWindowBytes);
    deflater_.Reserve(stripBytes);
}

StripEncoder::Buffers StripEncoder::Release() {
    return {deflater_.Release(), std::move(dictionary_), std::move(scratch_), std::move(deflated_)};
}

StripResult StripEncoder::Encode(int32_t strip, StripFilter filter, const FilterOf& filterOf) {
    FillDictionary(strip, filterOf);
    const int32_t count = plan_.Rows(strip);
    StripResult result;
    result.size = static_cast<size_t>(count) * plan_.rowBytes;
    // Filtered straight into the deflater's window.
    uint8_t* rows = deflater_.Input(dictionary_, result.size);
    filterer_.FilterRows(plan_.First(strip), count, filter, rows);
    result.adler = Adler32(kAdler32Start, rows, result.size);
    // Into a buffer kept from strip to strip, then copied at its size: a
    // fresh one would regrow a few times a strip.
    deflater_.DeflateInput(strip == plan_.count - 1, deflated_);
    result.deflated.assign(deflated_.begin(), deflated_.end());
    return result;
}

// Unfiltered rows win on charts whose rows repeat each other's shapes,
// filtered ones where rows repeat whole. Palette indices differ by amounts
// that mean nothing, so their rows try Up alone: it wins where rows repeat
// with a few changes (candles, grid lines), and leaves unchanged bytes 0.
StripFilter StripEncoder::ChooseFilter(int32_t strip) {
    const int32_t count = plan_.Rows(strip);
    const int32_t sampleRows = std::max<int32_t>(1, count / kSampleRowsDivisor);
    const int32_t first = plan_.First(strip) + (count - sampleRows) / 2;
    const size_t sampleBytes = static_cast<size_t>(sampleRows) * plan_.rowBytes;

    size_t sizes[2] = {0, 0};
    const StripFilter candidates[2] = {StripFilter::None, palette_ ? StripFilter::Up : StripFilter::Adaptive};
    for (int c = 0; c < 2; ++c) {
        filterer_.FilterRows(first, sampleRows, candidates[c], deflater_.Input(kNoDictionary, sampleBytes));
        // Pixel rows differ by the matches the known distances find, and the
        // chains would take most of the trial's time; palette rows need the
        // chains to tell their forms apart.
        if (palette_) {
            deflater_.DeflateInput(true, scratch_);
        } else {
            deflater_.DeflateInput(true, scratch_, RowMatchDeflater::kKnownDistancesOnly);
        }
        sizes[c] = scratch_.size();
    }
    return sizes[1] * 100 < sizes[0] * (100 - kFilteredMustWinByPercent) ? candidates[1] : StripFilter::None;
}

// The decoder sees the filtered bytes before the strip as its window, so the
// strip's deflater is primed with the same bytes.
void StripEncoder::FillDictionary(int32_t strip, const FilterOf& filterOf) {
    const int32_t first = plan_.First(strip);
    const size_t windowBytes = std::min(kWindowBytes, static_cast<size_t>(first) * plan_.rowBytes);
    dictionary_.clear();
    if (windowBytes == 0) return;

    const int32_t windowRows = static_cast<int32_t>((windowBytes + plan_.rowBytes - 1) / plan_.rowBytes);
    const int32_t top = first - windowRows;
    scratch_.resize(static_cast<size_t>(windowRows) * plan_.rowBytes);
    for (int32_t y = top; y < first;) {
        const int32_t owner = plan_.StripOf(y);
        const int32_t count = std::min(first, plan_.First(owner) + plan_.Rows(owner)) - y;
        filterer_.FilterRows(y, count, filterOf(owner),
                             scratch_.data() + static_cast<size_t>(y - top) * plan_.rowBytes);
        y += count;
    }
    dictionary_.assign(scratch_.end() - static_cast<ptrdiff_t>(windowBytes), scratch_.end());
}

}  // namespace zerka::image::png
