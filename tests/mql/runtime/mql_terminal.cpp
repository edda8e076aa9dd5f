// Chart, object, resource, import and journal built-ins of the MQL runtime,
// answered by the terminal model.

#include "mql_terminal.h"

#include <cstdio>
#include <string>

namespace mql {

int _Digits = 5;

Terminal& TheTerminal() {
    static Terminal terminal;
    return terminal;
}

Chart* Terminal::Find(mql_long id) {
    if (id == 0) return current < charts.size() ? &charts[current] : nullptr;
    for (size_t i = 0; i < charts.size(); ++i) {
        if (IdOf(i) == id) return &charts[i];
    }
    return nullptr;
}

bool Terminal::Printed(const std::wstring& part) const {
    for (const std::wstring& line : journal) {
        if (line.find(part) != std::wstring::npos) return true;
    }
    return false;
}

mql_ulong GetMicrosecondCount(const char* program) {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const auto started = TheTerminal().programStarts.emplace(program, now.QuadPart).first->second;
    return static_cast<mql_ulong>((now.QuadPart - started) * 1000000 / frequency.QuadPart);
}

string TerminalInfoString(ENUM_TERMINAL_INFO_STRING) { return string(TheTerminal().dataPath); }

mql_long ChartID() { return Terminal::IdOf(TheTerminal().current); }

// https://docs.mql4.com/chart_operations/chartfirst and chartnext: -1 after
// the last chart; ChartNext(0) is not the current chart's next but the first
// chart.
mql_long ChartFirst() { return TheTerminal().charts.empty() ? -1 : Terminal::IdOf(0); }

// A program still walking the charts after ten times as many calls as a
// terminal has charts is stopped, as a test bed must.
constexpr int kRunawayChartLoop = 10 * CHARTS_MAX;

mql_long ChartNext(mql_long chart) {
    Terminal& terminal = TheTerminal();
    if (++terminal.chartNextCalls > kRunawayChartLoop) throw CriticalError("the chart loop never ends");
    if (chart == 0) return ChartFirst();
    for (size_t i = 0; i < terminal.charts.size(); ++i) {
        if (Terminal::IdOf(i) != chart) continue;
        if (i + 1 < terminal.charts.size()) return Terminal::IdOf(i + 1);
        return terminal.chartListWraps ? Terminal::IdOf(0) : -1;
    }
    return -1;
}

namespace {

RECT ClientOf(const Chart& chart) {
    RECT client{};
    GetClientRect(chart.window, &client);
    return client;
}

#ifdef __MQL4__
ENUM_TIMEFRAMES PeriodOfMinutes(int minutes) { return static_cast<ENUM_TIMEFRAMES>(minutes); }
int MinutesOfPeriod(ENUM_TIMEFRAMES period) { return static_cast<int>(period); }
#else
// https://www.mql5.com/en/docs/constants/chartconstants/enum_timeframes
ENUM_TIMEFRAMES PeriodOfMinutes(int minutes) {
    if (minutes == 43200) return PERIOD_MN1;
    if (minutes == 10080) return PERIOD_W1;
    if (minutes == 1440) return PERIOD_D1;
    if (minutes >= 60 && minutes % 60 == 0) return static_cast<ENUM_TIMEFRAMES>(0x4000 | (minutes / 60));
    return static_cast<ENUM_TIMEFRAMES>(minutes);
}
int MinutesOfPeriod(ENUM_TIMEFRAMES period) {
    if (period == PERIOD_MN1) return 43200;
    if (period == PERIOD_W1) return 10080;
    if (period == PERIOD_D1) return 1440;
    if (period & 0x4000) return (period & 0xFF) * 60;
    return static_cast<int>(period);
}
#endif

Chart& Checked(mql_long id) {
    Chart* chart = TheTerminal().Find(id);
    if (!chart) throw CriticalError("no chart with ID " + std::to_string(id));
    return *chart;
}

}  // namespace

// https://docs.mql4.com/chart_operations/chartgetinteger: the windows count
// the indicator subwindows; the main window has the drawing area's height
// less theirs.
mql_long ChartGetInteger(mql_long id, ENUM_CHART_PROPERTY_INTEGER property, int subWindow) {
    Chart* chart = TheTerminal().Find(id);
    if (!chart) return 0;
    switch (property) {
        case CHART_WINDOW_HANDLE: return static_cast<mql_long>(reinterpret_cast<uintptr_t>(chart->window));
        case CHART_WINDOWS_TOTAL: return 1 + static_cast<mql_long>(chart->subwindowHeights.size());
        case CHART_HEIGHT_IN_PIXELS: {
            if (subWindow > 0) {
                const size_t sub = static_cast<size_t>(subWindow) - 1;
                return sub < chart->subwindowHeights.size() ? chart->subwindowHeights[sub] : 0;
            }
            if (subWindow < 0) return 0;
            mql_long main = ClientOf(*chart).bottom;
            for (int height : chart->subwindowHeights) main -= height;
            return main;
        }
        case CHART_WIDTH_IN_PIXELS: return ClientOf(*chart).right;
        case CHART_COLOR_BACKGROUND: return chart->background;
        case CHART_FIRST_VISIBLE_BAR: return chart->firstVisibleBar;
        case CHART_VISIBLE_BARS: return chart->visibleBars;
    }
    return 0;
}

string ChartSymbol(mql_long chart) {
    Chart* found = TheTerminal().Find(chart);
    return found ? string(found->symbol) : string(L"");
}

ENUM_TIMEFRAMES ChartPeriod(mql_long chart) {
    Chart* found = TheTerminal().Find(chart);
    return found ? PeriodOfMinutes(found->periodMinutes) : PERIOD_CURRENT;
}

ENUM_TIMEFRAMES Period() { return ChartPeriod(0); }

int PeriodSeconds(ENUM_TIMEFRAMES period) {
    if (period == PERIOD_CURRENT) period = Period();
    return MinutesOfPeriod(period) * 60;
}

void ChartRedraw(mql_long chart) {
    if (Chart* found = TheTerminal().Find(chart)) {
        InvalidateRect(found->window, nullptr, TRUE);
        ++TheTerminal().redraws;
    }
}

// https://docs.mql4.com/series/itime: 0 when there is no such bar.
datetime iTime(const string& symbol, ENUM_TIMEFRAMES period, int shift) {
    for (const Chart& chart : TheTerminal().charts) {
        if (chart.symbol == symbol.Text() && PeriodOfMinutes(chart.periodMinutes) == period && shift >= 0 &&
            chart.lastBarTime > 0) {
            return chart.lastBarTime - static_cast<datetime>(shift) * chart.periodMinutes * 60;
        }
    }
    return 0;
}

namespace {

bool Matches(const ChartObject& object, int subWindow, int type) {
    return (subWindow < 0 || object.subWindow == subWindow) && (type < 0 || object.type == type);
}

ChartObject* ObjectOf(mql_long chart, const string& name) {
    Chart* found = TheTerminal().Find(chart);
    if (!found) return nullptr;
    auto object = found->objects.find(name.Text());
    return object == found->objects.end() ? nullptr : &object->second;
}

}  // namespace

int ObjectsTotal(mql_long chart, int subWindow, int type) {
    int total = 0;
    for (const auto& entry : Checked(chart).objects) total += Matches(entry.second, subWindow, type) ? 1 : 0;
    return total;
}

string ObjectName(mql_long chart, int position, int subWindow, int type) {
    int index = 0;
    for (const auto& entry : Checked(chart).objects) {
        if (!Matches(entry.second, subWindow, type)) continue;
        if (index++ == position) return string(entry.first);
    }
    return string(L"");
}

// https://www.mql5.com/en/docs/objects/objectfind: the sub-window, or a
// negative number when there is no such object.
int ObjectFind(mql_long chart, const string& name) {
    ChartObject* object = ObjectOf(chart, name);
    return object ? object->subWindow : -1;
}

// https://docs.mql4.com/objects/objectcreate: false when the name is taken.
bool ObjectCreate(mql_long chart, const string& name, ENUM_OBJECT type, int subWindow, datetime time, double) {
    Chart& found = Checked(chart);
    if (found.objects.count(name.Text())) return false;
    ChartObject object;
    object.type = type;
    object.subWindow = subWindow;
    object.integers[OBJPROP_TIME] = time;
    found.objects[name.Text()] = object;
    return true;
}

bool ObjectDelete(mql_long chart, const string& name) {
    Chart* found = TheTerminal().Find(chart);
    return found && found->objects.erase(name.Text()) > 0;
}

mql_long ObjectGetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, int) {
    ChartObject* object = ObjectOf(chart, name);
    if (!object) return 0;
    auto value = object->integers.find(property);
    return value == object->integers.end() ? 0 : value->second;
}

string ObjectGetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, int) {
    ChartObject* object = ObjectOf(chart, name);
    if (!object) return string(L"");
    auto value = object->strings.find(property);
    return value == object->strings.end() ? string(L"") : string(value->second);
}

bool ObjectSetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, mql_long value) {
    ChartObject* object = ObjectOf(chart, name);
    if (!object) return false;
    object->integers[property] = value;
    return true;
}

bool ObjectSetInteger(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_INTEGER property, int, mql_long value) {
    return ObjectSetInteger(chart, name, property, value);
}

bool ObjectSetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, const string& value) {
    ChartObject* object = ObjectOf(chart, name);
    if (!object) return false;
    object->strings[property] = value.Text();
    return true;
}

bool ObjectSetString(mql_long chart, const string& name, ENUM_OBJECT_PROPERTY_STRING property, int,
                     const string& value) {
    return ObjectSetString(chart, name, property, value);
}

// https://docs.mql4.com/common/resourcecreate: the pixel-array form copies
// width x height pixels, rows of rowWidth (0: the width), from (xOffset,
// yOffset).
bool ResourceCreate(const string& name, const array<uint>& pixels, uint width, uint height, uint xOffset, uint yOffset,
                    uint rowWidth, ENUM_COLOR_FORMAT format) {
    if (rowWidth == 0) rowWidth = width;
    if (width == 0 || height == 0 || rowWidth < width + xOffset) return false;
    const size_t needed = static_cast<size_t>(yOffset + height) * rowWidth;
    if (static_cast<size_t>(pixels.Size()) < needed) return false;
    Resource resource;
    resource.width = width;
    resource.height = height;
    resource.format = format;
    for (uint y = 0; y < height; ++y) {
        for (uint x = 0; x < width; ++x) {
            resource.pixels.push_back(pixels.Items()[static_cast<size_t>(yOffset + y) * rowWidth + xOffset + x]);
        }
    }
    TheTerminal().resources[name.Text()] = resource;
    return true;
}

void ResourceFree(const string& name) { TheTerminal().resources.erase(name.Text()); }

void PrintLine(const std::wstring& line) {
    TheTerminal().journal.push_back(line);
    std::fwprintf(stdout, L"journal: %ls\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace mql
