#pragma once
// The terminal as the MQL runtime sees it: its charts (each a real window of
// the terminal stand-in), the objects and resources programs made, and the
// journal. A test fills it, runs a program's handlers, then reads it.

#include "mql_runtime.h"
#include "terminal_standin.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace mql {

struct ChartObject {
    ENUM_OBJECT type = OBJ_TEXT;
    int subWindow = 0;
    std::map<int, mql_long> integers;     // by ENUM_OBJECT_PROPERTY_INTEGER
    std::map<int, std::wstring> strings;  // by ENUM_OBJECT_PROPERTY_STRING
};

struct Chart {
    HWND window = nullptr;  // what CHART_WINDOW_HANDLE gives
    std::wstring symbol = L"EURUSD";
    int periodMinutes = 60;
    color background = 0;
    int firstVisibleBar = 40;
    int visibleBars = 30;
    datetime lastBarTime = 0;                     // open time of bar 0
    std::vector<int> subwindowHeights;            // the indicator subwindows below the main window
    std::map<std::wstring, ChartObject> objects;  // by name, in the order ObjectName counts them

    // A text object at `time`, as a trader draws one.
    void AddText(const std::wstring& name, datetime time, const std::wstring& text) {
        ChartObject& object = objects[name];
        object.type = OBJ_TEXT;
        object.integers[OBJPROP_TIME] = time;
        object.strings[OBJPROP_TEXT] = text;
    }
};

struct Resource {
    std::vector<uint> pixels;
    uint width = 0;
    uint height = 0;
    ENUM_COLOR_FORMAT format = COLOR_FORMAT_ARGB_NORMALIZE;
};

struct Terminal {
    std::vector<Chart> charts;
    size_t current = 0;  // the chart the program runs on
    std::map<std::wstring, Resource> resources;
    std::vector<std::wstring> journal;
    std::wstring dataPath = L"C:\\Terminal";
    int redraws = 0;
    // A chart list that changes while a program walks it: ChartNext of the
    // last chart gives the first again.
    bool chartListWraps = false;
    int chartNextCalls = 0;
    // Each program's first GetMicrosecondCount, in performance-counter ticks.
    std::map<std::string, long long> programStarts;
    int lastError = 0;
    bool tester = false;  // MQLInfoInteger(MQL_TESTER)
    // The charts' windows, whose renderer ChartScreenShot queues into, and
    // what it does wrong per chart (by index).
    zerka::e2e::TerminalStandin* renderer = nullptr;
    std::map<size_t, zerka::e2e::RenderingFault> renderingFaults;
    // Charts whose ChartScreenShot returns false, with the error it sets.
    std::map<size_t, int> screenShotRefusals;
    // The file names ChartScreenShot was asked for, in order.
    std::vector<std::wstring> screenShots;

    // The Files folder: data path, then MQL4\Files\ or MQL5\Files\.
    std::wstring FilesFolder() const;
    // Makes the Files folder under the data path, as an installed terminal has it.
    bool MakeFilesFolder() const;

    // A chart's ID as programs see it; IDs are not indexes.
    static mql_long IdOf(size_t index) { return 130000000000000000LL + static_cast<mql_long>(index) * 7; }
    // The chart of an ID (0: the current chart), or null.
    Chart* Find(mql_long id);
    bool Printed(const std::wstring& part) const;
};

Terminal& TheTerminal();

}  // namespace mql
