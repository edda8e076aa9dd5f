// The include's captures from pictures the terminal renders (ChartScreenShot):
// the size asked, the per-run folder of Files and its clean-up, a chart the
// terminal refuses, late and broken renderings, and the strategy tester.

#include "capture_fixture.h"
#include "mql_test_terminal.h"
#include "test_files.h"

// A copy of the include of its own, as a program of its own has.
namespace rendering_program {
#include "ZerkaExtension.mqh.cpp"
}  // namespace rendering_program

#include <set>
#include <string>
#include <vector>

namespace {

using namespace rendering_program;
using mql::test::ChartSetup;
using zerka::e2e::ChartLook;
using zerka::e2e::ChartSpec;
using zerka::e2e::RenderingFault;

constexpr SIZE kMdiClient = {480, 300};
constexpr SIZE kRendered = {320, 200};

class MqlIncludeRenderedPictures : public mql::test::MqlTerminalTest {
protected:
    void SetUp() override {
        MqlTerminalTest::SetUp();
        OpenCharts({ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x20, 0, 0), L"EURUSD", L"H1"}, 60},
                    ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x40, 0, 0), L"USDJPY", L"M15"}, 15},
                    ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x60, 0, 0), L"GBPUSD", L"H4"}, 240}},
                   kMdiClient);
        // The program starts afresh, its globals with it.
        zerkaTesterSaid = false;
        folder = zerka::e2e::MakeProcessFolder(L"zerka-mql-rendered");
        ZerkaCaptureDefaults(options);
        options.saveFolder = string(folder);
        options.fileNameBase = "{Symbol}-";
        options.saveMode = ZERKA_ONE_FILE_PER_CHART;
        options.waitAfterChartSizeChanged = 0;
        options.showImageCopiedToClipboardMessage = false;
        options.pictureSource = ZERKA_PICTURE_TERMINAL;
        options.pictureWidth = kRendered.cx;
        options.pictureHeight = kRendered.cy;
        options.pictureFileWait = 1000;
    }
    void TearDown() override {
        zerka::e2e::RemoveTree(folder);
        MqlTerminalTest::TearDown();
    }

    // Every chart, in the terminal's order, as the capture samples take them.
    bool CaptureAll() {
        bool captured = false;
        mql::test::RunHandler("ZerkaCaptureChartList", [&] {
            mql::array<mql::mql_long> charts;
            for (size_t i = 0; i < terminal().charts.size(); ++i) charts.Items().push_back(mql::Terminal::IdOf(i));
            captured = ZerkaCaptureChartList(ZerkaClient(), options, charts, charts.Size(), "");
        });
        return captured;
    }
    // The picture saved for the symbol's chart.
    zerka::e2e::DecodedPng PictureOf(const std::wstring& symbol) const {
        for (const std::wstring& name : zerka::e2e::FilesEndingIn(folder, L".png")) {
            if (name.rfind(symbol + L"-", 0) == 0) {
                return zerka::e2e::PngFile(folder + name);
            }
        }
        zerka::e2e::DecodedPng none;
        none.error =
            zerka::e2e::Utf8(L"no picture of " + symbol + L" in " + zerka::e2e::Listing(zerka::e2e::FilesIn(folder)));
        return none;
    }
    // Nothing is left in Files, the per-run folder and its parent included.
    void ExpectFilesFolderEmpty() {
        EXPECT_TRUE(zerka::e2e::EntriesIn(terminal().FilesFolder()).empty())
            << zerka::e2e::Listing(zerka::e2e::EntriesIn(terminal().FilesFolder()));
    }

    std::wstring folder;
    ZerkaCaptureOptions options;
};

// The folder part of a ChartScreenShot name.
std::wstring FolderOf(const std::wstring& name) { return name.substr(0, name.rfind(L'\\')); }

TEST_F(MqlIncludeRenderedPictures, EachChartIsRenderedAtTheAskedSizeIntoAFolderOfItsOwnThatIsDeletedAfter) {
    struct Size {
        const char* name;
        int width, height;
        std::vector<SIZE> pictured;  // by chart
    };
    // Chart 3 has an indicator window below its main one: its own height is the whole drawing area.
    terminal().charts[2].subwindowHeights = {60};
    RECT area{};
    GetClientRect(standin->DrawingArea(0), &area);
    const SIZE own = {area.right, area.bottom};
    const Size sizes[] = {{"asked", kRendered.cx, kRendered.cy, {kRendered, kRendered, kRendered}},
                          {"the chart's own (0 x 0)", 0, 0, {own, own, own}}};
    std::set<std::wstring> runFolders;
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        zerka::e2e::RemoveTree(folder);
        CreateDirectoryW(folder.c_str(), nullptr);
        terminal().screenShots.clear();
        standin->ClearPlacementMessages();
        options.pictureWidth = size.width;
        options.pictureHeight = size.height;
        ASSERT_TRUE(CaptureAll()) << Journal();

        const wchar_t* symbols[] = {L"EURUSD", L"USDJPY", L"GBPUSD"};
        for (size_t i = 0; i < 3; ++i) {
            const zerka::e2e::DecodedPng picture = PictureOf(symbols[i]);
            ASSERT_TRUE(picture.ok) << picture.error;
            EXPECT_EQ(picture.width, size.pictured[i].cx) << zerka::e2e::Utf8(symbols[i]);
            EXPECT_EQ(picture.height, size.pictured[i].cy) << zerka::e2e::Utf8(symbols[i]);
            zerka::e2e::ExpectChartAt(picture, {0, 0}, size.pictured[i], standin->Spec(i),
                                      std::wstring(L"the rendering of ") + symbols[i]);
        }
        EXPECT_EQ(PlacementMessages(), 0u) << "no chart window was moved or sized";
        ASSERT_EQ(terminal().screenShots.size(), 3u);
        std::set<std::wstring> names(terminal().screenShots.begin(), terminal().screenShots.end());
        EXPECT_EQ(names.size(), 3u) << "a file per chart";
        EXPECT_EQ(FolderOf(terminal().screenShots[0]), FolderOf(terminal().screenShots[2]));
        runFolders.insert(FolderOf(terminal().screenShots[0]));
        ExpectFilesFolderEmpty();
        EXPECT_EQ(standin->PendingScreenShots(), 0u);
        EXPECT_TRUE(terminal().journal.empty()) << Journal();
    }
    EXPECT_EQ(runFolders.size(), 2u) << "each run has a folder of its own";
}

