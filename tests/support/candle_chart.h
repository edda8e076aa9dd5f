#pragma once
// A chart as the terminal draws one: grid, candles, a price axis and a time axis
// with their labels, and the symbol in the corner. The bars follow a random walk
// seeded by symbol and timeframe, so each chart looks the same at every paint.

#include "terminal_standin.h"

#include <windows.h>

namespace zerka::e2e {

// Paints into dc over (0, 0, size); spec.colour is the background.
void PaintCandleChart(HDC dc, SIZE size, const ChartSpec& spec);

}  // namespace zerka::e2e
