#pragma once
// Watches for message boxes of this process on another thread, records what
// they show and closes them with their first button, as a user would.

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zerka::e2e {

struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
    std::vector<std::wstring> buttons;
    bool hasIcon = false;
    // The system icon it shows: "warning", "error", "information",
    // "question", "other" for an icon of its own, "" for none.
    std::wstring icon;
    HWND owner = nullptr;
};

// The name of the system icon `shown` is. The system's icons are shared, so
// a box shows the very handle LoadIconW gives.
inline std::wstring SystemIconName(HICON shown) {
    if (!shown) return L"";
    const struct {
        LPCWSTR id;
        const wchar_t* name;
    } icons[] = {{IDI_WARNING, L"warning"}, {IDI_ERROR, L"error"}, {IDI_INFORMATION, L"information"},
                 {IDI_QUESTION, L"question"}};
    for (const auto& icon : icons) {
        if (LoadIconW(nullptr, icon.id) == shown) return icon.name;
    }
    return L"other";
}

class MessageBoxWatcher {
public:
    MessageBoxWatcher() : thread_([this] { Run(); }) {}
    ~MessageBoxWatcher() {
        stop_ = true;
        thread_.join();
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<SeenMessageBox> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    static std::wstring TextOf(HWND window) {
        wchar_t text[4096] = L"";
        GetWindowTextW(window, text, 4096);
        return text;
    }

    static BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[64] = L"";
        GetClassNameW(window, className, 64);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    static BOOL CALLBACK ReadChild(HWND child, LPARAM seenBox) {
        auto& box = *reinterpret_cast<SeenMessageBox*>(seenBox);
        if (!IsWindowVisible(child)) return TRUE;
        wchar_t className[64] = L"";
        GetClassNameW(child, className, 64);
        const std::wstring kind(className);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            box.buttons.push_back(TextOf(child));
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            // NOTE: Wine keeps an empty icon control visible in boxes without an icon.
            const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            box.hasIcon = icon != nullptr;
            box.icon = SystemIconName(icon);
        }
        return TRUE;
    }

    void Run() {
        while (!stop_) {
            HWND dialog = nullptr;
            EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                SeenMessageBox box;
                box.caption = TextOf(dialog);
                box.owner = GetWindow(dialog, GW_OWNER);
                box.text = TextOf(GetDlgItem(dialog, 0xFFFF));
                EnumChildWindows(dialog, ReadChild, reinterpret_cast<LPARAM>(&box));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    seen_.push_back(box);
                }
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                // Wait until it is gone so it is not counted twice.
                for (int i = 0; i < 200 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) Sleep(10);
            }
            Sleep(20);
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenMessageBox> seen_;
    std::thread thread_;
};

}  // namespace zerka::e2e
