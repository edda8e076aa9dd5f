#pragma once
// Starts clipboard_holder.exe, which keeps the clipboard open until the
// object goes away, so a test sees how a change fares against another owner.

#include "zerka_dll.h"

#include <windows.h>

#include <string>

namespace zerka::e2e {

// Another process that keeps the clipboard open while it lives.
class ClipboardHolder {
public:
    ClipboardHolder() {
        held_ = CreateEventW(nullptr, TRUE, FALSE, L"ZerkaTestClipboardHeld");
        release_ = CreateEventW(nullptr, TRUE, FALSE, L"ZerkaTestClipboardRelease");
        std::wstring commandLine =
            L"\"" + ProgramFolder() + L"clipboard_holder.exe\" ZerkaTestClipboardHeld ZerkaTestClipboardRelease";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_);
        holding_ = started_ && WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0;
    }
    ~ClipboardHolder() {
        SetEvent(release_);
        if (started_) {
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        CloseHandle(held_);
        CloseHandle(release_);
    }
    bool Holding() const { return holding_; }

private:
    HANDLE held_ = nullptr;
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool holding_ = false;
};

}  // namespace zerka::e2e
