// The date picker that "CaptureCharts" shows when its viewport spans several
// days, driven from a watcher thread as the user would, and what the choice
// puts on the picture.

#include "capture_fixture.h"
#include "date_picker_watcher.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr SIZE kClientSize{360, 240};
const ChartSpec kChart{ChartLook::Solid, RGB(0x10, 0x20, 0x30), L"EURUSD", L"H1"};
const std::vector<std::wstring> kFourDays = {L"2024.03.04", L"2024.03.05", L"2024.03.06", L"2024.03.07"};

// A described capture of the stand-in's chart over the given viewport; the
// date texts follow the fixture client's pattern "yyyy.MM.dd".
SettingsDocument DescribedCapture(const TerminalStandin& standin, const std::wstring& folder, const wchar_t* start,
                                  const wchar_t* end, const std::optional<std::wstring>& defaultTime) {
    SettingsDocument document;
    document.Set(L"SaveFolder", folder)
        .Set(L"PrintDescription", L"true")
        .Set(L"ChartViewportStart", start)
        .Set(L"ChartViewportEnd", end)
        .Set(L"ChartDescriptionFontName", L"Arial")
        .Set(L"ChartDescriptionFontSize", L"12")
        .Set(L"ChartDescriptionColor", L"16777215");
    if (defaultTime) document.Set(L"DefaultChartViewTime", *defaultTime);
    document.AddTarget(standin.DrawingArea(0), kChart.symbol, kChart.timeframe,
                       L"Background=\"" + Decimal(kChart.colour) + L"\"");
    return document;
}

SettingsDocument SeveralDays(const TerminalStandin& standin, const std::wstring& folder,
                             const std::optional<std::wstring>& defaultTime = L"2024.03.05 12:00") {
    return DescribedCapture(standin, folder, L"2024.03.04 22:00", L"2024.03.07 03:00", defaultTime);
}

void PressEnter(const SeenPicker& seen) { PostKey(seen.comboBox.window, VK_RETURN); }

// Whether any picker appeared while `run` ran. The spotter reads window texts,
// which this thread answers: it keeps dispatching until the spotter is done.
bool PickerAppeared(const std::function<void()>& run) {
    std::atomic<bool> done{false}, seen{false}, stopped{false};
    std::thread spotter([&] {
        while (!done && !seen) {
            HWND dialog = nullptr;
            EnumWindows(FindPicker, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                seen = true;
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
            Sleep(5);
        }
        stopped = true;
    });
    run();
    done = true;
    while (!stopped) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(1);
    }
    spotter.join();
    return seen;
}

class CaptureChartsDate : public CaptureTest {
protected:
    // The only picture in the folder, read and then removed with the folder's files.
    DecodedPng TakePicture() {
        const std::vector<std::wstring> files = PngFilesIn(folder);
        DecodedPng png;
        if (files.size() != 1) {
            ADD_FAILURE() << "pictures:" << Utf8(Listing(FilesIn(folder)));
        } else {
            png = PngFile(folder + files[0]);
            EXPECT_TRUE(png.ok) << png.error;
        }
        EmptyFolder();
        return png;
    }
};

