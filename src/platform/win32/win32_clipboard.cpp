#include "platform/win32/win32_clipboard.h"

#include "core/error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

#include <cstring>

namespace zerka::win32 {

namespace {

// A hidden message-only window to own the clipboard while it is changed.
// NOTE: Opening the clipboard without a window lets EmptyClipboard leave it
// without an owner, and under Wine two such openers do not exclude each other.
class OwnerWindow {
public:
    OwnerWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~OwnerWindow() {
        if (window_) DestroyWindow(window_);
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_;
};

// Holds the clipboard open for the lifetime of the object.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) {
        // NOTE: Another program may hold the clipboard for a moment (a
        // clipboard viewer reading our last change); retry a few times.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts && !opened_; ++attempt) {
            if (attempt > 0) Sleep(20);
            opened_ = OpenClipboard(owner) != FALSE;
        }
    }
    ~OpenedClipboard() {
        if (opened_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

    explicit operator bool() const { return opened_; }

private:
    bool opened_ = false;
};

}  // namespace

bool Win32Clipboard::SetText(const std::u16string& text) {
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return false;
    void* target = GlobalLock(memory.Get());
    if (!target) return false;
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory.Get());

    // The data stays on the clipboard after its owner window is destroyed.
    OwnerWindow owner;
    if (!owner.Handle()) return false;
    OpenedClipboard clipboard(owner.Handle());
    if (!clipboard || !EmptyClipboard()) return false;
    if (!SetClipboardData(CF_UNICODETEXT, memory.Get())) return false;
    // The system owns the memory from here on.
    memory.Release();
    return true;
}

}  // namespace zerka::win32

namespace zerka::win32 {

void Win32Clipboard::Replace(const platform::ClipboardEntry&) {
    throw NotImplementedError("Copying a picture to the clipboard is not implemented yet.");
}

}  // namespace zerka::win32
