#include "pane_chart.h"

#include "candle_chart.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr int kIndicatorPanes = 5;
constexpr size_t kWarmUpBars = 40;

struct Series {
    std::vector<double> values;
    COLORREF colour;
    bool histogram;
};

struct Indicator {
    std::wstring name;
    std::vector<Series> series;
    std::vector<double> levels;  // dotted lines at fixed values
};

std::vector<double> Average(const std::vector<double>& values, size_t period) {
    std::vector<double> averaged;
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i >= period) sum -= values[i - period];
        averaged.push_back(sum / static_cast<double>(std::min(i + 1, period)));
    }
    return averaged;
}

std::vector<double> Closes(const std::vector<ChartBar>& bars) {
    std::vector<double> closes;
    for (const ChartBar& bar : bars) closes.push_back(bar.close);
    return closes;
}

std::vector<double> Rsi(const std::vector<ChartBar>& bars) {
    std::vector<double> gains, losses;
    for (size_t i = 0; i < bars.size(); ++i) {
        const double change = i == 0 ? 0 : bars[i].close - bars[i - 1].close;
        gains.push_back(std::max(0.0, change));
        losses.push_back(std::max(0.0, -change));
    }
    const std::vector<double> gain = Average(gains, 14), loss = Average(losses, 14);
    std::vector<double> rsi;
    for (size_t i = 0; i < bars.size(); ++i) rsi.push_back(100 * gain[i] / std::max(1e-12, gain[i] + loss[i]));
    return rsi;
}

std::vector<Indicator> Indicators(const std::vector<ChartBar>& bars, const ChartColours& colours) {
    std::vector<double> volume, range, stochastic;
    for (size_t i = 0; i < bars.size(); ++i) {
        volume.push_back(std::fabs(bars[i].close - bars[i].open) + (bars[i].high - bars[i].low));
        range.push_back(bars[i].high - bars[i].low);
        double low = bars[i].low, high = bars[i].high;
        for (size_t back = 1; back < 14 && back <= i; ++back) {
            low = std::min(low, bars[i - back].low);
            high = std::max(high, bars[i - back].high);
        }
        stochastic.push_back(100 * (bars[i].close - low) / std::max(1e-12, high - low));
    }
    const std::vector<double> closes = Closes(bars);
    const std::vector<double> fast = Average(closes, 12), slow = Average(closes, 26);
    std::vector<double> macd;
    for (size_t i = 0; i < closes.size(); ++i) macd.push_back(fast[i] - slow[i]);
    return {
        {L"Volumes", {{volume, colours.bull, true}}, {}},
        {L"RSI(14)", {{Rsi(bars), RGB(0x1E, 0x88, 0xE5), false}}, {30, 70}},
        {L"MACD(12,26,9)", {{macd, colours.grid, true}, {Average(macd, 9), colours.bear, false}}, {0}},
        {L"Stochastic(14,3,3)",
         {{stochastic, RGB(0x26, 0xA6, 0x9A), false}, {Average(stochastic, 3), colours.bear, false}},
         {20, 80}},
        {L"ATR(14)", {{Average(range, 14), RGB(0x8E, 0x24, 0xAA), false}}, {}},
    };
}

std::wstring ValueText(double value) {
    wchar_t text[32];
    std::swprintf(text, 32, std::fabs(value) < 1 ? L"%.5f" : L"%.2f", value);
    return text;
}

