#pragma once
// A terminal for a translated MQL program: the stand-in's windows as its
// charts, a fresh model, and the DLL loaded as the terminal loads it.

#include "dll_test.h"
#include "message_box_watcher.h"
#include "mql_import_call.h"
#include "mql_terminal.h"
#include "terminal_standin.h"
#include "test_files.h"
#include "test_text.h"
#include "zerka_dll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mql::test {

struct ChartSetup {
    zerka::e2e::ChartSpec look;
    int periodMinutes = 60;
};

class MqlTerminalTest : public zerka::e2e::DllTest {
public:
    // Opens the stand-in with these charts; the program runs on the one at
    // programChart, which is not the first where there are several, so that
    // a program taking the first chart for its own is seen.
    void OpenCharts(const std::vector<ChartSetup>& setups, SIZE mdiClient = {900, 600}, size_t programChart = 1) {
        std::vector<zerka::e2e::ChartSpec> specs;
        for (const ChartSetup& setup : setups) specs.push_back(setup.look);
        standin = std::make_unique<zerka::e2e::TerminalStandin>(specs, mdiClient);
        Terminal& terminal = TheTerminal();
        terminal = Terminal{};
        terminal.renderer = standin.get();
        terminal.dataPath = dataFolder.substr(0, dataFolder.size() - 1);
        ASSERT_TRUE(terminal.MakeFilesFolder());
        for (size_t i = 0; i < setups.size(); ++i) {
            Chart chart;
            chart.window = standin->DrawingArea(i);
            chart.symbol = setups[i].look.symbol;
            chart.periodMinutes = setups[i].periodMinutes;
            chart.background = setups[i].look.colour;
            chart.lastBarTime = 1709647200;  // 2024.03.05 14:00
            terminal.charts.push_back(chart);
        }
        terminal.current = programChart < setups.size() ? programChart : 0;
        zerka::e2e::TerminalStandin::PumpMessages();
    }
    void SetUp() override {
        DllTest::SetUp();
        // The terminal's data folder; OpenCharts makes its Files folder, which ChartScreenShot writes into.
        dataFolder = zerka::e2e::MakeProcessFolder(L"zerka-mql-terminal");
        boxes = std::make_unique<zerka::e2e::MessageBoxWatcher>();
        OpenCharts({ChartSetup{}, ChartSetup{}});
    }
    // A box the DLL showed (an error, a question) is closed by the watcher and
    // fails the test: no program here is meant to show one.
    void TearDown() override {
        for (const zerka::e2e::SeenMessageBox& box : boxes->Seen()) {
            ADD_FAILURE() << "a box was shown: " << zerka::e2e::Utf8(box.caption + L": " + box.text);
        }
        boxes.reset();
        TheTerminal() = Terminal{};
        standin.reset();
        zerka::e2e::RemoveTree(dataFolder);
    }

    Terminal& terminal() { return TheTerminal(); }
    // The chart the program runs on.
    Chart& programChart() { return TheTerminal().charts[TheTerminal().current]; }
    // Size and position messages the chart frames received since the stand-in last cleared them.
    size_t PlacementMessages() const {
        size_t messages = 0;
        for (size_t i = 0; i < standin->ChartCount(); ++i) messages += standin->ChartFramePlacementMessages(i);
        return messages;
    }
    // The journal's lines, for a failure's message: it may be empty.
    static std::string Journal() {
        std::wstring lines;
        for (const std::wstring& line : TheTerminal().journal) lines += L"\n  " + line;
        return zerka::e2e::Utf8(lines.empty() ? L"(nothing printed)" : lines);
    }
    // Where the program's Files folder lies: TheTerminal().FilesFolder().
    std::wstring dataFolder;
    std::unique_ptr<zerka::e2e::TerminalStandin> standin;
    std::unique_ptr<zerka::e2e::MessageBoxWatcher> boxes;
};

// A program's handler run as the terminal runs it: a critical error stops it
// and is a test failure.
template <typename Handler>
void RunHandler(const char* what, Handler handler) {
    try {
        handler();
    } catch (const CriticalError& error) {
        ADD_FAILURE() << what << " stopped with a critical error: " << error.what();
    }
}

}  // namespace mql::test
