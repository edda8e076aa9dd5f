#pragma once
// The one-line description written onto a captured chart: placed near the
// top or at the bottom of its area, whichever lies over the quieter chart.

#include "core/image/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace zerka::capture {

// How far below its top edge a chart's description area reaches, for a chart
// whose client height is `clientHeight`: trunc(factor x (height - 23) + 2).
// Saturates at the 32-bit range; a factor that is not a number gives the
// lowest value, an area with no rows.
int32_t MainAreaHeight(double chartAreaHeight, int32_t clientHeight);

// The description area from its edges and its main area height, each
// saturated at the 32-bit range.
platform::Rect DescriptionArea(int64_t left, int64_t top, int64_t right, int32_t mainAreaHeight);

struct DescriptionStyle {
    platform::FontSpec font;
    uint32_t colour = image::kOpaque;      // 0xAARRGGBB
    uint32_t background = image::kOpaque;  // the chart's background, for sampling only
};

// Writes `text` 10 pixels right of `area.left`, 15 pixels below `area.top`
// unless the pixels under the text's extent in the area's upper band differ
// from the background more often than those in its lower band; then the
// text's box ends at the area's bottom edge (cut at the picture's). The
// area's right edge is not read. Sampling and drawing are clipped to the
// picture, so a text or area reaching outside it never fails. Raises
// ArgumentError for a font size that is not greater than 0.
void DrawChartDescription(platform::TextDrawing& drawing, image::Image& picture, const std::u16string& text,
                          const DescriptionStyle& style, const platform::Rect& area);

}  // namespace zerka::capture
