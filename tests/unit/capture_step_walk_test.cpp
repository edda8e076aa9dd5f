// Both capture commands walked step by step: a good run's calls are recorded,
// then each call that may raise fails in turn, and after every failure the
// command must have put everything back and said so exactly once.

#include "capture/capture_charts.h"
#include "capture/capture_terminal.h"
#include "capture_test_support.h"
#include "core/text/utf.h"
#include "cultures.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace zerka;
using namespace zerka::testing;

namespace {

constexpr platform::WindowHandle kTerminal = 1;
constexpr platform::Point kPointer{640, 480};

const std::u16string kCaptureFailure = u"Failed to capture the charts.\r\nチャートをキャプチャできませんでした。\r\n";
const std::u16string kChartSaveFailure =
    u"Failed to save the capture to the file.\r\nチャートをファイルに保存できませんでした。\r\n";
const std::u16string kTerminalSaveFailure =
    u"Failed to save the capture to the file.\r\n\r\nチャートをファイルに保存できませんでした。\r\n";
const std::u16string kOpenFailure =
    u"Failed to open the image or text file with the application.\r\n"
    u"画像ファイル、またはテキストファイルを開けませんでした。\r\n";

// The steps whose contracts say they may raise. The others (windows, the
// pointer, pending messages, the clock, the boxes) never do.
const std::set<std::string> kRaisingSteps = {"Pump.WaitDispatching", "Screen.Copy",       "Files.CreateFolders",
                                             "Files.WriteNewFile",   "Clipboard.Replace", "Shell.OpenDocument",
                                             "Shell.StartProgram",   "Text.Measure",      "Text.Draw"};
// The command tries this step again, so it fails from the chosen call on:
// one failure alone would be outlasted.
const std::string kRetriedStep = "Clipboard.Replace";

std::string StepName(const std::string& call) { return call.substr(0, call.find('(')); }

struct Step {
    std::string name;
    int occurrence;
    bool inCapturePhase;  // before the pointer comes back
};

// The raising steps of a good run, in order.
std::vector<Step> StepsOf(const std::vector<std::string>& calls) {
    const std::string pointerBack =
        "Cursor.MoveTo(" + std::to_string(kPointer.x) + ", " + std::to_string(kPointer.y) + ")";
    std::vector<Step> steps;
    std::map<std::string, int> occurrences;
    bool pointerIsBack = false;
    for (const std::string& call : calls) {
        const std::string name = StepName(call);
        const int occurrence = ++occurrences[name];
        if (call == pointerBack) pointerIsBack = true;
        if (kRaisingSteps.count(name)) steps.push_back(Step{name, occurrence, !pointerIsBack});
    }
    return steps;
}

// Every window's show state and enabled state.
std::map<platform::WindowHandle, std::pair<uint32_t, bool>> WindowStates(const RecordingPlatform& platform) {
    std::map<platform::WindowHandle, std::pair<uint32_t, bool>> states;
    for (const auto& [handle, window] : platform.windows.windows) states[handle] = {window.showState, window.enabled};
    return states;
}

struct Scenario {
    const char* name;
    // Windows and folders as the run finds them.
    std::function<void(RecordingPlatform&)> arrange;
    std::function<bool(RecordingPlatform&)> run;
};

void WalkEveryStep(const Scenario& scenario, const std::u16string& saveFailure) {
    SCOPED_TRACE(scenario.name);
    RecordingPlatform good;
    scenario.arrange(good);
    ASSERT_TRUE(scenario.run(good));
    for (const ShownBox& box : good.boxes.shown) ASSERT_NE(box.icon, platform::MessageIcon::Warning) << U8(box.text);
    const std::vector<Step> steps = StepsOf(good.log.calls);
    ASSERT_FALSE(steps.empty());
    const std::set<std::u16string> goodFiles(good.files.written.begin(), good.files.written.end());

    for (const Step& step : steps) {
        for (const Failure failure : {Failure::Error, Failure::OutOfMemory}) {
            SCOPED_TRACE(step.name + " #" + std::to_string(step.occurrence) +
                         (failure == Failure::OutOfMemory ? ", out of memory" : ""));
            RecordingPlatform platform;
            scenario.arrange(platform);
            const auto statesBefore = WindowStates(platform);
            platform.log.FailAt(step.name, step.occurrence, step.name == kRetriedStep ? INT_MAX : 1, failure);
            const bool succeeded = scenario.run(platform);

            // A failed open leaves the capture standing; any other failure ends the command.
            const bool opening = StepName(step.name).rfind("Shell.", 0) == 0;
            EXPECT_EQ(succeeded, opening);
            EXPECT_EQ(platform.cursor.position, kPointer) << "the pointer is back";
            EXPECT_EQ(WindowStates(platform), statesBefore) << "every window's show and enabled state is back";
            ASSERT_EQ(platform.boxes.shown.size(), 1u) << "exactly one box";
            const ShownBox& box = platform.boxes.shown[0];
            const std::u16string& expectedText = opening               ? kOpenFailure
                                                 : step.inCapturePhase ? kCaptureFailure
                                                                       : saveFailure;
            EXPECT_EQ(box.text.rfind(expectedText, 0), 0u) << U8(box.text);
            EXPECT_EQ(box.owner, kTerminal);
            EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
            EXPECT_EQ(box.caption, u"Zerka");
            if (step.inCapturePhase) {
                EXPECT_TRUE(platform.files.written.empty()) << "no file after a capture-phase failure";
                EXPECT_TRUE(platform.clipboard.entries.empty()) << "nothing on the clipboard";
            }
            for (const std::u16string& written : platform.files.written) {
                EXPECT_TRUE(goodFiles.count(written)) << "a file the good run does not write: " << U8(written);
            }
        }
    }
}

// Three charts of the terminal 1: frames 10, 20 and 30 in the normal,
// minimised and maximised states, holding drawing areas 11, 21 and 31;
// area 21 is disabled.
void ArrangeCharts(RecordingPlatform& platform) {
    platform.regional.culture = EnUs();
    platform.AddChart(kTerminal, 10, 11, 320, 200, {0, 40});
    platform.AddChart(kTerminal, 20, 21, 300, 180, {400, 40}, 2);
    platform.AddChart(kTerminal, 30, 31, 280, 160, {0, 300}, 3);
    platform.windows.windows[21].enabled = false;
}

std::function<bool(RecordingPlatform&)> ChartsRun(const std::string& attributes) {
    return [attributes](RecordingPlatform& platform) {
        const std::string document =
            "<ChartCaptureSetting WaitAfterChartSizeChanged='300' ForceRedrawAfterChartSizeChanged='true' "
            "PrintDescription='true' CursorTime='2024.03.05 13:45:00' " +
            attributes +
            ">"
            "<Target Symbol='EURUSD' TimeframeText='H1' Window='11'>"
            "<Texts><T Time='2024.03.05 10:00:00' Content='Breakout'/></Texts></Target>"
            "<Target Symbol='USDJPY' TimeframeText='M15' Window='21'/>"
            "<Target Symbol='GBPUSD' TimeframeText='D1' Window='31'/>"
            "</ChartCaptureSetting>";
        return capture::CaptureCharts(platform.Services(), Configured(true), text::Utf8ToUtf16(document));
    };
}

// The terminal 1 whose client area 2 holds the chart 3.
void ArrangeTerminal(RecordingPlatform& platform) {
    platform.regional.culture = EnUs();
    platform.windows.windows[2] = FakeWindow{kTerminal, kTerminal, 1, true, {0, 0, 800, 600}, {100, 50}, {}, {}};
    platform.windows.windows[3] = FakeWindow{2, kTerminal, 1, true, {0, 0, 500, 400}, {140, 80}, {}, {}};
}

std::function<bool(RecordingPlatform&)> TerminalRun(const std::string& attributes) {
    return [attributes](RecordingPlatform& platform) {
        const std::string document =
            "<MetatraderCaptureSetting Window='2' ChartDescriptionWindow='3' Symbol='EURUSD' "
            "PrintDescription='true' CursorTime='2024.03.05 13:45:00' " +
            attributes +
            "><Texts><T Time='2024.03.05 10:00:00' Content='Breakout'/></Texts></MetatraderCaptureSetting>";
        return capture::CaptureTerminal(platform.Services(), Configured(true), text::Utf8ToUtf16(document));
    };
}

}  // namespace

