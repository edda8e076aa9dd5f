#include "core/image/png_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zerka::image::png {
namespace {

// Room in front of each converted row for the left neighbour of its first
// pixel, so the filter loops need no special case: the most bytes a pixel has.
constexpr size_t kLeftPad = 4;

enum RowFilterType : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Paeth: the neighbour (left a, above b, above-left c) nearest to a + b - c.
inline int PaethPredictor(int a, int b, int c) {
    const int p = b - c;
    const int q = a - c;
    const int pa = p < 0 ? -p : p;
    const int pb = q < 0 ? -q : q;
    const int pc = p + q < 0 ? -(p + q) : p + q;
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

struct Candidates {
    uint8_t* sub;
    uint8_t* up;
    uint8_t* average;
    uint8_t* paeth;
    size_t sums[5] = {0, 0, 0, 0, 0};  // none, sub, up, average, paeth
};

inline uint8_t Distance(uint8_t b) {
    const uint8_t negated = static_cast<uint8_t>(0u - b);
    return b < negated ? b : negated;
}

void PredictScalar(const uint8_t* row, const uint8_t* above, size_t bpp, size_t from, size_t to, Candidates& out) {
    const uint8_t* left = row - bpp;
    const uint8_t* aboveLeft = above - bpp;
    for (size_t i = from; i < to; ++i) {
        const int a = left[i];
        const int b = above[i];
        const int c = aboveLeft[i];
        const int x = row[i];
        out.sub[i] = static_cast<uint8_t>(x - a);
        out.up[i] = static_cast<uint8_t>(x - b);
        out.average[i] = static_cast<uint8_t>(x - ((a + b) >> 1));
        out.paeth[i] = static_cast<uint8_t>(x - PaethPredictor(a, b, c));
        out.sums[0] += Distance(row[i]);
        out.sums[1] += Distance(out.sub[i]);
        out.sums[2] += Distance(out.up[i]);
        out.sums[3] += Distance(out.average[i]);
        out.sums[4] += Distance(out.paeth[i]);
    }
}

#if defined(__SSE2__)
inline __m128i Distances(__m128i v) { return _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v)); }

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Eight Paeth predictions on 16-bit lanes.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c) {
    const __m128i p = _mm_sub_epi16(b, c);
    const __m128i q = _mm_sub_epi16(a, c);
    const __m128i pa = Abs16(p);
    const __m128i pb = Abs16(q);
    const __m128i pc = Abs16(_mm_add_epi16(p, q));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i cOverB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(cOverB, b), _mm_and_si128(cOverB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}

// 16 bytes at a time; returns where the scalar loop takes over.
size_t PredictVector(const uint8_t* row, const uint8_t* above, size_t bpp, size_t n, Candidates& out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums[5] = {zero, zero, zero, zero, zero};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - bpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i - bpp));

        const __m128i sub = _mm_sub_epi8(x, a);
        const __m128i up = _mm_sub_epi8(x, b);
        // _mm_avg_epu8 rounds up; PNG's average rounds down.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        const __m128i average = _mm_sub_epi8(x, mean);
        const __m128i low = Paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i high =
            Paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        const __m128i paeth = _mm_sub_epi8(x, _mm_packus_epi16(low, high));

        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.sub + i), sub);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.up + i), up);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.average + i), average);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.paeth + i), paeth);
        const __m128i values[5] = {x, sub, up, average, paeth};
        for (int k = 0; k < 5; ++k) sums[k] = _mm_add_epi64(sums[k], _mm_sad_epu8(Distances(values[k]), zero));
    }
    for (int k = 0; k < 5; ++k) {
        out.sums[k] += static_cast<size_t>(_mm_cvtsi128_si32(sums[k])) +
                       static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums[k], 8)));
    }
    return i;
}
#endif

}  // namespace

void ConvertRow(const uint32_t* argb, size_t width, uint8_t* rgba) { PixelFormat::Rgba().Convert(argb, width, rgba); }

const PixelFormat RowFilterer::kRgba = PixelFormat::Rgba();

RowFilterer::RowFilterer(const Image& picture, const PixelFormat& format)
    : picture_(picture),
      format_(format),
      bytesPerPixel_(format.BytesPerPixel()),
      pixelBytes_(format.RowBytes(static_cast<size_t>(picture.Width()))),
      rowBytes_(pixelBytes_ + 1) {
    for (auto& row : rows_) row.assign(kLeftPad + pixelBytes_, 0);
    zeroRow_.assign(kLeftPad + pixelBytes_, 0);
}

const uint8_t* RowFilterer::Converted(int32_t y) {
    for (int i = 0; i < 2; ++i) {
        if (rowY_[i] == y) return rows_[i].data() + kLeftPad;
    }
    // Replace the row that is not the one just above y.
    const int slot = rowY_[0] == y - 1 ? 1 : 0;
    format_.Convert(picture_.Row(y), static_cast<size_t>(picture_.Width()), rows_[slot].data() + kLeftPad);
    rowY_[slot] = y;
    return rows_[slot].data() + kLeftPad;
}

void RowFilterer::FilterRows(int32_t first, int32_t count, StripFilter filter, uint8_t* out) {
    for (int32_t y = first; y < first + count; ++y, out += rowBytes_) {
        if (filter == StripFilter::None) {
            out[0] = kNone;
            format_.Convert(picture_.Row(y), static_cast<size_t>(picture_.Width()), out + 1);
            continue;
        }
        const uint8_t* above = y > 0 ? Converted(y - 1) : zeroRow_.data() + kLeftPad;
        const uint8_t* row = Converted(y);
        if (filter == StripFilter::Up) {
            out[0] = kUp;
            for (size_t i = 0; i < pixelBytes_; ++i) out[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
            continue;
        }
        FilterAdaptive(row, above, out);
    }
}

// Each row's filter is the one whose bytes lie nearest to zero; `row` and
// `above` may be read kLeftPad bytes before their start.
void RowFilterer::FilterAdaptive(const uint8_t* row, const uint8_t* above, uint8_t* out) {
    const size_t n = pixelBytes_;
    candidates_.resize(4 * n);
    Candidates c{candidates_.data(), candidates_.data() + n, candidates_.data() + 2 * n, candidates_.data() + 3 * n};
    size_t done = 0;
#if defined(__SSE2__)
    done = PredictVector(row, above, bytesPerPixel_, n, c);
#endif
    PredictScalar(row, above, bytesPerPixel_, done, n, c);

    const uint8_t* filtered[] = {row, c.sub, c.up, c.average, c.paeth};
    uint8_t best = kNone;
    for (uint8_t type = kSub; type <= kPaeth; ++type) {
        if (c.sums[type] < c.sums[best]) best = type;
    }
    out[0] = best;
    std::memcpy(out + 1, filtered[best], n);
}

}  // namespace zerka::image::png
