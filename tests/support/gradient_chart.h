#pragma once
// A line chart as a styled terminal draws one: the closes as a smooth,
// anti-aliased curve with a tinted area under it, on a diagonal gradient, with
// a dotted grid, a price axis and smoothed text. Its picture holds thousands
// of colours where a candle chart holds tens.

#include "chart_spec.h"

#include <windows.h>

#include <cstdint>

namespace zerka::e2e {

// Paints into dc over (0, 0, size); `bits` are the pixels of the top-down
// 32-bit section selected into dc.
void PaintGradientChart(HDC dc, uint32_t* bits, SIZE size, const ChartSpec& spec);

}  // namespace zerka::e2e
