#pragma once
// What a stand-in chart shows and how it paints it, shared by the stand-in
// terminal and the chart painters.

#include <windows.h>

#include <string>

namespace zerka::e2e {

enum class ChartLook {
    Pattern,   // red from the chart's colour, green = x mod 256, blue = y mod 256
    Solid,     // the chart's colour everywhere
    BusyTop,   // the pattern in the upper half of the area, the chart's colour below
    Candles,   // grid, candles, price and time axes with text on the chart's colour
    Noise,     // noise seeded by the chart's colour, which PNG cannot squeeze
    Gradient,  // a smooth anti-aliased curve of the closes on a gradient, smoothed text
    SixPanes,  // the candles over five indicator panes, each with scale and title
};

enum class ChartPainting {
    EveryPaint,   // each WM_PAINT draws the look anew, as a plain chart does
    ReadyBitmap,  // drawn once per size into a bitmap that WM_PAINT only copies, as a double-buffered chart does
};

struct ChartSpec {
    ChartLook look = ChartLook::Pattern;
    COLORREF colour = RGB(0x40, 0, 0);
    std::wstring symbol = L"EURUSD";
    std::wstring timeframe = L"H1";
    // Solid charts always paint straight onto the screen.
    ChartPainting painting = ChartPainting::EveryPaint;
};

}  // namespace zerka::e2e