TEST(CaptureChartsSteps, EveryFailingStepPutsEverythingBackAndShowsOneBox) {
    const Scenario scenarios[] = {
        {"one file per chart, each opened", ArrangeCharts,
         ChartsRun("SaveFolder='C:\\Shots' OpenImageAfterCapture='true'")},
        {"a grid in one file, opened with a program", ArrangeCharts,
         ChartsRun("SaveFolder='C:\\Shots' SaveMode='2' OpenImageAfterCapture='true' ImageAppPath='C:\\viewer.exe'")},
        {"each chart on the clipboard, one after the other", ArrangeCharts, ChartsRun("SaveFolder='{ClipboardH}'")},
        {"the charts stacked on the clipboard", ArrangeCharts,
         ChartsRun("SaveFolder='{Clipboard}' SaveMode='1' ShowImageCopiedToClipboardMessage='false'")},
    };
    for (const Scenario& scenario : scenarios) WalkEveryStep(scenario, kChartSaveFailure);
}

TEST(CaptureTerminalSteps, EveryFailingStepPutsEverythingBackAndShowsOneBox) {
    const Scenario scenarios[] = {
        {"picture and report saved and opened", ArrangeTerminal,
         TerminalRun("SaveFolder='C:\\Shots' OpenImageAfterCapture='true'")},
        {"picture and report on the clipboard", ArrangeTerminal, TerminalRun("SaveFolder='{Clipboard}'")},
    };
    for (const Scenario& scenario : scenarios) WalkEveryStep(scenario, kTerminalSaveFailure);
}
