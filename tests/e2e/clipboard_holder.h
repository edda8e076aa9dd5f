#pragma once
// Starts clipboard_holder.exe, which keeps the clipboard open until it is
// released, so a test sees how a change fares against another owner.

#include "zerka_dll.h"

#include <windows.h>

#include <string>
#include <thread>

namespace zerka::e2e {

// Another process that keeps the clipboard open until Release, the end of
// a ReleaseAfter delay, or the end of the object, whichever comes first.
class ClipboardHolder {
public:
    ClipboardHolder() {
        // Names of their own: tests of several programs may hold at once.
        static LONG count = 0;
        const std::wstring suffix =
            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(InterlockedIncrement(&count));
        const std::wstring heldName = L"ZerkaTestClipboardHeld-" + suffix;
        const std::wstring releaseName = L"ZerkaTestClipboardRelease-" + suffix;
        held_ = CreateEventW(nullptr, TRUE, FALSE, heldName.c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
        std::wstring commandLine = L"\"" + ProgramFolder() + L"clipboard_holder.exe\" " + heldName + L" " + releaseName;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_);
        holding_ = started_ && WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0;
    }
    ~ClipboardHolder() {
        Release();
        if (releaser_.joinable()) releaser_.join();
        if (started_) {
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        CloseHandle(held_);
        CloseHandle(release_);
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool Holding() const { return holding_; }
    void Release() { SetEvent(release_); }
    // Releases once the time has passed, or earlier with Release.
    void ReleaseAfter(DWORD milliseconds) {
        releaser_ = std::thread([this, milliseconds] {
            WaitForSingleObject(release_, milliseconds);
            Release();
        });
    }

private:
    HANDLE held_ = nullptr;
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool holding_ = false;
    std::thread releaser_;
};

// Other programs of the suite may hold the clipboard for a moment.
inline bool OpenClipboardSoon() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(20);
    }
    return false;
}

struct ClipboardState {
    bool opened = false;
    std::wstring text;
    bool picture = false;
};

inline ClipboardState ReadClipboardState() {
    ClipboardState state;
    state.opened = OpenClipboardSoon();
    if (!state.opened) return state;
    state.picture = IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            state.text = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return state;
}

inline std::wstring ReadClipboardText() {
    const ClipboardState state = ReadClipboardState();
    return state.opened ? state.text : L"<clipboard not opened>";
}

}  // namespace zerka::e2e
