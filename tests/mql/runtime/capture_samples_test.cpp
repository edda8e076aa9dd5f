// The capture scripts run as the terminal runs them, against the stand-in's
// charts: the files, report and clipboard a trader gets.

#include "capture_fixture.h"
#include "mql_test_terminal.h"

// The inputs and handlers of the translated scripts, each compiled on its own
// as the terminal compiles each program, set and called as the terminal does.
// The include's picture source, as each program's copy declares it.
#define ZERKA_PICTURE_SOURCE_ENUM enum ZerkaPictureSource { ZERKA_PICTURE_SCREEN = 0, ZERKA_PICTURE_TERMINAL = 1 };
namespace capture_all_charts {
ZERKA_PICTURE_SOURCE_ENUM
extern mql::string Folder, FileNameBase;
extern bool PrintDescription;
extern int WaitAfterMaximize;
extern ZerkaPictureSource PictureSource;
extern int PictureWidth, PictureHeight;
void OnStart();
}  // namespace capture_all_charts
namespace capture_terminal {
extern mql::string Folder;
void OnStart();
}  // namespace capture_terminal
namespace capture_to_clipboard {
ZERKA_PICTURE_SOURCE_ENUM
extern bool ShowMessage;
extern int WaitAfterMaximize;
extern ZerkaPictureSource PictureSource;
extern int PictureWidth, PictureHeight;
void OnStart();
}  // namespace capture_to_clipboard

#include <string>
#include <vector>

namespace {

using mql::test::ChartSetup;
using zerka::e2e::ChartLook;
using zerka::e2e::ChartSpec;

constexpr SIZE kMdiClient = {640, 400};

std::vector<ChartSetup> ThreeCharts() {
    return {ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x20, 0, 0), L"EURUSD", L"H1"}, 60},
            ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x40, 0, 0), L"USDJPY", L"M15"}, 15},
            ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x60, 0, 0), L"GBPUSD", L"H2"}, 120}};
}