// One indicator over `pane`, whose x positions follow the candles' bars.
void PaintPane(HDC dc, RECT pane, int plotRight, const Indicator& indicator, const ChartColours& colours,
               size_t firstShown) {
    double low = 0, high = 0;
    bool first = true;
    for (const Series& series : indicator.series) {
        for (size_t i = firstShown; i < series.values.size(); ++i) {
            low = first ? series.values[i] : std::min(low, series.values[i]);
            high = first ? series.values[i] : std::max(high, series.values[i]);
            first = false;
        }
    }
    for (double level : indicator.levels) {
        low = std::min(low, level);
        high = std::max(high, level);
    }
    if (high - low < 1e-12) high = low + 1;
    const double top = pane.top + 16, bottom = pane.bottom - 3;
    const auto yOf = [&](double value) {
        return static_cast<int>(std::lround(top + (high - value) / (high - low) * (bottom - top)));
    };
    const size_t shown = indicator.series.front().values.size() - firstShown;
    const auto xOf = [&](size_t i) {
        return plotRight - static_cast<int>(shown - i) * kChartBarStep + kChartBarStep / 2;
    };

    HPEN border = CreatePen(PS_SOLID, 1, colours.text);
    HGDIOBJ previousPen = SelectObject(dc, border);
    MoveToEx(dc, 0, pane.top, nullptr);
    LineTo(dc, pane.right, pane.top);
    MoveToEx(dc, plotRight, pane.top, nullptr);
    LineTo(dc, plotRight, pane.bottom);
    HPEN dotted = CreatePen(PS_DOT, 1, colours.grid);
    SelectObject(dc, dotted);
    for (double level : indicator.levels) {
        MoveToEx(dc, 0, yOf(level), nullptr);
        LineTo(dc, plotRight, yOf(level));
    }
    for (const Series& series : indicator.series) {
        if (series.histogram) {
            HBRUSH brush = CreateSolidBrush(series.colour);
            const int zero = yOf(std::clamp(0.0, low, high));
            for (size_t i = firstShown; i < series.values.size(); ++i) {
                const int x = xOf(i - firstShown), y = yOf(series.values[i]);
                const RECT bar{x - 3, std::min(y, zero), x + 4, std::max(y, zero) + 1};
                FillRect(dc, &bar, brush);
            }
            DeleteObject(brush);
            continue;
        }
        std::vector<POINT> points;
        for (size_t i = firstShown; i < series.values.size(); ++i) {
            points.push_back({xOf(i - firstShown), yOf(series.values[i])});
        }
        HPEN pen = CreatePen(PS_SOLID, 1, series.colour);
        SelectObject(dc, pen);
        Polyline(dc, points.data(), static_cast<int>(points.size()));
        SelectObject(dc, dotted);
        DeleteObject(pen);
    }
    SelectObject(dc, previousPen);
    DeleteObject(dotted);
    DeleteObject(border);

    std::wstring title = indicator.name;
    for (const Series& series : indicator.series) title += L"  " + ValueText(series.values.back());
    TextOutW(dc, 4, pane.top + 2, title.c_str(), static_cast<int>(title.size()));
    const std::wstring highText = ValueText(high), lowText = ValueText(low);
    TextOutW(dc, plotRight + 6, static_cast<int>(top) - 6, highText.c_str(), static_cast<int>(highText.size()));
    TextOutW(dc, plotRight + 6, static_cast<int>(bottom) - 12, lowText.c_str(), static_cast<int>(lowText.size()));
}

}  // namespace

void PaintSixPaneChart(HDC dc, SIZE size, const ChartSpec& spec) {
    const ChartColours colours = ChartColoursOn(spec.colour);
    const RECT all{0, 0, size.cx, size.cy};
    HBRUSH background = CreateSolidBrush(colours.background);
    FillRect(dc, &all, background);
    DeleteObject(background);

    const int mainHeight = size.cy * 2 / 5;
    PaintCandleChart(dc, {size.cx, mainHeight}, spec);

    const int plotRight = std::max<int>(1, size.cx - kChartAxisWidth);
    const size_t barCount = static_cast<size_t>(std::max(1, plotRight / kChartBarStep));
    const std::vector<Indicator> indicators = Indicators(ChartBars(spec, barCount + kWarmUpBars), colours);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colours.text);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    HGDIOBJ previousFont = SelectObject(dc, font);
    const int paneHeight = (size.cy - mainHeight) / kIndicatorPanes;
    for (int i = 0; i < kIndicatorPanes; ++i) {
        const RECT pane{0, mainHeight + i * paneHeight, size.cx, mainHeight + (i + 1) * paneHeight};
        PaintPane(dc, pane, plotRight, indicators[static_cast<size_t>(i)], colours, kWarmUpBars);
    }
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

}  // namespace zerka::e2e
