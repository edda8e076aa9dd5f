#include "platform/win32/win32_clipboard.h"

#include "core/error.h"
#include "core/image/image.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace zerka::win32 {

namespace {

// A hidden message-only window to own the clipboard while it is changed.
// NOTE: Opening the clipboard without a window lets EmptyClipboard leave it
// without an owner, and under Wine two such openers do not exclude each other.
Window OwnerWindow() {
    return Window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

// How often and how far apart a change tries to open the clipboard.
struct OpenAttempts {
    int count;
    DWORD pause;
};

// Holds the clipboard open for the lifetime of the object.
class OpenedClipboard {
public:
    OpenedClipboard(HWND owner, OpenAttempts attempts) {
        for (int attempt = 0; attempt < attempts.count && !opened_; ++attempt) {
            if (attempt > 0) Sleep(attempts.pause);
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

GlobalMemory Allocate(size_t bytes, const std::string& step) {
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) ThrowLastError(step);
    return memory;
}

GlobalMemory CopyToGlobal(const void* data, size_t bytes, const std::string& step) {
    GlobalMemory memory = Allocate(bytes, step);
    GlobalLockView view(memory.Get());
    if (!view) ThrowLastError(step);
    std::memcpy(view.Data(), data, bytes);
    return memory;
}

GlobalMemory UnicodeText(const std::u16string& text) {
    return CopyToGlobal(text.c_str(), (text.size() + 1) * sizeof(char16_t), "Preparing the text for the clipboard");
}

// A packed 32-bit device-independent bitmap, rows bottom-up as most readers
// expect; the fourth byte keeps the picture's alpha.
GlobalMemory PackedBitmap(const image::Image& picture) {
    const std::string step = "Preparing the picture for the clipboard";
    if (picture.Empty()) throw ArgumentError("An empty picture cannot be put on the clipboard.");
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * sizeof(uint32_t);
    GlobalMemory memory = Allocate(sizeof(BITMAPINFOHEADER) + rowBytes * static_cast<size_t>(picture.Height()), step);
    GlobalLockView view(memory.Get());
    if (!view) ThrowLastError(step);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = picture.Width();
    header.biHeight = picture.Height();
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::memcpy(view.Data(), &header, sizeof(header));
    auto* rows = static_cast<uint8_t*>(view.Data()) + sizeof(header);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        std::memcpy(rows + static_cast<size_t>(picture.Height() - 1 - y) * rowBytes, picture.Row(y), rowBytes);
    }
    return memory;
}

// Empties the clipboard and puts the formats on it. The data stays on the
// clipboard after its owner window is destroyed.
void PutOnClipboard(std::vector<std::pair<UINT, GlobalMemory>>& formats, OpenAttempts attempts) {
    const Window owner = OwnerWindow();
    if (!owner) ThrowLastError("Creating the clipboard's owner window");
    OpenedClipboard clipboard(owner.Get(), attempts);
    if (!clipboard) ThrowLastError("Opening the clipboard");
    if (!EmptyClipboard()) ThrowLastError("Emptying the clipboard");
    for (auto& [format, memory] : formats) {
        if (!SetClipboardData(format, memory.Get())) ThrowLastError("Putting the entry on the clipboard");
        // The system owns the memory from here on.
        memory.Release();
    }
}

}  // namespace

bool Win32Clipboard::SetText(const std::u16string& text) {
    // NOTE: Another program may hold the clipboard for a moment (a clipboard
    // viewer reading our last change); a budget of about 0.4 s outlasts such
    // a hold and still answers soon when the clipboard stays held.
    constexpr OpenAttempts kAttempts{20, 20};
    try {
        std::vector<std::pair<UINT, GlobalMemory>> formats;
        formats.emplace_back(CF_UNICODETEXT, UnicodeText(text));
        PutOnClipboard(formats, kAttempts);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Win32Clipboard::Replace(const platform::ClipboardEntry& entry) {
    // Everything is made ready first, so the clipboard is held only briefly.
    // The PNG comes first: readers that take the first format they know then
    // get the picture with its transparent parts.
    std::vector<std::pair<UINT, GlobalMemory>> formats;
    if (entry.png && !entry.png->empty()) {
        const UINT png = RegisterClipboardFormatW(L"PNG");
        if (png == 0) ThrowLastError("Registering the clipboard format PNG");
        formats.emplace_back(
            png, CopyToGlobal(entry.png->data(), entry.png->size(), "Preparing the PNG picture for the clipboard"));
    }
    // The system makes CF_BITMAP and CF_DIBV5 out of CF_DIB on request.
    if (entry.picture) formats.emplace_back(CF_DIB, PackedBitmap(*entry.picture));
    if (entry.text) formats.emplace_back(CF_UNICODETEXT, UnicodeText(*entry.text));
    PutOnClipboard(formats, {1, 0});
}

}  // namespace zerka::win32