std::string FileText(const std::wstring& path) {
    const std::vector<uint8_t> bytes = zerka::e2e::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

POINT OffsetIn(HWND outer, HWND inner) {
    POINT origin{0, 0};
    MapWindowPoints(inner, outer, &origin, 1);
    return origin;
}

class MqlCaptureSamples : public mql::test::MqlTerminalTest {
protected:
    void SetUp() override {
        MqlTerminalTest::SetUp();
        OpenCharts(ThreeCharts(), kMdiClient);
        // Ten bars of one day in view, so no date is asked for.
        for (mql::Chart& chart : terminal().charts) {
            chart.firstVisibleBar = 10;
            chart.visibleBars = 10;
        }
        programChart().AddText(L"level", 1709640000, L"Breakout line");
        programChart().AddText(L"short", 1709640000, L"ok");
        folder = zerka::e2e::MakeProcessFolder(L"zerka-mql-captures");
    }
    void TearDown() override {
        zerka::e2e::RemoveTree(folder);
        capture_all_charts::PictureSource = capture_all_charts::ZERKA_PICTURE_SCREEN;
        capture_to_clipboard::PictureSource = capture_to_clipboard::ZERKA_PICTURE_SCREEN;
        MqlTerminalTest::TearDown();
    }
    std::wstring folder;
};

TEST_F(MqlCaptureSamples, AllChartsGoIntoOneGridWithTheReportBeside) {
    capture_all_charts::Folder = mql::string(folder);
    capture_all_charts::FileNameBase = "Grid-";
    capture_all_charts::PrintDescription = false;
    capture_all_charts::WaitAfterMaximize = 50;
    mql::test::RunHandler("OnStart", [] { capture_all_charts::OnStart(); });

    const std::vector<std::wstring> pictures = zerka::e2e::FilesEndingIn(folder, L".png");
    const std::vector<std::wstring> reports = zerka::e2e::FilesEndingIn(folder, L".txt");
    ASSERT_EQ(pictures.size(), 1u) << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
    ASSERT_EQ(reports.size(), 1u) << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
    EXPECT_EQ(pictures[0].rfind(L"Grid-", 0), 0u);
    const zerka::e2e::DecodedPng grid = zerka::e2e::PngFile(folder + pictures[0]);
    ASSERT_TRUE(grid.ok) << grid.error;
    EXPECT_GE(grid.width * grid.height, 3 * kMdiClient.cx * kMdiClient.cy) << "room for three maximised charts";
    zerka::e2e::ExpectChartAt(grid, {0, 0}, kMdiClient, standin->Spec(0), L"the first chart, maximised");

    const std::string report = FileText(folder + reports[0]);
    EXPECT_NE(report.find("Breakout line"), std::string::npos) << report;
    EXPECT_EQ(report.find("ok\r\n"), std::string::npos) << "two characters stay out of the report";
    EXPECT_TRUE(terminal().journal.empty()) << zerka::e2e::Utf8(terminal().journal.front());
}

// The reference's own loop stops at CHARTS_MAX: a chart list that keeps
// changing under the loop must not keep the script running.
TEST_F(MqlCaptureSamples, TheChartLoopEndsAtTheMostChartsATerminalHas) {
    OpenCharts(ThreeCharts(), {160, 100});
    terminal().chartListWraps = true;
    capture_all_charts::Folder = mql::string(folder);
    capture_all_charts::FileNameBase = "Bounded-";
    capture_all_charts::PrintDescription = false;
    capture_all_charts::WaitAfterMaximize = 0;
    mql::test::RunHandler("OnStart", [] { capture_all_charts::OnStart(); });
    EXPECT_LE(terminal().chartNextCalls, mql::CHARTS_MAX);
    EXPECT_EQ(zerka::e2e::FilesEndingIn(folder, L".png").size(), 1u)
        << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
}

TEST_F(MqlCaptureSamples, TheTerminalPictureShowsEveryChartWhereItIs) {
    capture_terminal::Folder = mql::string(folder);
    mql::test::RunHandler("OnStart", [] { capture_terminal::OnStart(); });

    const std::vector<std::wstring> pictures = zerka::e2e::FilesEndingIn(folder, L".png");
    ASSERT_EQ(pictures.size(), 1u) << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
    EXPECT_EQ(pictures[0].rfind(L"ZerkaTerminal-", 0), 0u);
    const zerka::e2e::DecodedPng picture = zerka::e2e::PngFile(folder + pictures[0]);
    ASSERT_TRUE(picture.ok) << picture.error;
    for (size_t i = 0; i < standin->ChartCount(); ++i) {
        RECT area{};
        GetClientRect(standin->DrawingArea(i), &area);
        zerka::e2e::ExpectChartAt(picture, OffsetIn(standin->Frame(), standin->DrawingArea(i)),
                                  {area.right, area.bottom}, standin->Spec(i), L"chart " + std::to_wstring(i + 1));
    }
    ASSERT_EQ(zerka::e2e::FilesEndingIn(folder, L".txt").size(), 1u);
    EXPECT_NE(FileText(folder + zerka::e2e::FilesEndingIn(folder, L".txt")[0]).find("Breakout line"),
              std::string::npos);
}

TEST_F(MqlCaptureSamples, TheChartAndItsReportGoOntoTheClipboard) {
    zerka::e2e::EmptyTheClipboard();
    capture_to_clipboard::ShowMessage = false;
    capture_to_clipboard::WaitAfterMaximize = 50;
    mql::test::RunHandler("OnStart", [] { capture_to_clipboard::OnStart(); });

    const zerka::e2e::ClipboardContents clipboard = zerka::e2e::ReadClipboard();
    ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
    zerka::e2e::ExpectChartAt(clipboard.dib, {0, 0}, kMdiClient, standin->Spec(terminal().current),
                              L"the program's chart on the clipboard");
    ASSERT_TRUE(clipboard.text) << clipboard.Describe();
    EXPECT_NE(clipboard.text->find(L"Breakout line"), std::wstring::npos) << zerka::e2e::Utf8(*clipboard.text);
    EXPECT_TRUE(zerka::e2e::FilesIn(folder).empty());
}

// With the terminal's renderer the scripts picture the charts at the size
// asked, move no window, and leave nothing in Files.
TEST_F(MqlCaptureSamples, WithTheTerminalsRendererNoWindowMovesAndFilesIsLeftEmpty) {
    const SIZE rendered = {320, 200};
    capture_all_charts::Folder = mql::string(folder);
    capture_all_charts::FileNameBase = "Rendered-";
    capture_all_charts::PrintDescription = false;
    capture_all_charts::PictureSource = capture_all_charts::ZERKA_PICTURE_TERMINAL;
    capture_all_charts::PictureWidth = rendered.cx;
    capture_all_charts::PictureHeight = rendered.cy;
    standin->ClearPlacementMessages();
    mql::test::RunHandler("OnStart", [] { capture_all_charts::OnStart(); });
    const std::vector<std::wstring> pictures = zerka::e2e::FilesEndingIn(folder, L".png");
    ASSERT_EQ(pictures.size(), 1u) << zerka::e2e::Listing(zerka::e2e::FilesIn(folder));
    const zerka::e2e::DecodedPng grid = zerka::e2e::PngFile(folder + pictures[0]);
    ASSERT_TRUE(grid.ok) << grid.error;
    EXPECT_EQ(grid.width * grid.height, 4 * rendered.cx * rendered.cy) << "a grid of 2 x 2 renderings";
    zerka::e2e::ExpectChartAt(grid, {0, 0}, rendered, standin->Spec(0), L"the first chart, rendered");
    EXPECT_EQ(terminal().screenShots.size(), 3u);
    EXPECT_EQ(PlacementMessages(), 0u);

    // The clipboard script, at the chart's own size.
    zerka::e2e::EmptyTheClipboard();
    terminal().screenShots.clear();
    capture_to_clipboard::ShowMessage = false;
    capture_to_clipboard::PictureSource = capture_to_clipboard::ZERKA_PICTURE_TERMINAL;
    capture_to_clipboard::PictureWidth = 0;
    capture_to_clipboard::PictureHeight = 0;
    mql::test::RunHandler("OnStart", [] { capture_to_clipboard::OnStart(); });
    RECT area{};
    GetClientRect(programChart().window, &area);
    const zerka::e2e::ClipboardContents clipboard = zerka::e2e::ReadClipboard();
    ASSERT_TRUE(clipboard.dib.ok) << clipboard.Describe();
    zerka::e2e::ExpectChartAt(clipboard.dib, {0, 0}, {area.right, area.bottom}, standin->Spec(terminal().current),
                              L"the program's chart, rendered at its own size");
    EXPECT_EQ(terminal().screenShots.size(), 1u);
    EXPECT_EQ(PlacementMessages(), 0u);

    EXPECT_TRUE(zerka::e2e::EntriesIn(terminal().FilesFolder()).empty())
        << zerka::e2e::Listing(zerka::e2e::EntriesIn(terminal().FilesFolder()));
    EXPECT_TRUE(terminal().journal.empty()) << zerka::e2e::Utf8(terminal().journal.front());
}

}  // namespace
