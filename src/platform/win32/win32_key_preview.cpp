#include "platform/win32/win32_key_preview.h"

#include "platform/win32/win32_error.h"

#include <utility>

namespace zerka::win32 {

namespace {

thread_local KeyPreview* tPreview = nullptr;

}  // namespace

LRESULT CALLBACK KeyPreview::Hook(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION && removal == PM_REMOVE && tPreview) {
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (tPreview->preview_(*message)) message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

KeyPreview::KeyPreview(std::function<bool(const MSG&)> preview, const char* step)
    : preview_(std::move(preview)),
      previous_(std::exchange(tPreview, this)),
      hook_(SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId())) {
    if (!hook_) {
        tPreview = previous_;
        ThrowLastError(step);
    }
}

KeyPreview::~KeyPreview() {
    UnhookWindowsHookEx(hook_);
    tPreview = previous_;
}

}  // namespace zerka::win32
