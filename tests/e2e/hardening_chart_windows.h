#pragma once
// A small stand-in for the terminal's windows: a frame with an MDI client
// holding chart frames, each with a drawing area that paints noise (PNG
// cannot squeeze it, so every picture costs its full size on disk). The
// windows belong to the thread that builds them, which must keep pumping.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::e2e {

class ChartWindows {
public:
    // `charts` chart frames in a terminal frame whose outer size is width x height.
    ChartWindows(int charts, int width, int height) {
        RegisterClasses();
        frame_ =
            CreateWindowExW(0, kFrameClass, L"Terminal stand-in", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                            0, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        CLIENTCREATESTRUCT client{};
        client.idFirstChild = 1000;
        mdiClient_ = CreateWindowExW(0, L"MDICLIENT", L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0, frame_,
                                     nullptr, GetModuleHandleW(nullptr), &client);
        RECT area{};
        GetClientRect(frame_, &area);
        MoveWindow(mdiClient_, 0, 0, area.right, area.bottom, TRUE);
        for (int i = 0; i < charts; ++i) {
            const std::wstring title = L"Chart " + std::to_wstring(i + 1);
            HWND chartFrame =
                CreateMDIWindowW(kChartFrameClass, title.c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, 20 * i, 20 * i,
                                 area.right / 2, area.bottom / 2, mdiClient_, GetModuleHandleW(nullptr), 0);
            RECT inside{};
            GetClientRect(chartFrame, &inside);
            HWND drawArea = CreateWindowExW(0, kDrawAreaClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, inside.right,
                                            inside.bottom, chartFrame, nullptr, GetModuleHandleW(nullptr),
                                            reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
            frames_.push_back(chartFrame);
            drawAreas_.push_back(drawArea);
        }
        Pump();
    }
    ~ChartWindows() {
        if (frame_) DestroyWindow(frame_);
    }
    ChartWindows(const ChartWindows&) = delete;
    ChartWindows& operator=(const ChartWindows&) = delete;

    bool Built() const {
        if (!frame_ || !mdiClient_) return false;
        for (HWND area : drawAreas_) {
            if (!area) return false;
        }
        return true;
    }
    HWND DrawArea(size_t chart) const { return drawAreas_.at(chart); }
    HWND ChartFrame(size_t chart) const { return frames_.at(chart); }
    size_t Count() const { return drawAreas_.size(); }

    // The drawing area's handle as a settings document writes it.
    std::wstring HandleText(size_t chart) const {
        return std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(DrawArea(chart))));
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    static constexpr const wchar_t* kFrameClass = L"ZerkaHardeningFrame";
    static constexpr const wchar_t* kChartFrameClass = L"ZerkaHardeningChartFrame";
    static constexpr const wchar_t* kDrawAreaClass = L"ZerkaHardeningDrawArea";

    static void RegisterClasses() {
        static const bool registered = [] {
            WNDCLASSW frame{};
            frame.lpfnWndProc = FrameProcedure;
            frame.hInstance = GetModuleHandleW(nullptr);
            frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
            frame.lpszClassName = kFrameClass;
            RegisterClassW(&frame);

            WNDCLASSW chartFrame = frame;
            chartFrame.lpfnWndProc = ChartFrameProcedure;
            chartFrame.lpszClassName = kChartFrameClass;
            RegisterClassW(&chartFrame);

            WNDCLASSW drawArea = frame;
            drawArea.lpfnWndProc = DrawAreaProcedure;
            drawArea.hbrBackground = nullptr;
            drawArea.lpszClassName = kDrawAreaClass;
            RegisterClassW(&drawArea);
            return true;
        }();
        (void)registered;
    }

    static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        HWND mdiClient = FindWindowExW(window, nullptr, L"MDICLIENT", nullptr);
        if (message == WM_SIZE && mdiClient) {
            MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        }
        return DefFrameProcW(window, mdiClient, message, wParam, lParam);
    }

    static LRESULT CALLBACK ChartFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_SIZE) {
            if (HWND drawArea = GetWindow(window, GW_CHILD))
                MoveWindow(drawArea, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
        return DefMDIChildProcW(window, message, wParam, lParam);
    }

    // Noise that depends on the chart and the pixel position only, so a
    // repaint shows the same picture.
    static void PaintNoise(HWND window) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area{};
        GetClientRect(window, &area);
        const int width = area.right;
        const int height = area.bottom;
        if (width > 0 && height > 0) {
            const auto seed = static_cast<uint32_t>(GetWindowLongPtrW(window, GWLP_USERDATA));
            std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (size_t i = 0; i < pixels.size(); ++i) {
                uint32_t x = static_cast<uint32_t>(i) * 2654435761u ^ seed * 40503u;
                x ^= x >> 15;
                x *= 2246822519u;
                x ^= x >> 13;
                pixels[i] = x & 0x00FFFFFFu;
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
        }
        EndPaint(window, &paint);
    }

    static LRESULT CALLBACK DrawAreaProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_CREATE:
                SetWindowLongPtrW(window, GWLP_USERDATA,
                                  reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
                return 0;
            case WM_ERASEBKGND: return 1;
            case WM_PAINT: PaintNoise(window); return 0;
            default: return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    HWND frame_ = nullptr;
    HWND mdiClient_ = nullptr;
    std::vector<HWND> frames_;
    std::vector<HWND> drawAreas_;
};

}  // namespace zerka::e2e
