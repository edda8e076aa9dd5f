#include "platform/win32/win32_modal.h"

#include "platform/win32/win32_handles.h"

namespace zerka::win32 {

namespace {

// Disables a window for the lifetime of the object and enables it again at
// the end, before the dialog goes, so the activation returns to it.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner) : owner_(owner && IsWindow(owner) && IsWindowEnabled(owner) ? owner : nullptr) {
        if (owner_) EnableWindow(owner_, FALSE);
    }
    ~DisabledOwner() {
        if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    HWND owner_;
};

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// NOTE: GetDpiForWindow exists from Windows 10 1607 on; looked up once so
// the module still loads on older systems.
GetDpiForWindowFunction DpiForWindowFunction() {
    static const GetDpiForWindowFunction function = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<GetDpiForWindowFunction>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    }();
    return function;
}

}  // namespace

bool RunModalLoop(HWND dialog, HWND owner, const std::function<bool()>& finished) {
    DisabledOwner disabled(owner);
    MSG message{};
    while (!finished()) {
        if (!IsWindow(dialog)) return false;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return false;
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

int DpiFor(HWND window) {
    if (window) {
        if (GetDpiForWindowFunction function = DpiForWindowFunction()) {
            if (const UINT dpi = function(window)) return static_cast<int>(dpi);
        }
    }
    WindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

int ScaleToDpi(int length, int dpi) { return MulDiv(length, dpi, 96); }

}  // namespace zerka::win32
