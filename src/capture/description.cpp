#include "capture/description.h"

#include "core/error.h"

#include <algorithm>
#include <cmath>

namespace zerka::capture {

namespace {

constexpr int32_t kTextLeftOffset = 10;
constexpr int32_t kTopPlacementOffset = 15;
constexpr int64_t kBandMargin = 16;

int32_t Saturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Pixels of rows [firstRow, endRow) and of the columns from `textLeft` while
// they lie under the text's width, that differ from the background; only
// pixels inside the picture count.
int64_t CountBusyPixels(const image::Image& picture, int64_t firstRow, int64_t endRow, int32_t textLeft,
                        float textWidth, uint32_t background) {
    const int64_t rowBegin = std::max<int64_t>(firstRow, 0);
    const int64_t rowEnd = std::min<int64_t>(endRow, picture.Height());
    const float textRight = static_cast<float>(textLeft) + textWidth;
    int32_t columnEnd = std::max(textLeft, 0);
    while (columnEnd < picture.Width() && static_cast<float>(columnEnd) < textRight) ++columnEnd;
    const int32_t columnBegin = std::max(textLeft, 0);

    int64_t count = 0;
    for (int64_t y = rowBegin; y < rowEnd; ++y) {
        const uint32_t* row = picture.Row(static_cast<int32_t>(y));
        for (int32_t x = columnBegin; x < columnEnd; ++x) count += row[x] != background;
    }
    return count;
}

}  // namespace

int32_t MainAreaHeight(double chartAreaHeight, int32_t clientHeight) {
    const double height = std::trunc(chartAreaHeight * static_cast<double>(int64_t(clientHeight) - 23) + 2.0);
    if (std::isnan(height)) return INT32_MIN;
    return static_cast<int32_t>(std::clamp(height, double(INT32_MIN), double(INT32_MAX)));
}

platform::Rect DescriptionArea(int64_t left, int64_t top, int64_t right, int32_t mainAreaHeight) {
    return platform::Rect{Saturate(left), Saturate(top), Saturate(right),
                          Saturate(Saturate(top) + int64_t(mainAreaHeight))};
}

void DrawChartDescription(platform::TextDrawing& drawing, image::Image& picture, const std::u16string& text,
                          const DescriptionStyle& style, const platform::Rect& area) {
    if (!(style.font.sizePoints > 0)) throw ArgumentError("The description's font size must be greater than 0.");
    const platform::TextSize size = drawing.Measure(picture, style.font, text);

    const int64_t top = area.top;
    const int64_t areaHeight = std::min<int64_t>(area.bottom, picture.Height()) - top;
    const int32_t textLeft = Saturate(int64_t(area.left) + kTextLeftOffset);
    const int64_t halfBand = (areaHeight - kBandMargin) / 2;

    const int64_t upper =
        CountBusyPixels(picture, top + kBandMargin, top + halfBand, textLeft, size.width, style.background);
    const int64_t lower = CountBusyPixels(picture, top + areaHeight - halfBand - 1, top + areaHeight, textLeft,
                                          size.width, style.background);

    const double textTop =
        upper > lower ? double(top) + std::trunc(float(areaHeight) - size.height) : double(top + kTopPlacementOffset);
    drawing.Draw(picture, style.font, style.colour, text, static_cast<float>(textLeft), static_cast<float>(textTop));
}

}  // namespace zerka::capture
