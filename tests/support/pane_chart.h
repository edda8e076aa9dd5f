#pragma once
// A busy chart of six panes: the candle chart with its axes over five
// indicator panes (volume, RSI, MACD, stochastic, ATR), each with its own
// scale, grid and title, all following the candles' bars.

#include "chart_spec.h"

#include <windows.h>

namespace zerka::e2e {

// Paints into dc over (0, 0, size); spec.colour is the background.
void PaintSixPaneChart(HDC dc, SIZE size, const ChartSpec& spec);

}  // namespace zerka::e2e
