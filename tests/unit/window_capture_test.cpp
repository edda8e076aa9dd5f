#include "capture/window_capture.h"
#include "core/error.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

constexpr platform::WindowHandle kRoot = 1;
constexpr platform::WindowHandle kFrame = 20;
constexpr platform::WindowHandle kArea = 21;

// A 300 x 200 chart at (50, 60) that grows to 800 x 500 at (8, 30) when
// its frame is maximised.
void AddGrowingChart(RecordingPlatform& platform, uint32_t frameShowState) {
    platform.AddChart(kRoot, kFrame, kArea, 300, 200, {50, 60}, frameShowState);
    platform.windows.windows[kArea].maximizedClient = platform::Rect{0, 0, 800, 500};
    platform.windows.windows[kArea].maximizedOrigin = platform::Point{8, 30};
}

const Calls kKeystrokes = {
    "Windows.SendKeyMessage(21, 256, 37, 21692417)",    "Pump.ProcessPending()",
    "Windows.SendKeyMessage(21, 257, 37, 3242917889)", "Pump.ProcessPending()",
    "Windows.SendKeyMessage(21, 256, 39, 21823489)",    "Pump.ProcessPending()",
    "Windows.SendKeyMessage(21, 257, 39, 3243048961)", "Pump.ProcessPending()",
};

WindowCaptureOptions Maximised(uint32_t waitMs, bool forceRedraw) {
    WindowCaptureOptions options;
    options.maximize = true;
    options.forceRedraw = forceRedraw;
    options.waitAfterMaximizeMs = waitMs;
    return options;
}

WindowCaptureOptions NotMaximisedYetAsked(uint32_t waitMs, bool forceRedraw) {
    WindowCaptureOptions options = Maximised(waitMs, forceRedraw);
    options.maximize = false;
    return options;
}

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(WindowCapture, MaximisesRedrawsWaitsCopiesAndRestoresInThatOrder) {
    RecordingPlatform platform;
    AddGrowingChart(platform, 1);
    platform.windows.windows[kArea].enabled = false;

    const image::Image picture = CaptureWindowImage(platform.Services(), kArea, Maximised(500, true));

    const Calls expected = Join({
        {"Windows.Parent(21)", "Windows.ShowState(20)", "Windows.Show(20, 3)", "Windows.Update(20)",
         "Pump.ProcessPending()", "Windows.IsEnabled(21)", "Windows.Enable(21, 1)", "Pump.ProcessPending()"},
        kKeystrokes,
        {"Windows.Enable(21, 0)", "Windows.Redraw(20, 385)", "Pump.ProcessPending()", "Pump.WaitDispatching(500)",
         "Windows.ClientRect(21)", "Windows.ClientToScreen(21, 0, 0)", "Screen.Copy(8, 30, 800, 500)",
         "Windows.Show(20, 1)", "Windows.Update(20)"},
    });
    EXPECT_EQ(platform.log.calls, expected);
    ASSERT_EQ(picture.Width(), 800);
    ASSERT_EQ(picture.Height(), 500);
    EXPECT_EQ(picture.At(0, 0), ScreenPixel(8, 30));
    EXPECT_EQ(picture.At(799, 499), ScreenPixel(807, 529));
    EXPECT_FALSE(platform.windows.windows[kArea].enabled);
}

TEST(WindowCapture, GivesThePreviousShowStateBack) {
    struct Case {
        uint32_t before;
        Calls closing;  // what follows the copy
    };
    const Case cases[] = {
        {1, {"Windows.Show(20, 1)", "Windows.Update(20)"}},
        {2, {"Windows.Show(20, 2)", "Windows.Update(20)"}},
        {3, {}},  // maximised before: stays maximised
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        AddGrowingChart(platform, c.before);
        CaptureWindowImage(platform.Services(), kArea, Maximised(0, false));
        const Calls expected = Join({{"Windows.Parent(21)", "Windows.ShowState(20)", "Windows.Show(20, 3)",
                                      "Windows.Update(20)", "Pump.ProcessPending()", "Windows.ClientRect(21)",
                                      "Windows.ClientToScreen(21, 0, 0)", "Screen.Copy(8, 30, 800, 500)"},
                                     c.closing});
        EXPECT_EQ(platform.log.calls, expected) << "show state " << c.before;
        EXPECT_EQ(platform.windows.windows[kFrame].showState, c.before == 3 ? 3u : c.before);
    }
}

