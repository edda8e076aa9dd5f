#pragma once
// Rows of a picture as a PNG stream holds them: the pixels in the file's
// form behind a filter byte. Works one row at a time, so no second copy of
// the picture is ever made.

#include "core/image/image.h"
#include "core/image/png_pixels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image::png {

// How a strip of rows is filtered: all rows unfiltered, each row with the
// filter of smallest absolute sum (the usual cheap predictor of deflate
// size), or all rows with Up (the difference from the row above: 0 wherever
// a row of palette indices repeats the one above).
enum class StripFilter { None, Adaptive, Up };

// 0xAARRGGBB pixels to R, G, B, A bytes.
void ConvertRow(const uint32_t* argb, size_t width, uint8_t* rgba);

// Produces the filtered rows of one picture; owns the row buffers it needs.
class RowFilterer {
public:
    // The format must outlive the filterer.
    explicit RowFilterer(const Image& picture, const PixelFormat& format = kRgba);

    // Bytes of one filtered row: the filter byte and the pixels.
    size_t RowBytes() const { return rowBytes_; }

    // Writes rows [first, first + count) filtered as `filter` to `out`,
    // RowBytes() each.
    void FilterRows(int32_t first, int32_t count, StripFilter filter, uint8_t* out);

private:
    const uint8_t* Converted(int32_t y);
    void FilterAdaptive(const uint8_t* row, const uint8_t* above, uint8_t* out);

    static const PixelFormat kRgba;

    const Image& picture_;
    const PixelFormat& format_;
    size_t bytesPerPixel_;
    size_t pixelBytes_;
    size_t rowBytes_;
    // Two converted rows: the current one and the one above it.
    std::vector<uint8_t> rows_[2];
    int32_t rowY_[2] = {-1, -1};
    std::vector<uint8_t> zeroRow_;
    std::vector<uint8_t> candidates_;
};

}  // namespace zerka::image::png
