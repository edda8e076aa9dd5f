#pragma once
// Drives the date picker from another thread as a user would: waits for it
// to appear, records what it shows, then acts on it (keys, clicks, messages).

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zerka::e2e {

struct ControlSeen {
    HWND window = nullptr;
    std::wstring className;
    LONG_PTR style = 0;
    std::wstring text;
    RECT bounds{};  // in the dialog's client coordinates
    LOGFONTW font{};
};

struct SeenPicker {
    HWND dialog = nullptr;
    std::wstring caption;
    std::wstring className;
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    HWND owner = nullptr;
    bool ownerEnabled = false;
    RECT client{};
    ControlSeen panel, label1, label2, comboBox, buttonCancel, buttonOk;
    std::vector<std::wstring> entries;
    int selected = -1;
    bool closedByAction = false;  // false: the action did not close it
};

inline std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

inline std::wstring ClassName(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

// Posted keystrokes reach the picker's own loop like typed ones.
inline void PostKey(HWND target, UINT key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// A keystroke through the system's input queue, to the focused window.
inline void TypeKey(WORD key) {
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

inline void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

inline void ClickCentre(HWND control) {
    RECT bounds{};
    GetWindowRect(control, &bounds);
    ClickAt(POINT{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
}

// The close box, found where the window's own hit test says it is.
inline std::optional<POINT> CloseBoxPoint(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    for (int y = outer.top; y < client.y; ++y) {
        for (int x = outer.right - 1; x > outer.left; --x) {
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return POINT{x - 3, y + 3};
        }
    }
    return std::nullopt;
}

inline ControlSeen ReadControl(HWND dialog, HWND control) {
    ControlSeen seen;
    seen.window = control;
    seen.className = ClassName(control);
    seen.style = GetWindowLongPtrW(control, GWL_STYLE);
    seen.text = WindowText(control);
    GetWindowRect(control, &seen.bounds);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.bounds), 2);
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0))) {
        GetObjectW(font, sizeof(seen.font), &seen.font);
    }
    return seen;
}

inline void Read(HWND dialog, SeenPicker& seen) {
    seen.dialog = dialog;
    seen.caption = WindowText(dialog);
    seen.className = ClassName(dialog);
    seen.style = GetWindowLongPtrW(dialog, GWL_STYLE);
    seen.exStyle = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
    GetClientRect(dialog, &seen.client);
    HWND panel = GetWindow(dialog, GW_CHILD);
    seen.panel = ReadControl(dialog, panel);
    std::vector<HWND> controls;
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
    }
    ControlSeen* slots[] = {&seen.label1, &seen.label2, &seen.comboBox, &seen.buttonCancel, &seen.buttonOk};
    for (size_t i = 0; i < controls.size() && i < 5; ++i) *slots[i] = ReadControl(dialog, controls[i]);
    HWND comboBox = seen.comboBox.window;
    const LRESULT count = SendMessageW(comboBox, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring entry(static_cast<size_t>(SendMessageW(comboBox, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        SendMessageW(comboBox, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
        entry.resize(wcslen(entry.c_str()));
        seen.entries.push_back(entry);
    }
    seen.selected = static_cast<int>(SendMessageW(comboBox, CB_GETCURSEL, 0, 0));
}

inline BOOL CALLBACK FindPicker(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && WindowText(window) == L"Zerka" &&
        ClassName(window) != L"#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs `show` on the calling thread while a watcher thread waits for the
// picker, records it into `seen` and runs `act` on it. The picker is closed
// with WM_CLOSE if the action leaves it open, so a failing test cannot hang.
template <typename Show>
auto WithPicker(const std::function<void(const SeenPicker&)>& act, SeenPicker& seen, Show&& show) {
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        HWND dialog = nullptr;
        while (!dialog && std::chrono::steady_clock::now() < deadline) {
            EnumWindows(FindPicker, reinterpret_cast<LPARAM>(&dialog));
            if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!dialog) return;
        // Input sent before the window is active and mapped on the display
        // lands elsewhere: wait for both, which a loaded machine can delay.
        while (GetForegroundWindow() != dialog && std::chrono::steady_clock::now() < deadline) Sleep(10);
        Sleep(100);
        Read(dialog, seen);
        act(seen);
        for (int i = 0; i < 300 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) Sleep(10);
        seen.closedByAction = !IsWindow(dialog) || !IsWindowVisible(dialog);
        if (!seen.closedByAction) PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    auto result = show();
    watcher.join();
    return result;
}

}  // namespace zerka::e2e
