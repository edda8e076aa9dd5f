#pragma once
// A chart as the terminal draws one: grid, candles, a price axis and a time axis
// with their labels, and the symbol in the corner. The bars follow a random walk
// seeded by symbol and timeframe, so each chart looks the same at every paint.

#include "chart_spec.h"

#include <windows.h>

#include <cstddef>
#include <vector>

namespace zerka::e2e {

// Paints into dc over (0, 0, size); spec.colour is the background.
void PaintCandleChart(HDC dc, SIZE size, const ChartSpec& spec);

// What the other looks share with the candle chart.
constexpr int kChartAxisWidth = 64;
constexpr int kChartBarStep = 9;

struct ChartBar {
    double open, high, low, close;
};

// The latest `count` bars of the chart's walk, oldest first.
std::vector<ChartBar> ChartBars(const ChartSpec& spec, size_t count);

// The price digits the symbol is quoted in.
int PriceDigits(const std::wstring& symbol);

struct ChartColours {
    COLORREF background, text, grid, bull, bear, wick;
};

// The scheme of a chart on this background: light ink on a dark one.
ChartColours ChartColoursOn(COLORREF background);

}  // namespace zerka::e2e