TEST(WindowCapture, WithoutMaximisingTouchesNoWindowState) {
    // Redraw and wait are asked for, but only count with maximising.
    RecordingPlatform platform;
    AddGrowingChart(platform, 2);
    const image::Image picture = CaptureWindowImage(platform.Services(), kArea, NotMaximisedYetAsked(700, true));
    EXPECT_EQ(platform.log.calls, (Calls{"Windows.Parent(21)", "Windows.ClientRect(21)",
                                         "Windows.ClientToScreen(21, 0, 0)", "Screen.Copy(50, 60, 300, 200)"}));
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.At(299, 199), ScreenPixel(349, 259));
}

TEST(WindowCapture, RestoresTheFrameWhenTheWaitOrTheCopyFails) {
    {
        RecordingPlatform platform;
        AddGrowingChart(platform, 2);
        EXPECT_THROW(CaptureWindowImage(platform.Services(), kArea, Maximised(2147483648u, false)), ArgumentError);
        EXPECT_EQ(platform.log.Matching({"Pump.Wait", "Windows.Show(", "Screen"}),
                  (Calls{"Windows.Show(20, 3)", "Pump.WaitDispatching(2147483648)", "Windows.Show(20, 2)"}));
        EXPECT_EQ(platform.log.calls.back(), "Windows.Update(20)");
    }
    for (const Failure failure : {Failure::Error, Failure::OutOfMemory}) {
        RecordingPlatform platform;
        AddGrowingChart(platform, 1);
        platform.log.FailAt("Screen.Copy", 1, 1, failure);
        if (failure == Failure::Error) {
            EXPECT_THROW(CaptureWindowImage(platform.Services(), kArea, Maximised(0, false)), Error);
        } else {
            EXPECT_THROW(CaptureWindowImage(platform.Services(), kArea, Maximised(0, false)), std::bad_alloc);
        }
        EXPECT_EQ(platform.windows.windows[kFrame].showState, 1u);
        EXPECT_EQ(platform.log.calls.back(), "Windows.Update(20)");
    }
}

TEST(WindowCapture, GivesTheEnabledStateBackWhenAKeystrokeStepFails) {
    RecordingPlatform platform;
    AddGrowingChart(platform, 1);
    platform.windows.windows[kArea].enabled = false;
    int pending = 0;
    platform.pump.onPending = [&] {
        if (++pending == 3) throw Error("a window procedure failed");
    };
    EXPECT_THROW(CaptureWindowImage(platform.Services(), kArea, Maximised(0, true)), Error);
    EXPECT_FALSE(platform.windows.windows[kArea].enabled);
    EXPECT_EQ(platform.windows.windows[kFrame].showState, 1u);
}

TEST(WindowCapture, AHandleThatNamesNoWindowGivesOneBlankPixel) {
    RecordingPlatform platform;
    const image::Image picture = CaptureWindowImage(platform.Services(), 0, Maximised(0, false));
    ASSERT_EQ(picture.Width(), 1);
    ASSERT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.At(0, 0), 0u);
    // The placement read leaves state 0, so the closing show is made on no window.
    EXPECT_EQ(platform.log.Matching({"Windows.Show(", "Screen"}),
              (Calls{"Windows.Show(0, 3)", "Screen.Copy(0, 0, 0, 0)", "Windows.Show(0, 0)"}));
}

TEST(WindowCapture, EmptyClientAreasGiveOnePixelInThatDirection) {
    struct Case {
        int32_t width, height;
        int32_t pictureWidth, pictureHeight;
    };
    for (const Case& c : {Case{0, 40, 1, 40}, Case{40, 0, 40, 1}, Case{-5, -5, 1, 1}}) {
        RecordingPlatform platform;
        platform.AddChart(kRoot, kFrame, kArea, c.width, c.height, {100, 100});
        const image::Image picture = CaptureWindowImage(platform.Services(), kArea, WindowCaptureOptions{});
        EXPECT_EQ(picture.Width(), c.pictureWidth) << c.width << "x" << c.height;
        EXPECT_EQ(picture.Height(), c.pictureHeight) << c.width << "x" << c.height;
        EXPECT_EQ(picture.At(0, 0), 0u) << "nothing copied from an empty block";
    }
}

TEST(WindowCapture, AChartDestroyedDuringTheWaitGivesOnePixel) {
    RecordingPlatform platform;
    AddGrowingChart(platform, 1);
    platform.pump.onWait = [&] { platform.windows.windows.clear(); };
    const image::Image picture = CaptureWindowImage(platform.Services(), kArea, Maximised(100, false));
    EXPECT_EQ(picture.Width(), 1);
    EXPECT_EQ(picture.Height(), 1);
    EXPECT_EQ(platform.log.Matching({"Windows.Show("}), (Calls{"Windows.Show(20, 3)", "Windows.Show(20, 1)"}));
}
