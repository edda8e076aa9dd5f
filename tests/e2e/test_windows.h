#pragma once
// Real windows for the platform tests: an MDI stand-in for the terminal
// (frame > MDI client > chart frame > drawing area) and plain pop-ups at known
// screen positions. Drawing areas and pop-ups paint a known pattern and keep
// the keystrokes and paints they receive.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace zerka::e2e {

// The colour the painted windows show at client pixel (x, y), 0xRRGGBB: one
// colour per 8 x 8 cell, different for every cell of the first 16 x 16, so
// that a shifted or flipped copy shows.
inline uint32_t PatternColour(int x, int y) {
    const uint32_t red = static_cast<uint32_t>((x / 8) % 16) * 16;
    const uint32_t green = static_cast<uint32_t>((y / 8) % 16) * 16;
    return (red << 16) | (green << 8) | 0x80;
}

struct KeyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What a painted window received.
struct WindowLog {
    std::vector<KeyMessage> keys;
    int paints = 0;
};

class PaintedWindows {
public:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* log = reinterpret_cast<WindowLog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case WM_KEYDOWN:
            case WM_KEYUP:
                if (log) log->keys.push_back({message, wParam, lParam});
                return 0;
            case WM_ERASEBKGND: return 1;
            case WM_PAINT: {
                if (log) ++log->paints;
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                RECT client;
                GetClientRect(window, &client);
                for (int y = 0; y < client.bottom; y += 8) {
                    for (int x = 0; x < client.right; x += 8) {
                        const uint32_t colour = PatternColour(x, y);
                        HBRUSH brush = CreateSolidBrush(RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
                        const RECT cell{x, y, x + 8, y + 8};
                        FillRect(dc, &cell, brush);
                        DeleteObject(brush);
                    }
                }
                EndPaint(window, &paint);
                return 0;
            }
            default: return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    static const wchar_t* ClassName() {
        static const ATOM atom = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = L"ZerkaTestPainted";
            return RegisterClassW(&windowClass);
        }();
        return atom ? L"ZerkaTestPainted" : nullptr;
    }
};

inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Lets the painting reach the screen before a test reads it back.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        GdiFlush();
        Sleep(20);
    }
}

// A top-most pop-up without border whose client area is exactly `area` on the screen.
class PaintedPopup {
public:
    explicit PaintedPopup(RECT area) {
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PaintedWindows::ClassName(), L"", WS_POPUP,
                                  area.left, area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log_));
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
        WaitUntilOnScreen(area);
    }
    ~PaintedPopup() { DestroyWindow(window_); }
    PaintedPopup(const PaintedPopup&) = delete;
    PaintedPopup& operator=(const PaintedPopup&) = delete;

    HWND Handle() const { return window_; }
    WindowLog& Log() { return log_; }

private:
    // NOTE: Under Xvfb a new window can take a moment to reach the screen.
    static void WaitUntilOnScreen(RECT area) {
        for (int i = 0; i < 100; ++i) {
            Settle();
            HDC screen = GetDC(nullptr);
            bool shown = true;
            for (int y = 0; y < area.bottom - area.top && shown; y += 7) {
                for (int x = 0; x < area.right - area.left && shown; x += 13) {
                    const uint32_t colour = PatternColour(x, y);
                    shown = GetPixel(screen, area.left + x, area.top + y) ==
                            RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF);
                }
            }
            ReleaseDC(nullptr, screen);
            if (shown) return;
        }
    }

    WindowLog log_;
    HWND window_ = nullptr;
};

// The terminal's layout: a top-level frame, its MDI client, one chart frame
// (an MDI child) and the chart's drawing area filling the chart frame.
class MdiTerminal {
public:
    MdiTerminal() {
        static const bool registered = [] {
            WNDCLASSW frameClass{};
            frameClass.lpfnWndProc = FrameProcedure;
            frameClass.hInstance = GetModuleHandleW(nullptr);
            frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
            frameClass.lpszClassName = L"ZerkaTestTerminal";
            WNDCLASSW chartClass{};
            chartClass.lpfnWndProc = ChartProcedure;
            chartClass.hInstance = GetModuleHandleW(nullptr);
            chartClass.lpszClassName = L"ZerkaTestChart";
            return RegisterClassW(&frameClass) && RegisterClassW(&chartClass);
        }();
        if (!registered) return;
        frame_ = CreateWindowExW(0, L"ZerkaTestTerminal", L"Terminal", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900,
                                 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        CLIENTCREATESTRUCT clientCreate{};
        clientCreate.idFirstChild = 100;
        client_ = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 880, 650,
                                  frame_, nullptr, GetModuleHandleW(nullptr), &clientCreate);
        SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(client_));
        ShowWindow(frame_, SW_SHOWNORMAL);
        chart_ = CreateMDIWindowW(L"ZerkaTestChart", L"Chart", WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 400, 300, client_,
                                  GetModuleHandleW(nullptr), 0);
        RECT inside;
        GetClientRect(chart_, &inside);
        area_ = CreateWindowExW(0, PaintedWindows::ClassName(), L"", WS_CHILD | WS_VISIBLE, 0, 0, inside.right,
                                inside.bottom, chart_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(area_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&areaLog_));
        Settle();
    }
    ~MdiTerminal() {
        if (frame_) DestroyWindow(frame_);
        PumpMessages();
    }
    MdiTerminal(const MdiTerminal&) = delete;
    MdiTerminal& operator=(const MdiTerminal&) = delete;

    HWND Frame() const { return frame_; }
    HWND ChartFrame() const { return chart_; }
    HWND DrawingArea() const { return area_; }
    WindowLog& AreaLog() { return areaLog_; }

private:
    static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto client = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return DefFrameProcW(window, client, message, wParam, lParam);
    }

    // The drawing area follows the chart frame's size, as a chart does.
    static LRESULT CALLBACK ChartProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SIZE) {
            if (HWND area = GetWindow(window, GW_CHILD)) MoveWindow(area, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
        return DefMDIChildProcW(window, message, wParam, lParam);
    }

    WindowLog areaLog_;
    HWND frame_ = nullptr;
    HWND client_ = nullptr;
    HWND chart_ = nullptr;
    HWND area_ = nullptr;
};

inline int64_t HandleOf(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

}  // namespace zerka::e2e
