#include "candle_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr int kAxisWidth = kChartAxisWidth;
constexpr int kTimeAxisHeight = 20;
constexpr int kBarStep = kChartBarStep;
constexpr int kBodyWidth = 7;
constexpr int kBarsPerTimeLabel = 12;
constexpr int kSeriesLength = 2000;

using Bar = ChartBar;
using Colours = ChartColours;

uint32_t Seed(const std::wstring& text) {
    uint32_t hash = 2166136261u;
    for (wchar_t c : text) hash = (hash ^ static_cast<uint32_t>(c)) * 16777619u;
    return hash;
}

int PeriodMinutes(const std::wstring& timeframe) {
    if (timeframe.size() < 2) return 60;
    const int count = std::max(1, _wtoi(timeframe.c_str() + 1));
    switch (timeframe[0]) {
        case L'M': return timeframe == L"MN1" ? 43200 : count;
        case L'H': return 60 * count;
        case L'D': return 1440 * count;
        case L'W': return 10080 * count;
        default: return 60;
    }
}

struct Instrument {
    double lastPrice;
    double pip;
    int digits;
};

Instrument InstrumentOf(const std::wstring& symbol) {
    if (symbol.find(L"XAU") != std::wstring::npos) return {2126.40, 0.1, 2};
    if (symbol.find(L"JPY") != std::wstring::npos) return {150.12, 0.01, 3};
    if (symbol.find(L"GBP") != std::wstring::npos) return {1.2705, 0.0001, 5};
    return {1.0912, 0.0001, 5};
}

double NiceStep(double range, int wantedLines) {
    const double raw = range / std::max(1, wantedLines);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= factor * magnitude) return factor * magnitude;
    }
    return 10 * magnitude;
}

class ScopedObject {
public:
    ScopedObject(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~ScopedObject() {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void FillBox(HDC dc, RECT box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

std::wstring PriceText(double price, int digits) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.*f", digits, price);
    return text;
}

std::wstring TimeText(int minutesBeforeLast, int periodMinutes) {
    // Bars end at 5 Mar 2024 14:00, counted back in whole periods.
    SYSTEMTIME last{2024, 3, 2, 5, 14, 0, 0, 0};
    FILETIME file;
    SystemTimeToFileTime(&last, &file);
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart -= static_cast<ULONGLONG>(minutesBeforeLast) * 60 * 10000000ULL;
    file = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME at;
    FileTimeToSystemTime(&file, &at);
    static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    wchar_t text[32];
    if (periodMinutes >= 1440) {
        std::swprintf(text, 32, L"%d %ls %d", at.wDay, kMonths[at.wMonth - 1], at.wYear);
    } else {
        std::swprintf(text, 32, L"%d %ls %02d:%02d", at.wDay, kMonths[at.wMonth - 1], at.wHour, at.wMinute);
    }
    return text;
}

}  // namespace

ChartColours ChartColoursOn(COLORREF background) {
    const int luminance =
        (GetRValue(background) * 299 + GetGValue(background) * 587 + GetBValue(background) * 114) / 1000;
    if (luminance < 128) {
        return {background,
                RGB(0xFF, 0xFF, 0xFF),
                RGB(0x47, 0x55, 0x66),
                RGB(0x00, 0xC8, 0x53),
                RGB(0xE5, 0x39, 0x35),
                RGB(0xB0, 0xB0, 0xB0)};
    }
    return {background,           RGB(0, 0, 0), RGB(0xC0, 0xC8, 0xD0), RGB(0x1B, 0x8A, 0x3C), RGB(0xC6, 0x28, 0x28),
            RGB(0x40, 0x40, 0x40)};
}

// The latest bars of a seeded random walk that ends at the instrument's last
// price; the whole walk is made each time so a wider window shows more of the
// same history.
std::vector<ChartBar> ChartBars(const ChartSpec& spec, size_t count) {
    uint32_t state = Seed(spec.symbol + L"," + spec.timeframe);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    };
    const Instrument instrument = InstrumentOf(spec.symbol);
    const double pip = instrument.pip;
    double price = 0;
    std::vector<Bar> bars;
    bars.reserve(kSeriesLength);
    double drift = 0;
    for (int i = 0; i < kSeriesLength; ++i) {
        drift = drift * 0.9 + next() * 4 * pip;
        Bar bar;
        bar.open = price;
        bar.close = price + drift + next() * 12 * pip;
        bar.high = std::max(bar.open, bar.close) + std::fabs(next()) * 10 * pip;
        bar.low = std::min(bar.open, bar.close) - std::fabs(next()) * 10 * pip;
        bars.push_back(bar);
        price = bar.close;
    }
    const double shift = instrument.lastPrice - price;
    for (Bar& bar : bars) {
        bar.open += shift;
        bar.high += shift;
        bar.low += shift;
        bar.close += shift;
    }
    count = std::min(count, bars.size());
    return std::vector<Bar>(bars.end() - static_cast<std::ptrdiff_t>(count), bars.end());
}

int PriceDigits(const std::wstring& symbol) { return InstrumentOf(symbol).digits; }

void PaintCandleChart(HDC dc, SIZE size, const ChartSpec& spec) {
    const Colours colours = ChartColoursOn(spec.colour);
    FillBox(dc, {0, 0, size.cx, size.cy}, colours.background);
    const RECT plot{0, 0, std::max<LONG>(1, size.cx - kAxisWidth), std::max<LONG>(1, size.cy - kTimeAxisHeight)};
    const int barCount = std::max(1, static_cast<int>(plot.right / kBarStep));
    const std::vector<Bar> bars = ChartBars(spec, static_cast<size_t>(barCount));
    const int digits = InstrumentOf(spec.symbol).digits;

    double low = bars.front().low, high = bars.front().high;
    for (const Bar& bar : bars) {
        low = std::min(low, bar.low);
        high = std::max(high, bar.high);
    }
    const double margin = (high - low) * 0.08;
    low -= margin;
    high += margin;
    const double top = 24, bottom = plot.bottom - 4;
    auto yOf = [&](double price) {
        return static_cast<int>(std::lround(top + (high - price) / (high - low) * (bottom - top)));
    };
    auto xOf = [&](int bar) { return plot.right - (barCount - bar) * kBarStep + kBarStep / 2; };

    SetBkMode(dc, TRANSPARENT);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    ScopedObject fontSelection(dc, font);
    SetTextColor(dc, colours.text);
    const int period = PeriodMinutes(spec.timeframe);

    {
        ScopedObject gridPen(dc, CreatePen(PS_DOT, 1, colours.grid));
        SetBkColor(dc, colours.background);
        const double step = NiceStep(high - low, std::max(2, static_cast<int>(plot.bottom / 60)));
        for (double price = std::ceil(low / step) * step; price < high; price += step) {
            const int y = yOf(price);
            Line(dc, 0, y, plot.right, y);
            const std::wstring label = PriceText(price, digits);
            TextOutW(dc, plot.right + 6, y - 6, label.c_str(), static_cast<int>(label.size()));
        }
        for (int bar = barCount - 1; bar >= 0; bar -= kBarsPerTimeLabel) {
            const int x = xOf(bar);
            Line(dc, x, 0, x, plot.bottom);
            const std::wstring label = TimeText((barCount - 1 - bar) * period, period);
            SIZE extent{};
            GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &extent);
            if (x + 3 + extent.cx < plot.right) {
                TextOutW(dc, x + 3, plot.bottom + 4, label.c_str(), static_cast<int>(label.size()));
            }
        }
    }

