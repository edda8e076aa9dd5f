#include "platform/win32/win32_message_pump.h"

#include "core/error.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace zerka::win32 {

namespace {

constexpr uint32_t kLongestWait = 2147483647;
// How often a wait for a condition asks again: a picture file is seen within
// a frame of the display after it is complete.
constexpr std::chrono::milliseconds kAskEvery{10};

// Dispatches what waits in the queue; keeps the exit code of a WM_QUIT met there.
void DispatchWaiting(std::optional<int>& quitCode) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitCode = static_cast<int>(message.wParam);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void RefuseOverlongWait(uint32_t milliseconds) {
    if (milliseconds > kLongestWait) {
        throw ArgumentError("A wait of " + std::to_string(milliseconds) + " ms is longer than the longest of " +
                            std::to_string(kLongestWait) + " ms.");
    }
}

}  // namespace

void Win32MessagePump::ProcessPending() {
    std::optional<int> quitCode;
    DispatchWaiting(quitCode);
    if (quitCode) PostQuitMessage(*quitCode);
}

void Win32MessagePump::WaitDispatching(uint32_t milliseconds) {
    WaitDispatchingUntil(milliseconds, [] { return false; });
}

bool Win32MessagePump::WaitDispatchingUntil(uint32_t milliseconds, const std::function<bool()>& done) {
    RefuseOverlongWait(milliseconds);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::optional<int> quitCode;
    // Posted again however the wait ends, also when `done` raises.
    struct QuitReposter {
        std::optional<int>& code;
        ~QuitReposter() {
            if (code) PostQuitMessage(*code);
        }
    } reposter{quitCode};
    Clock::time_point nextAsk = Clock::now();
    for (;;) {
        DispatchWaiting(quitCode);
        Clock::time_point now = Clock::now();
        if (now >= nextAsk || now >= deadline) {
            if (done()) return true;
            now = Clock::now();
            nextAsk = now + kAskEvery;
        }
        if (now >= deadline) return false;
        // Rounded up, so the wait never wakes just before its end and spins.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, nextAsk) - now);
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(remaining.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

void Win32MessagePump::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace zerka::win32
