// The user32 steps of a capture against real windows: an MDI chart frame
// like the terminal's, and pop-ups at known places on the screen.

#include "platform/win32/win32_cursor.h"
#include "platform/win32/win32_windows.h"
#include "test_windows.h"

#include <gtest/gtest.h>

namespace zerka::e2e {
namespace {

using platform::Point;
using platform::Rect;

TEST(Windows, FindParentAndRootOfADrawingArea) {
    MdiTerminal terminal;
    ASSERT_TRUE(terminal.DrawingArea());
    win32::Win32Windows windows;
    EXPECT_EQ(windows.Parent(HandleOf(terminal.DrawingArea())), HandleOf(terminal.ChartFrame()));
    EXPECT_EQ(windows.Root(HandleOf(terminal.DrawingArea())), HandleOf(terminal.Frame()));
    EXPECT_EQ(windows.Root(HandleOf(terminal.Frame())), HandleOf(terminal.Frame()));
}

// The capture's round trip: read the state, maximise, give the state back.
TEST(Windows, ShowStateComesBackAfterMaximising) {
    MdiTerminal terminal;
    win32::Win32Windows windows;
    const int64_t chart = HandleOf(terminal.ChartFrame());
    EXPECT_EQ(windows.ShowState(chart), 1u);
    for (uint32_t before : {1u, 2u, 3u, 1u}) {
        SCOPED_TRACE(before);
        windows.Show(chart, before);
        windows.Update(chart);
        PumpMessages();
        const uint32_t remembered = windows.ShowState(chart);
        EXPECT_EQ(remembered, before);
        windows.Show(chart, 3);
        windows.Update(chart);
        PumpMessages();
        EXPECT_EQ(windows.ShowState(chart), 3u);
        EXPECT_TRUE(IsZoomed(terminal.ChartFrame()));
        windows.Show(chart, remembered);
        PumpMessages();
        EXPECT_EQ(windows.ShowState(chart), before);
    }
}

TEST(Windows, EnabledStateRoundTrip) {
    MdiTerminal terminal;
    win32::Win32Windows windows;
    const int64_t area = HandleOf(terminal.DrawingArea());
    EXPECT_TRUE(windows.IsEnabled(area));
    windows.Enable(area, false);
    EXPECT_FALSE(windows.IsEnabled(area));
    EXPECT_FALSE(IsWindowEnabled(terminal.DrawingArea()));
    windows.Enable(area, true);
    EXPECT_TRUE(windows.IsEnabled(area));
}

TEST(Windows, KeystrokesArriveSynchronouslyWithTheirExactValues) {
    MdiTerminal terminal;
    win32::Win32Windows windows;
    const int64_t area = HandleOf(terminal.DrawingArea());
    const KeyMessage sent[] = {
        {WM_KEYDOWN, VK_LEFT, 0x014B0001},
        {WM_KEYUP, VK_LEFT, static_cast<int32_t>(0xC14B0001u)},
        {WM_KEYDOWN, VK_RIGHT, 0x014D0001},
        {WM_KEYUP, VK_RIGHT, static_cast<int32_t>(0xC14D0001u)},
    };
    for (const KeyMessage& key : sent) {
        windows.SendKeyMessage(area, key.message, static_cast<uint32_t>(key.wParam), static_cast<uint32_t>(key.lParam));
    }
    // Read before any message is pumped: sending does not queue.
    const std::vector<KeyMessage>& received = terminal.AreaLog().keys;
    ASSERT_EQ(received.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].message, sent[i].message);
        EXPECT_EQ(received[i].wParam, sent[i].wParam);
        EXPECT_EQ(static_cast<uint32_t>(received[i].lParam), static_cast<uint32_t>(sent[i].lParam));
    }
}

TEST(Windows, RedrawOfTheChartFramePaintsItsChildrenAtOnce) {
    MdiTerminal terminal;
    win32::Win32Windows windows;
    const int paintsBefore = terminal.AreaLog().paints;
    windows.Redraw(HandleOf(terminal.ChartFrame()), RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(terminal.AreaLog().paints, paintsBefore + 1);
}

TEST(Windows, ClientRectangleAndItsScreenPosition) {
    PaintedPopup popup(RECT{100, 120, 300, 270});
    win32::Win32Windows windows;
    const int64_t window = HandleOf(popup.Handle());
    EXPECT_EQ(windows.ClientRect(window), (Rect{0, 0, 200, 150}));
    EXPECT_EQ(windows.ClientToScreen(window, Point{0, 0}), (Point{100, 120}));
    EXPECT_EQ(windows.ClientToScreen(window, Point{5, -7}), (Point{105, 113}));
}

TEST(Windows, HandlesThatNameNoWindowReadZeros) {
    HWND destroyed = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(destroyed);
    win32::Win32Windows windows;
    for (int64_t handle : {int64_t{0}, HandleOf(destroyed)}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(windows.Parent(handle), 0);
        EXPECT_EQ(windows.Root(handle), 0);
        EXPECT_EQ(windows.ShowState(handle), 0u);
        EXPECT_FALSE(windows.IsEnabled(handle));
        EXPECT_EQ(windows.ClientRect(handle), Rect{});
        EXPECT_EQ(windows.ClientToScreen(handle, Point{0, 0}), Point{});
        windows.Show(handle, 3);
        windows.Update(handle);
        windows.Enable(handle, true);
        windows.SendKeyMessage(handle, WM_KEYDOWN, VK_LEFT, 0x014B0001);
        windows.Redraw(handle, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

TEST(Cursor, MovesAndReadsBack) {
    win32::Win32Cursor cursor;
    const Point before = cursor.Position();
    for (const Point& target : {Point{0, 0}, Point{321, 123}, Point{1599, 999}}) {
        cursor.MoveTo(target);
        EXPECT_EQ(cursor.Position(), target) << target.x << "," << target.y;
    }
    cursor.MoveTo(before);
}

}  // namespace
}  // namespace zerka::e2e
