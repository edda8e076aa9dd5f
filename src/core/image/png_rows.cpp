#include "core/image/png_rows.h"

#include <cstdlib>
#include <cstring>

namespace zerka::image::png {
namespace {

constexpr size_t kBytesPerPixel = 4;

enum RowFilterType : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

inline uint8_t PaethPredictor(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return static_cast<uint8_t>(left);
    if (toAbove <= toAboveLeft) return static_cast<uint8_t>(above);
    return static_cast<uint8_t>(aboveLeft);
}

// Bytes read as signed distances from zero: small values predict well.
inline uint64_t AbsoluteSum(const uint8_t* bytes, size_t count) {
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<uint8_t>(bytes[i] < 128 ? bytes[i] : 256 - bytes[i]);
    return sum;
}

}  // namespace

void ConvertRow(const uint32_t* argb, size_t width, uint8_t* rgba) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = argb[x];
        // Little-endian store of R, G, B, A.
        const uint32_t swapped = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(rgba + x * kBytesPerPixel, &swapped, kBytesPerPixel);
    }
}

RowFilterer::RowFilterer(const Image& picture)
    : picture_(picture),
      pixelBytes_(static_cast<size_t>(picture.Width()) * kBytesPerPixel),
      rowBytes_(pixelBytes_ + 1) {
    rows_[0].resize(pixelBytes_);
    rows_[1].resize(pixelBytes_);
}

const uint8_t* RowFilterer::Converted(int32_t y) {
    for (int i = 0; i < 2; ++i) {
        if (rowY_[i] == y) return rows_[i].data();
    }
    // Replace the row that is not the one just above y.
    const int slot = rowY_[0] == y - 1 ? 1 : 0;
    ConvertRow(picture_.Row(y), static_cast<size_t>(picture_.Width()), rows_[slot].data());
    rowY_[slot] = y;
    return rows_[slot].data();
}

void RowFilterer::FilterRows(int32_t first, int32_t count, StripFilter filter, uint8_t* out) {
    for (int32_t y = first; y < first + count; ++y, out += rowBytes_) {
        if (filter == StripFilter::None) {
            out[0] = kNone;
            ConvertRow(picture_.Row(y), static_cast<size_t>(picture_.Width()), out + 1);
            continue;
        }
        const uint8_t* above = y > 0 ? Converted(y - 1) : nullptr;
        const uint8_t* row = Converted(y);
        FilterAdaptive(row, above, out);
    }
}

void RowFilterer::FilterAdaptive(const uint8_t* row, const uint8_t* above, uint8_t* out) {
    const size_t n = pixelBytes_;
    const size_t b = kBytesPerPixel;
    candidates_.resize(4 * n);
    uint8_t* sub = candidates_.data();
    uint8_t* up = sub + n;
    uint8_t* average = up + n;
    uint8_t* paeth = average + n;

    for (size_t i = 0; i < n; ++i) {
        const int left = i >= b ? row[i - b] : 0;
        const int top = above ? above[i] : 0;
        const int topLeft = above && i >= b ? above[i - b] : 0;
        sub[i] = static_cast<uint8_t>(row[i] - left);
        up[i] = static_cast<uint8_t>(row[i] - top);
        average[i] = static_cast<uint8_t>(row[i] - ((left + top) >> 1));
        paeth[i] = static_cast<uint8_t>(row[i] - PaethPredictor(left, top, topLeft));
    }

    const uint8_t* best = row;
    uint8_t bestType = kNone;
    uint64_t bestSum = AbsoluteSum(row, n);
    const uint8_t* candidates[] = {sub, up, average, paeth};
    const uint8_t types[] = {kSub, kUp, kAverage, kPaeth};
    for (int i = 0; i < 4; ++i) {
        const uint64_t sum = AbsoluteSum(candidates[i], n);
        if (sum < bestSum) {
            bestSum = sum;
            best = candidates[i];
            bestType = types[i];
        }
    }
    out[0] = bestType;
    std::memcpy(out + 1, best, n);
}

}  // namespace zerka::image::png