TEST_F(CaptureChartsDate, OffersEveryDayOfTheViewportWithTheDefaultPreselected) {
    struct Row {
        const wchar_t* what;
        std::optional<std::wstring> defaultTime;
        int selected;
    };
    const Row rows[] = {
        {L"default on the second day", L"2024.03.05 12:00", 1},
        {L"default on the first day", L"2024.03.04 00:00", 0},
        {L"default after the viewport", L"2024.03.09 10:00", 3},
        {L"no default", std::nullopt, 3},
    };
    TerminalStandin standin({kChart}, kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        SeenPicker seen;
        const int result =
            WithPicker(PressEnter, seen, [&] { return Capture(SeveralDays(standin, folder, row.defaultTime).Xml()); });
        ASSERT_TRUE(seen.dialog) << "no date picker appeared";
        EXPECT_TRUE(seen.closedByAction);
        EXPECT_EQ(seen.entries, kFourDays);
        EXPECT_EQ(seen.selected, row.selected);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(TakePicture().ok);
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

// The chosen day is what the picture carries: the same picture as a capture
// whose viewport lies within that day alone, and not another day's.
TEST_F(CaptureChartsDate, DrawsTheChosenDayOnThePicture) {
    TerminalStandin standin({kChart}, kClientSize);
    const auto singleDay = [&](const wchar_t* start, const wchar_t* end) {
        const bool appeared = PickerAppeared(
            [&] { EXPECT_EQ(Capture(DescribedCapture(standin, folder, start, end, std::nullopt).Xml()), 0); });
        EXPECT_FALSE(appeared) << "a viewport within one day needs no choice";
        return TakePicture();
    };
    const DecodedPng sixth = singleDay(L"2024.03.06 09:00", L"2024.03.06 17:00");
    const DecodedPng fifth = singleDay(L"2024.03.05 00:00", L"2024.03.05 23:59:59");
    ASSERT_TRUE(sixth.ok && fifth.ok);
    ASSERT_NE(sixth.pixels, fifth.pixels) << "the two days should look different on the picture";

    SeenPicker seen;
    const DWORD start = GetTickCount();
    const int result = WithPicker(
        [](const SeenPicker& s) {
            PostKey(s.comboBox.window, VK_DOWN);
            PostKey(s.comboBox.window, VK_RETURN);
        },
        seen, [&] { return Capture(SeveralDays(standin, folder).Xml()); });
    const DWORD elapsed = GetTickCount() - start;
    ASSERT_TRUE(seen.dialog) << "no date picker appeared";
    EXPECT_EQ(seen.selected, 1) << "the fifth preselected, the sixth chosen";
    EXPECT_EQ(result, 0);
    EXPECT_GE(elapsed, 1000u) << "the capture waits a second after the choice, for the dialog to leave the screen";
    const DecodedPng chosen = TakePicture();
    ASSERT_TRUE(chosen.ok);
    ASSERT_EQ(chosen.width, sixth.width);
    ASSERT_EQ(chosen.height, sixth.height);

    const PixelComparison text = CompareWithChart(chosen, {0, 0}, kClientSize, kChart);
    EXPECT_GT(text.differing, 20u) << "no description drawn";
    EXPECT_GE(text.bounds.left, 12) << "text outside the description area";
    EXPECT_GE(text.bounds.top, 17);
    EXPECT_LE(text.bounds.bottom, 2 + (kClientSize.cy - 21));
    EXPECT_TRUE(chosen.pixels == sixth.pixels) << "the picture does not carry the chosen day";
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(CaptureChartsDate, DecliningTheChoiceCapturesNothing) {
    struct Row {
        const char* action;
        std::function<void(const SeenPicker&)> act;
    };
    const Row rows[] = {
        {"Cancel clicked", [](const SeenPicker& s) { ClickCentre(s.buttonCancel.window); }},
        {"Escape in the list", [](const SeenPicker& s) { PostKey(s.comboBox.window, VK_ESCAPE); }},
        {"close box clicked",
         [](const SeenPicker& s) {
             const auto closeBox = CloseBoxPoint(s.dialog);
             ASSERT_TRUE(closeBox.has_value()) << "no close box";
             ClickAt(*closeBox);
         }},
    };
    TerminalStandin standin({kChart}, kClientSize);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        SeenPicker seen;
        const int result = WithPicker(row.act, seen, [&] { return Capture(SeveralDays(standin, folder).Xml()); });
        ASSERT_TRUE(seen.dialog) << "no date picker appeared";
        EXPECT_TRUE(seen.closedByAction);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(FilesIn(folder).empty()) << Utf8(Listing(FilesIn(folder)));
        EXPECT_EQ(ShowState(standin.ChartFrame(0)), static_cast<UINT>(SW_SHOWNORMAL)) << "the chart was not touched";
    }
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

}  // namespace
}  // namespace zerka::e2e
