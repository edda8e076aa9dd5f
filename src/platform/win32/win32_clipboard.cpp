#include "platform/win32/win32_clipboard.h"

#include "platform/win32/win32_text.h"

#include <cstring>
#include <memory>

namespace zerka::win32 {

namespace {

struct GlobalFreer {
    void operator()(void* memory) const { GlobalFree(memory); }
};
using GlobalMemory = std::unique_ptr<void, GlobalFreer>;

// Holds the clipboard open for the lifetime of the object.
class OpenedClipboard {
public:
    OpenedClipboard() {
        // NOTE: Another program may hold the clipboard for a moment (a
        // clipboard viewer reading our last change); retry a few times.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts && !opened_; ++attempt) {
            if (attempt > 0) Sleep(20);
            opened_ = OpenClipboard(nullptr) != FALSE;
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
    void* target = GlobalLock(memory.get());
    if (!target) return false;
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory.get());

    OpenedClipboard clipboard;
    if (!clipboard || !EmptyClipboard()) return false;
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    // The system owns the memory from here on.
    memory.release();
    return true;
}

}  // namespace zerka::win32
