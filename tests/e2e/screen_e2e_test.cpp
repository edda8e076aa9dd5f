// Screen copies of a window that paints a known pattern.

#include "core/image/image.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zerka::e2e {
namespace {

// Large enough for a copy of it to take several reads.
constexpr RECT kPopupArea{300, 150, 1300, 250};
constexpr uint32_t kUntouched = 0x12345678;

TEST(Screen, CopiesTheBlockAtItsOriginClippedToThePicture) {
    PaintedPopup popup(kPopupArea);
    struct Case {
        const char* name;
        int targetWidth, targetHeight;
        int dx, dy;  // the block's origin within the pop-up
        int width, height;
        int copiedWidth, copiedHeight;
    };
    const Case cases[] = {
        {"whole window", 1000, 100, 0, 0, 1000, 100, 1000, 100},
        {"offset block", 96, 72, 13, 21, 40, 30, 40, 30},
        {"block larger than the picture", 20, 10, 0, 0, 1000, 100, 20, 10},
        {"block smaller than the picture", 1000, 100, 3, 5, 900, 77, 900, 77},
        {"empty block", 8, 8, 0, 0, 0, 5, 0, 0},
        {"negative block", 8, 8, 0, 0, 5, -5, 0, 0},
    };
    win32::Win32Screen screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image::Image target(c.targetWidth, c.targetHeight, kUntouched);
        screen.Copy(target, {kPopupArea.left + c.dx, kPopupArea.top + c.dy}, c.width, c.height);
        int wrong = 0;
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x) {
                const bool copied = x < c.copiedWidth && y < c.copiedHeight;
                const uint32_t expected = copied ? image::kOpaque | PatternColour(x + c.dx, y + c.dy) : kUntouched;
                if (target.At(x, y) != expected && wrong++ < 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << target.At(x, y)
                                  << ", expected " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Screen, SeesAWindowLyingOverTheOther) {
    PaintedPopup below(kPopupArea);
    PaintedPopup above(RECT{kPopupArea.left + 40, kPopupArea.top + 32, kPopupArea.left + 56, kPopupArea.top + 48});
    image::Image target(96, 72);
    win32::Win32Screen().Copy(target, {kPopupArea.left, kPopupArea.top}, 96, 72);
    EXPECT_EQ(target.At(40, 32), image::kOpaque | PatternColour(0, 0));
    EXPECT_EQ(target.At(55, 47), image::kOpaque | PatternColour(15, 15));
    EXPECT_EQ(target.At(39, 31), image::kOpaque | PatternColour(39, 31));
}

// The capture's own steps on a maximised chart of the MDI stand-in.
TEST(Screen, CopiesTheDrawingAreaOfAMaximisedChart) {
    MdiTerminal terminal;
    win32::Win32Windows windows;
    const int64_t area = HandleOf(terminal.DrawingArea());
    windows.Show(HandleOf(terminal.ChartFrame()), SW_MAXIMIZE);
    windows.Update(HandleOf(terminal.ChartFrame()));
    SetWindowPos(terminal.Frame(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Settle();
    const platform::Rect client = windows.ClientRect(area);
    const platform::Point origin = windows.ClientToScreen(area, {0, 0});
    ASSERT_GT(client.right, 400);  // larger than the chart's normal size
    ASSERT_GT(client.bottom, 300);
    image::Image picture(client.right, client.bottom);
    win32::Win32Screen().Copy(picture, origin, client.right, client.bottom);
    int wrong = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) wrong += picture.At(x, y) != (image::kOpaque | PatternColour(x, y));
    }
    EXPECT_EQ(wrong, 0) << "of " << picture.PixelCount();
}

// A terminal window partly off the screen gives a block that reaches past its edge.
TEST(Screen, BlockReachingPastTheScreenEdgeIsCopiedOpaque) {
    win32::Win32Screen screen;
    for (const platform::Point& origin : {platform::Point{-10, -10}, platform::Point{1590, 990}}) {
        image::Image target(20, 20, kUntouched);
        screen.Copy(target, origin, 20, 20);
        for (size_t i = 0; i < target.PixelCount(); ++i) {
            ASSERT_EQ(target.Data()[i] >> 24, 0xFFu) << origin.x << ", " << origin.y << " pixel " << i;
        }
    }
}

TEST(Clock, ReadsTheLocalTime) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    const DateTime read = win32::Win32Clock().LocalNow();
    EXPECT_EQ(read.year, local.tm_year + 1900);
    EXPECT_EQ(read.month, local.tm_mon + 1);
    EXPECT_EQ(read.day, local.tm_mday);
    const int seconds = (read.hour * 60 + read.minute) * 60 + read.second;
    const int expected = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    EXPECT_NEAR(seconds, expected, 2);
}

}  // namespace
}  // namespace zerka::e2e