    {
        ScopedObject axisPen(dc, CreatePen(PS_SOLID, 1, colours.text));
        Line(dc, plot.right, 0, plot.right, plot.bottom);
        Line(dc, 0, plot.bottom, plot.right + 1, plot.bottom);
    }

    {
        // One pen and two brushes for all bars: a paint makes hundreds of them.
        ScopedObject wickPen(dc, CreatePen(PS_SOLID, 1, colours.wick));
        HBRUSH bull = CreateSolidBrush(colours.bull);
        HBRUSH bear = CreateSolidBrush(colours.bear);
        for (int i = 0; i < barCount && i < static_cast<int>(bars.size()); ++i) {
            const Bar& bar = bars[i];
            const int x = xOf(i);
            Line(dc, x, yOf(bar.high), x, yOf(bar.low) + 1);
            const int yOpen = yOf(bar.open), yClose = yOf(bar.close);
            const RECT body{x - kBodyWidth / 2, std::min(yOpen, yClose), x + kBodyWidth / 2 + 1,
                            std::max(yOpen, yClose) + 1};
            FillRect(dc, &body, bar.close >= bar.open ? bull : bear);
        }
        DeleteObject(bull);
        DeleteObject(bear);
    }

    const Bar& last = bars.back();
    const int yLast = yOf(last.close);
    {
        ScopedObject lastPen(dc, CreatePen(PS_SOLID, 1, colours.wick));
        Line(dc, 0, yLast, plot.right, yLast);
    }
    FillBox(dc, {plot.right + 1, yLast - 7, size.cx, yLast + 7}, colours.wick);
    SetTextColor(dc, colours.background);
    const std::wstring lastText = PriceText(last.close, digits);
    TextOutW(dc, plot.right + 6, yLast - 6, lastText.c_str(), static_cast<int>(lastText.size()));

    SetTextColor(dc, colours.text);
    const std::wstring title = spec.symbol + L"," + spec.timeframe + L"  " + PriceText(last.open, digits) + L" " +
                               PriceText(last.high, digits) + L" " + PriceText(last.low, digits) + L" " +
                               PriceText(last.close, digits);
    TextOutW(dc, 4, 4, title.c_str(), static_cast<int>(title.size()));
}

}  // namespace zerka::e2e