TEST_F(MqlIncludeRenderedPictures, AChartTheTerminalRefusesIsPrintedAndCopiedFromTheScreen) {
    terminal().screenShotRefusals[1] = 4022;
    ASSERT_TRUE(CaptureAll()) << Journal();
    EXPECT_TRUE(
        terminal().Printed(L"the terminal did not render the chart USDJPY M15 (error 4022); it is copied "
                           L"from the screen"))
        << Journal();
    const zerka::e2e::DecodedPng screen = PictureOf(L"USDJPY");
    ASSERT_TRUE(screen.ok) << screen.error;
    zerka::e2e::ExpectChartAt(screen, {0, 0}, kMdiClient, standin->Spec(1), L"USDJPY maximised on the screen");
    for (const std::wstring& symbol : {std::wstring(L"EURUSD"), std::wstring(L"GBPUSD")}) {
        const zerka::e2e::DecodedPng rendered = PictureOf(symbol);
        ASSERT_TRUE(rendered.ok) << rendered.error;
        EXPECT_EQ(rendered.width, kRendered.cx) << zerka::e2e::Utf8(symbol) << " is still rendered";
    }
    ExpectFilesFolderEmpty();
}

// The DLL waits for each rendering, as long as the options say; a broken one
// fails the capture with the DLL's box, and the renderings still go.
TEST_F(MqlIncludeRenderedPictures, LateAndBrokenRenderingsAreWaitedForOrRefusedAndLeaveNothingBehind) {
    struct Row {
        const char* name;
        RenderingFault fault;
        bool captured;
        const wchar_t* said;  // in the DLL's box
    };
    const Row rows[] = {
        {"late", RenderingFault::Late, true, nullptr},
        {"cut short", RenderingFault::CutShort, false, L"cut short"},
        {"never written", RenderingFault::Never, false, L"did not appear within 1000 ms"},
        {"a format the DLL refuses", RenderingFault::RefusedFormat, false, L"is not a BMP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zerka::e2e::RemoveTree(folder);
        CreateDirectoryW(folder.c_str(), nullptr);
        terminal().renderingFaults = {{1, row.fault}};
        boxes = std::make_unique<zerka::e2e::MessageBoxWatcher>();
        EXPECT_EQ(CaptureAll(), row.captured);
        const std::vector<zerka::e2e::SeenMessageBox> shown = boxes->Seen();
        boxes = std::make_unique<zerka::e2e::MessageBoxWatcher>();
        if (row.captured) {
            EXPECT_TRUE(shown.empty()) << zerka::e2e::Texts(shown);
            EXPECT_TRUE(PictureOf(L"USDJPY").ok);
        } else {
            ASSERT_EQ(shown.size(), 1u) << zerka::e2e::Texts(shown);
            EXPECT_NE(shown[0].text.find(row.said), std::wstring::npos) << zerka::e2e::Texts(shown);
            EXPECT_TRUE(zerka::e2e::FilesIn(folder).empty()) << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
        }
        EXPECT_EQ(standin->PendingScreenShots(), 0u);
        ExpectFilesFolderEmpty();
    }
}

TEST_F(MqlIncludeRenderedPictures, InTheStrategyTesterTheChartsAreCopiedFromTheScreen) {
    terminal().tester = true;
    ASSERT_TRUE(CaptureAll()) << Journal();
    EXPECT_TRUE(terminal().screenShots.empty());
    EXPECT_TRUE(terminal().Printed(L"in the strategy tester the charts are copied from the screen")) << Journal();
    ASSERT_TRUE(CaptureAll()) << Journal();
    EXPECT_EQ(terminal().journal.size(), 1u) << "said once, not at every capture:" << Journal();
    const zerka::e2e::DecodedPng screen = PictureOf(L"EURUSD");
    ASSERT_TRUE(screen.ok) << screen.error;
    zerka::e2e::ExpectChartAt(screen, {0, 0}, kMdiClient, standin->Spec(0), L"EURUSD maximised on the screen");
    ExpectFilesFolderEmpty();
}

}  // namespace
