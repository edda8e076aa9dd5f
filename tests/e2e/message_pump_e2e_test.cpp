// The thread's messages while a capture waits: what is dispatched, when, and
// that a request to quit is not swallowed.

#include "core/error.h"
#include "platform/win32/win32_message_pump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

namespace zerka::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A message-only window that counts WM_APP and notes when the last one came.
class CountingWindow {
public:
    CountingWindow() {
        static const ATOM atom = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"ZerkaTestCounting";
            return RegisterClassW(&windowClass);
        }();
        window_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), L"", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CountingWindow() { DestroyWindow(window_); }
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;

    HWND Handle() const { return window_; }
    int count = 0;
    Clock::time_point last;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP) {
            auto* self = reinterpret_cast<CountingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            ++self->count;
            self->last = Clock::now();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
};

// The exit code of a WM_QUIT waiting in the queue, removing it; -1 for none.
int TakeQuit() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return -1;
    return static_cast<int>(message.wParam);
}

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(MessagePump, ProcessPendingDispatchesWhatWaitsAndReturns) {
    CountingWindow window;
    for (int i = 0; i < 3; ++i) PostMessageW(window.Handle(), WM_APP, 0, 0);
    win32::Win32MessagePump pump;
    const Clock::time_point start = Clock::now();
    pump.ProcessPending();
    EXPECT_EQ(window.count, 3);
    EXPECT_LT(MillisecondsSince(start), 100);
}

TEST(MessagePump, WaitDispatchesThroughoutItsTime) {
    CountingWindow window;
    win32::Win32MessagePump pump;
    const Clock::time_point start = Clock::now();
    // Posted from another thread while the wait is on, as a repaint would come.
    std::thread poster([&window] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PostMessageW(window.Handle(), WM_APP, 0, 0);
    });
    pump.WaitDispatching(400);
    const Clock::time_point end = Clock::now();
    poster.join();
    EXPECT_GE(MillisecondsSince(start), 400);
    EXPECT_LT(MillisecondsSince(start), 1500);
    ASSERT_EQ(window.count, 1);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(window.last - start).count(), 300)
        << "dispatched only at the end of the wait";
    EXPECT_LT(window.last, end);
}

int ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

TEST(MessagePump, WaitDispatchesTimersWithoutAWindow) {
    ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, CountTick);
    ASSERT_NE(timer, 0u);
    win32::Win32MessagePump pump;
    pump.WaitDispatching(300);
    KillTimer(nullptr, timer);
    EXPECT_GE(ticks, 3);
}

TEST(MessagePump, QuitMetWhileDispatchingIsPostedAgain) {
    win32::Win32MessagePump pump;
    struct Case {
        const char* name;
        void (*run)(win32::Win32MessagePump&);
        long long milliseconds;
    };
    const Case cases[] = {
        {"ProcessPending", [](win32::Win32MessagePump& p) { p.ProcessPending(); }, 0},
        {"WaitDispatching", [](win32::Win32MessagePump& p) { p.WaitDispatching(200); }, 200},
        {"WaitDispatchingUntil", [](win32::Win32MessagePump& p) { p.WaitDispatchingUntil(200, [] { return false; }); },
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingWindow window;
        PostMessageW(window.Handle(), WM_APP, 0, 0);
        PostQuitMessage(7);
        PostMessageW(window.Handle(), WM_APP, 0, 0);
        const Clock::time_point start = Clock::now();
        c.run(pump);
        // The quit neither cuts the wait short nor stops the dispatching.
        EXPECT_GE(MillisecondsSince(start), c.milliseconds);
        EXPECT_LT(MillisecondsSince(start), c.milliseconds + 1000);
        EXPECT_EQ(window.count, 2);
        EXPECT_EQ(TakeQuit(), 7);
        EXPECT_EQ(TakeQuit(), -1) << "posted more than once";
    }
}

TEST(MessagePump, RefusesWaitsBeyondTheLongestTimer) {
    win32::Win32MessagePump pump;
    for (uint32_t milliseconds : {2147483648u, 4294967295u}) {
        const Clock::time_point start = Clock::now();
        EXPECT_THROW(pump.WaitDispatching(milliseconds), ArgumentError) << milliseconds;
        EXPECT_LT(MillisecondsSince(start), 100);
    }
    const Clock::time_point start = Clock::now();
    pump.WaitDispatching(0);
    EXPECT_LT(MillisecondsSince(start), 100);
}

TEST(MessagePump, SleepDispatchesNothing) {
    CountingWindow window;
    PostMessageW(window.Handle(), WM_APP, 0, 0);
    win32::Win32MessagePump pump;
    const Clock::time_point start = Clock::now();
    pump.Sleep(100);
    EXPECT_GE(MillisecondsSince(start), 100);
    EXPECT_EQ(window.count, 0);
    pump.ProcessPending();
    EXPECT_EQ(window.count, 1);
}

// Asked at once, then again while messages are dispatched, until it
// answers yes or the time is up; asked once more at the end.
TEST(MessagePump, WaitUntilAsksWhileItDispatches) {
    win32::Win32MessagePump pump;
    {
        CountingWindow window;
        PostMessageW(window.Handle(), WM_APP, 0, 0);
        int asks = 0;
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(pump.WaitDispatchingUntil(5000, [&] { return ++asks == 1 && window.count == 1; }));
        EXPECT_LT(MillisecondsSince(start), 100) << "a yes at the first ask ends the wait";
    }
    {
        ticks = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, CountTick);
        int asks = 0;
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(pump.WaitDispatchingUntil(5000, [&] {
            ++asks;
            return ticks >= 3;
        }));
        KillTimer(nullptr, timer);
        EXPECT_GE(MillisecondsSince(start), 80);
        EXPECT_LT(MillisecondsSince(start), 1000);
        EXPECT_GE(asks, 3) << "asked again between the ticks";
    }
    {
        int asks = 0;
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(pump.WaitDispatchingUntil(250, [&] {
            ++asks;
            return false;
        }));
        EXPECT_GE(MillisecondsSince(start), 250);
        EXPECT_LT(MillisecondsSince(start), 1000);
        EXPECT_GE(asks, 5);
        EXPECT_THROW(pump.WaitDispatchingUntil(2147483648u, [] { return true; }), ArgumentError);
        EXPECT_THROW(pump.WaitDispatchingUntil(100, []() -> bool { throw Error("asked"); }), Error);
    }
}

}  // namespace
}  // namespace zerka::e2e
