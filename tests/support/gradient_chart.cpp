#include "gradient_chart.h"

#include "candle_chart.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr COLORREF kTopLeft = RGB(0xE1, 0xEB, 0xFF);
constexpr COLORREF kBottomRight = RGB(0xFF, 0xF8, 0xE1);
constexpr COLORREF kCurve = RGB(0x28, 0x5A, 0xC8);
constexpr COLORREF kInk = RGB(0x20, 0x20, 0x30);
constexpr COLORREF kGrid = RGB(0xA8, 0xB4, 0xC8);
constexpr double kCurveHalfWidth = 1.5;
constexpr double kAreaOpacity = 0.14;
constexpr int kTop = 28;
constexpr int kBottomMargin = 24;
constexpr int kSmoothing = 8;

uint32_t Pixel(double r, double g, double b) {
    const auto channel = [](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// `over` laid over `under` with the given opacity, both 0x00RRGGBB.
uint32_t Blend(uint32_t under, COLORREF over, double opacity) {
    const auto mix = [opacity](uint32_t from, int to) { return from + (to - static_cast<double>(from)) * opacity; };
    return Pixel(mix(under >> 16 & 0xFF, GetRValue(over)), mix(under >> 8 & 0xFF, GetGValue(over)),
                 mix(under & 0xFF, GetBValue(over)));
}

void FillGradient(uint32_t* bits, SIZE size) {
    const double spanX = std::max<LONG>(1, size.cx - 1), spanY = std::max<LONG>(1, size.cy - 1);
    for (int y = 0; y < size.cy; ++y) {
        uint32_t* row = bits + static_cast<size_t>(y) * size.cx;
        for (int x = 0; x < size.cx; ++x) {
            const double t = (x / spanX + y / spanY) / 2;
            const auto at = [t](int from, int to) { return from + (to - from) * t; };
            row[x] = Pixel(at(GetRValue(kTopLeft), GetRValue(kBottomRight)),
                           at(GetGValue(kTopLeft), GetGValue(kBottomRight)),
                           at(GetBValue(kTopLeft), GetBValue(kBottomRight)));
        }
    }
}

// The closes, averaged over a few bars, so the curve bends smoothly.
std::vector<double> SmoothedCloses(const ChartSpec& spec, size_t count) {
    const std::vector<ChartBar> bars = ChartBars(spec, count + kSmoothing);
    std::vector<double> values;
    double sum = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        sum += bars[i].close;
        if (i >= kSmoothing) sum -= bars[i - kSmoothing].close;
        if (i + count >= bars.size()) values.push_back(sum / kSmoothing);
    }
    return values;
}

// The curve's height at every column of the plot, through the points spaced a
// bar step apart (Catmull-Rom).
std::vector<double> CurveRows(const std::vector<double>& points, int plotRight, double top, double bottom, double low,
                              double high) {
    const auto row = [&](size_t i) { return top + (high - points[i]) / (high - low) * (bottom - top); };
    const int first = plotRight - static_cast<int>(points.size() - 1) * kChartBarStep;
    std::vector<double> rows(static_cast<size_t>(std::max(0, plotRight)), row(0));
    for (int x = std::max(0, first); x < plotRight; ++x) {
        const double at = static_cast<double>(x - first) / kChartBarStep;
        const size_t i = std::min(points.size() - 2, static_cast<size_t>(at));
        const double t = at - static_cast<double>(i);
        const double p0 = row(i == 0 ? 0 : i - 1), p1 = row(i), p2 = row(i + 1),
                     p3 = row(std::min(points.size() - 1, i + 2));
        rows[static_cast<size_t>(x)] = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                                              (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
    }
    return rows;
}

// The tinted area under the curve, then the curve itself, each pixel covered
// by its distance from the curve's centre line.
void DrawCurve(uint32_t* bits, SIZE size, const std::vector<double>& rows, int bottom) {
    for (size_t x = 0; x < rows.size(); ++x) {
        const double y = rows[x];
        const double slope = (rows[std::min(rows.size() - 1, x + 1)] - rows[x == 0 ? 0 : x - 1]) / 2;
        const double cosine = 1 / std::sqrt(1 + slope * slope);
        const int below = std::clamp(static_cast<int>(std::ceil(y)), 0, bottom);
        for (int r = below; r < bottom; ++r) {
            uint32_t& pixel = bits[static_cast<size_t>(r) * size.cx + x];
            pixel = Blend(pixel, kCurve, kAreaOpacity);
        }
        const double reach = kCurveHalfWidth / cosine + 1;
        const int from = std::max(0, static_cast<int>(std::floor(y - reach)));
        const int to = std::min<int>(size.cy - 1, static_cast<int>(std::ceil(y + reach)));
        for (int r = from; r <= to; ++r) {
            const double distance = std::fabs(r + 0.5 - y) * cosine;
            const double coverage = std::clamp(kCurveHalfWidth + 0.5 - distance, 0.0, 1.0);
            if (coverage <= 0) continue;
            uint32_t& pixel = bits[static_cast<size_t>(r) * size.cx + x];
            pixel = Blend(pixel, kCurve, coverage);
        }
    }
}

std::wstring PriceText(double price, int digits) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.*f", digits, price);
    return text;
}

// Grid, price labels and title, drawn by GDI between the pixel passes.
void DrawScale(HDC dc, SIZE size, int plotRight, double top, double bottom, double low, double high,
               const ChartSpec& spec, double last) {
    const int digits = PriceDigits(spec.symbol);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    HPEN grid = CreatePen(PS_DOT, 1, kGrid);
    HPEN axis = CreatePen(PS_SOLID, 1, kInk);
    const HGDIOBJ previousFont = SelectObject(dc, font);
    const HGDIOBJ previousPen = SelectObject(dc, grid);
    constexpr int kPriceLines = 10;
    for (int i = 0; i <= kPriceLines; ++i) {
        const int y = static_cast<int>(std::lround(top + (bottom - top) * i / kPriceLines));
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, plotRight, y);
        const std::wstring label = PriceText(high - (high - low) * i / kPriceLines, digits);
        TextOutW(dc, plotRight + 6, y - 7, label.c_str(), static_cast<int>(label.size()));
    }
    for (int x = plotRight - 12 * kChartBarStep; x > 0; x -= 12 * kChartBarStep) {
        MoveToEx(dc, x, static_cast<int>(top), nullptr);
        LineTo(dc, x, size.cy - kBottomMargin);
    }
    SelectObject(dc, axis);
    MoveToEx(dc, plotRight, 0, nullptr);
    LineTo(dc, plotRight, size.cy - kBottomMargin);
    LineTo(dc, -1, size.cy - kBottomMargin);
    const std::wstring title = spec.symbol + L"," + spec.timeframe + L"  " + PriceText(last, digits);
    TextOutW(dc, 6, 6, title.c_str(), static_cast<int>(title.size()));
    SelectObject(dc, previousPen);
    SelectObject(dc, previousFont);
    DeleteObject(axis);
    DeleteObject(grid);
    DeleteObject(font);
}

}  // namespace

void PaintGradientChart(HDC dc, uint32_t* bits, SIZE size, const ChartSpec& spec) {
    GdiFlush();
    FillGradient(bits, size);
    const int plotRight = std::max<int>(2, size.cx - kChartAxisWidth);
    const int bottom = std::max<int>(kTop + 2, size.cy - kBottomMargin);
    const std::vector<double> closes =
        SmoothedCloses(spec, std::max<size_t>(2, static_cast<size_t>(plotRight / kChartBarStep) + 2));
    const auto [lowest, highest] = std::minmax_element(closes.begin(), closes.end());
    const double margin = std::max(1e-9, (*highest - *lowest) * 0.1);
    const double low = *lowest - margin, high = *highest + margin;
    DrawScale(dc, size, plotRight, kTop, bottom, low, high, spec, closes.back());
    GdiFlush();
    DrawCurve(bits, size, CurveRows(closes, plotRight, kTop, bottom, low, high), std::min<int>(bottom, size.cy));
}

}  // namespace zerka::e2e
