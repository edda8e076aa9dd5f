#include "terminal_standin.h"

#include "candle_chart.h"
#include "gradient_chart.h"
#include "pane_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace zerka::e2e {

// A 32-bit top-down DIB section selected into a memory DC, so a whole picture
// reaches the screen in one BitBlt.
class BackBuffer {
public:
    BackBuffer(HDC reference, SIZE size) : size_(size) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = size.cx;
        info.bmiHeader.biHeight = -size.cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(reference);
        bitmap_ = CreateDIBSection(reference, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
    }
    ~BackBuffer() {
        if (previous_) SelectObject(dc_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    bool Ready() const { return previous_ != nullptr; }
    HDC Dc() const { return dc_; }
    uint32_t* Bits() const { return bits_; }
    SIZE Size() const { return size_; }

private:
    SIZE size_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// A screenshot on its way into its file.
struct PendingShot {
    std::wstring path;
    SIZE size{};
    RenderingFault fault = RenderingFault::None;
    HANDLE file = INVALID_HANDLE_VALUE;  // held between the two ticks
    std::vector<uint8_t> bytes;
    size_t written = 0;
};

struct ChartWindows {
    ChartSpec spec;
    std::map<UINT_PTR, PendingShot> shots;  // by timer id on the drawing area
    UINT_PTR nextShotTimer = 1;
    size_t placementMessages = 0;
    HWND frame = nullptr;
    HWND area = nullptr;
    std::vector<KeyMessage> frameKeys;
    std::vector<KeyMessage> areaKeys;
    // The drawn looks of a chart that paints from a ready bitmap, newest last.
    std::vector<std::unique_ptr<BackBuffer>> ready;
};

struct StandinWindows {
    HWND frame = nullptr;
    HWND mdiClient = nullptr;
    std::vector<std::unique_ptr<ChartWindows>> charts;
    std::vector<KeyMessage> frameKeys;
};

namespace {

constexpr wchar_t kFrameClass[] = L"ZerkaStandinFrame";
constexpr wchar_t kChartFrameClass[] = L"ZerkaStandinChartFrame";
constexpr wchar_t kDrawingAreaClass[] = L"ZerkaStandinDrawingArea";
constexpr UINT_PTR kFirstDestroyTimer = 100;

bool IsKeystroke(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP; }

KeyMessage Keystroke(UINT message, WPARAM wParam, LPARAM lParam) {
    KeyMessage key{message, wParam, lParam, {}};
    GetCursorPos(&key.cursor);
    return key;
}

// A normal and a maximised size.
constexpr size_t kReadySizes = 2;

void DrawLook(const BackBuffer& buffer, const ChartSpec& spec) {
    const SIZE size = buffer.Size();
    switch (spec.look) {
        case ChartLook::Candles: PaintCandleChart(buffer.Dc(), size, spec); return;
        case ChartLook::Gradient: PaintGradientChart(buffer.Dc(), buffer.Bits(), size, spec); return;
        case ChartLook::SixPanes: PaintSixPaneChart(buffer.Dc(), size, spec); return;
        default: {
            GdiFlush();
            uint32_t* pixel = buffer.Bits();
            for (int y = 0; y < size.cy; ++y) {
                for (int x = 0; x < size.cx; ++x) *pixel++ = TerminalStandin::KnownPixel(spec, x, y, size);
            }
        }
    }
}

// The chart's look drawn at this size, drawn now where it was not yet; null
// where no bitmap could be made.
const BackBuffer* ReadyBitmap(ChartWindows& chart, HDC reference, SIZE size) {
    for (const auto& buffer : chart.ready) {
        if (buffer->Size().cx == size.cx && buffer->Size().cy == size.cy) return buffer.get();
    }
    auto buffer = std::make_unique<BackBuffer>(reference, size);
    if (!buffer->Ready()) return nullptr;
    DrawLook(*buffer, chart.spec);
    if (chart.ready.size() == kReadySizes) chart.ready.erase(chart.ready.begin());
    chart.ready.push_back(std::move(buffer));
    return chart.ready.back().get();
}

void PaintDrawingArea(HWND window, ChartWindows& chart) {
    const ChartSpec& spec = chart.spec;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const SIZE size{client.right, client.bottom};
    if (spec.look == ChartLook::Solid) {
        // Straight onto the screen: no picture-sized buffer, so a memory
        // measurement of a capture sees only what the capture allocates.
        HBRUSH brush = CreateSolidBrush(spec.colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    } else if (size.cx > 0 && size.cy > 0) {
        if (spec.painting == ChartPainting::ReadyBitmap) {
            if (const BackBuffer* ready = ReadyBitmap(chart, dc, size)) {
                BitBlt(dc, 0, 0, size.cx, size.cy, ready->Dc(), 0, 0, SRCCOPY);
            }
        } else {
            BackBuffer buffer(dc, size);
            if (buffer.Ready()) {
                DrawLook(buffer, spec);
                BitBlt(dc, 0, 0, size.cx, size.cy, buffer.Dc(), 0, 0, SRCCOPY);
            }
        }
    }
    EndPaint(window, &paint);
}

// Time between a request and its first write, and between the two writes.
constexpr UINT kRenderingTickMs = 20;

bool WriteAll(HANDLE file, const uint8_t* bytes, size_t size) {
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// One tick of a queued screenshot; true when it is done with.
bool AdvanceShot(const ChartSpec& spec, PendingShot& shot) {
    if (shot.fault == RenderingFault::Never) return true;
    if (shot.file == INVALID_HANDLE_VALUE) {
        shot.bytes = RenderChartBmp(spec, shot.size, shot.fault == RenderingFault::RefusedFormat ? 16 : 24);
        if (shot.fault == RenderingFault::CutShort) shot.bytes.resize(std::min<size_t>(shot.bytes.size(), 4096));
        shot.file = CreateFileW(shot.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (shot.file == INVALID_HANDLE_VALUE) return true;
        shot.written = shot.bytes.size() / 2;
        WriteAll(shot.file, shot.bytes.data(), shot.written);
        return false;
    }
    WriteAll(shot.file, shot.bytes.data() + shot.written, shot.bytes.size() - shot.written);
    CloseHandle(shot.file);
    shot.file = INVALID_HANDLE_VALUE;
    return true;
}

LRESULT CALLBACK DrawingAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* chart = reinterpret_cast<ChartWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (chart && IsKeystroke(message)) chart->areaKeys.push_back(Keystroke(message, wParam, lParam));
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
            if (chart) {
                PaintDrawingArea(window, *chart);
                return 0;
            }
            break;
        case WM_TIMER:
            if (chart && chart->shots.count(wParam)) {
                KillTimer(window, wParam);
                PendingShot& shot = chart->shots[wParam];
                if (AdvanceShot(chart->spec, shot)) {
                    chart->shots.erase(wParam);
                } else {
                    SetTimer(window, wParam, kRenderingTickMs, nullptr);
                }
                return 0;
            }
            break;
        case WM_DESTROY:
            if (chart) {
                for (auto& [timer, shot] : chart->shots) {
                    if (shot.file != INVALID_HANDLE_VALUE) CloseHandle(shot.file);
                }
                chart->shots.clear();
                chart->area = nullptr;
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ChartFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* chart = reinterpret_cast<ChartWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (chart && IsKeystroke(message)) chart->frameKeys.push_back(Keystroke(message, wParam, lParam));
    if (chart && (message == WM_SIZE || message == WM_MOVE || message == WM_WINDOWPOSCHANGING ||
                  message == WM_WINDOWPOSCHANGED)) {
        ++chart->placementMessages;
    }
    if (chart && message == WM_SIZE && chart->area) {
        MoveWindow(chart->area, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    if (chart && message == WM_DESTROY) chart->frame = nullptr;
    return DefMDIChildProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* windows = reinterpret_cast<StandinWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    HWND mdiClient = windows ? windows->mdiClient : nullptr;
    if (windows && IsKeystroke(message)) windows->frameKeys.push_back(Keystroke(message, wParam, lParam));
    if (windows && message == WM_TIMER && wParam >= kFirstDestroyTimer) {
        KillTimer(window, wParam);
        const size_t chart = wParam - kFirstDestroyTimer;
        if (chart < windows->charts.size() && windows->charts[chart]->frame) {
            SendMessageW(mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(windows->charts[chart]->frame), 0);
        }
        return 0;
    }
    if (windows && message == WM_DESTROY) windows->frame = nullptr;
    return DefFrameProcW(window, mdiClient, message, wParam, lParam);
}

void RegisterClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        const struct {
            const wchar_t* name;
            WNDPROC procedure;
            UINT style;
        } classes[] = {
            {kFrameClass, FrameProc, 0},
            {kChartFrameClass, ChartFrameProc, 0},
            {kDrawingAreaClass, DrawingAreaProc, CS_HREDRAW | CS_VREDRAW},
        };
        for (const auto& entry : classes) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.style = entry.style;
            windowClass.lpfnWndProc = entry.procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
            windowClass.lpszClassName = entry.name;
            if (!RegisterClassExW(&windowClass)) throw std::runtime_error("stand-in: RegisterClassExW failed");
        }
    });
}

}  // namespace

std::vector<ChartSpec> NoiseCharts(size_t count) {
    std::vector<ChartSpec> charts(count);
    for (size_t i = 0; i < count; ++i) {
        charts[i].look = ChartLook::Noise;
        charts[i].colour = static_cast<COLORREF>(i + 1);
    }
    return charts;
}

TerminalStandin::TerminalStandin(const std::vector<ChartSpec>& charts, SIZE mdiClientSize)
    : windows_(std::make_unique<StandinWindows>()) {
    RegisterClasses();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    StandinWindows& w = *windows_;

    w.frame = CreateWindowExW(0, kFrameClass, L"Stand-in terminal", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                              mdiClientSize.cx + 16, mdiClientSize.cy + 40, nullptr, nullptr, instance, &w);
    if (!w.frame) throw std::runtime_error("stand-in: the frame window was not created");
    // The non-client area depends on the driver's metrics: grow the frame until
    // its client area, which the MDI client fills, has exactly the asked size.
    RECT client;
    GetClientRect(w.frame, &client);
    RECT outer;
    GetWindowRect(w.frame, &outer);
    SetWindowPos(w.frame, nullptr, 0, 0, outer.right - outer.left + mdiClientSize.cx - client.right,
                 outer.bottom - outer.top + mdiClientSize.cy - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);

    CLIENTCREATESTRUCT mdi{nullptr, 50000};
    w.mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                  mdiClientSize.cx, mdiClientSize.cy, w.frame, nullptr, instance, &mdi);
    if (!w.mdiClient) throw std::runtime_error("stand-in: the MDI client was not created");

    const size_t count = std::max<size_t>(1, charts.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = static_cast<int>((count + columns - 1) / columns);
    const int tileWidth = mdiClientSize.cx / columns;
    const int tileHeight = mdiClientSize.cy / rows;
    for (size_t i = 0; i < charts.size(); ++i) {
        auto chart = std::make_unique<ChartWindows>();
        chart->spec = charts[i];
        const std::wstring title = chart->spec.symbol + L"," + chart->spec.timeframe;
        MDICREATESTRUCTW create{};
        create.szClass = kChartFrameClass;
        create.szTitle = title.c_str();
        create.hOwner = instance;
        create.x = static_cast<int>(i % columns) * tileWidth;
        create.y = static_cast<int>(i / columns) * tileHeight;
        create.cx = tileWidth;
        create.cy = tileHeight;
        create.style = WS_CLIPCHILDREN;
        chart->frame =
            reinterpret_cast<HWND>(SendMessageW(w.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        if (!chart->frame) throw std::runtime_error("stand-in: a chart frame was not created");
        SetWindowLongPtrW(chart->frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(chart.get()));
        RECT inner;
        GetClientRect(chart->frame, &inner);
        chart->area = CreateWindowExW(0, kDrawingAreaClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, inner.right, inner.bottom,
                                      chart->frame, nullptr, instance, chart.get());
        if (!chart->area) throw std::runtime_error("stand-in: a drawing area was not created");
        if (chart->spec.painting == ChartPainting::ReadyBitmap && chart->spec.look != ChartLook::Solid) {
            HDC screen = GetDC(chart->area);
            ReadyBitmap(*chart, screen, {inner.right, inner.bottom});
            ReadyBitmap(*chart, screen, MdiClientSize());
            ReleaseDC(chart->area, screen);
        }
        w.charts.push_back(std::move(chart));
    }
    ShowWindow(w.frame, SW_SHOWNORMAL);
    UpdateWindow(w.frame);
    PumpMessages();
}

TerminalStandin::~TerminalStandin() {
    if (windows_->frame) DestroyWindow(windows_->frame);
    PumpMessages();
}

HWND TerminalStandin::Frame() const { return windows_->frame; }

HWND TerminalStandin::MdiClient() const { return windows_->mdiClient; }

size_t TerminalStandin::ChartCount() const { return windows_->charts.size(); }

HWND TerminalStandin::ChartFrame(size_t chart) const { return windows_->charts.at(chart)->frame; }

HWND TerminalStandin::DrawingArea(size_t chart) const { return windows_->charts.at(chart)->area; }

const ChartSpec& TerminalStandin::Spec(size_t chart) const { return windows_->charts.at(chart)->spec; }

SIZE TerminalStandin::MdiClientSize() const {
    RECT client{};
    GetClientRect(windows_->mdiClient, &client);
    return {client.right, client.bottom};
}

std::wstring TerminalStandin::HandleText(HWND window) {
    return std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(window)));
}

const std::vector<KeyMessage>& TerminalStandin::DrawingAreaKeys(size_t chart) const {
    return windows_->charts.at(chart)->areaKeys;
}

const std::vector<KeyMessage>& TerminalStandin::ChartFrameKeys(size_t chart) const {
    return windows_->charts.at(chart)->frameKeys;
}

const std::vector<KeyMessage>& TerminalStandin::FrameKeys() const { return windows_->frameKeys; }

void TerminalStandin::ClearKeys() {
    windows_->frameKeys.clear();
    for (auto& chart : windows_->charts) {
        chart->frameKeys.clear();
        chart->areaKeys.clear();
    }
}

uint32_t TerminalStandin::KnownPixel(const ChartSpec& spec, int x, int y, SIZE area) {
    const uint32_t colour = (GetRValue(spec.colour) << 16) | (GetGValue(spec.colour) << 8) | GetBValue(spec.colour);
    const uint32_t pattern = (GetRValue(spec.colour) << 16) | ((x & 0xFF) << 8) | (y & 0xFF);
    switch (spec.look) {
        case ChartLook::Pattern: return pattern;
        case ChartLook::BusyTop: return y < area.cy / 2 ? pattern : colour;
        case ChartLook::Noise: {
            uint32_t noise = static_cast<uint32_t>(y * area.cx + x) * 2654435761u ^ colour * 40503u;
            noise ^= noise >> 15;
            noise *= 2246822519u;
            noise ^= noise >> 13;
            return noise & 0x00FFFFFFu;
        }
        default: return colour;
    }
}

void TerminalStandin::PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TerminalStandin::DestroyChartAfter(size_t chart, UINT milliseconds) {
    SetTimer(windows_->frame, kFirstDestroyTimer + chart, milliseconds, nullptr);
}

void TerminalStandin::QueueScreenShot(size_t chart, const std::wstring& path, SIZE size, RenderingFault fault) {
    ChartWindows& windows = *windows_->charts.at(chart);
    if (!windows.area) return;
    const UINT_PTR timer = windows.nextShotTimer++;
    PendingShot& shot = windows.shots[timer];
    shot.path = path;
    shot.size = size;
    shot.fault = fault;
    SetTimer(windows.area, timer, fault == RenderingFault::Late ? kLateRenderingMs : kRenderingTickMs, nullptr);
}

size_t TerminalStandin::PendingScreenShots() const {
    size_t pending = 0;
    for (const auto& chart : windows_->charts) pending += chart->shots.size();
    return pending;
}

size_t TerminalStandin::ChartFramePlacementMessages(size_t chart) const {
    return windows_->charts.at(chart)->placementMessages;
}

void TerminalStandin::ClearPlacementMessages() {
    for (auto& chart : windows_->charts) chart->placementMessages = 0;
}

std::vector<uint8_t> RenderChartBmp(const ChartSpec& spec, SIZE size, WORD bitsPerPixel) {
    HDC screen = GetDC(nullptr);
    const BackBuffer buffer(screen, size);
    ReleaseDC(nullptr, screen);
    if (!buffer.Ready() || size.cx <= 0 || size.cy <= 0) return {};
    DrawLook(buffer, spec);
    GdiFlush();

    const size_t width = static_cast<size_t>(size.cx), height = static_cast<size_t>(size.cy);
    const size_t bytesPerPixel = bitsPerPixel / 8u;
    const size_t stride = (width * bytesPerPixel + 3) & ~size_t{3};
    constexpr size_t kPixelsAt = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    std::vector<uint8_t> bytes(kPixelsAt + stride * height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = static_cast<DWORD>(bytes.size());
    file.bfOffBits = static_cast<DWORD>(kPixelsAt);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = size.cx;
    info.biHeight = size.cy;
    info.biPlanes = 1;
    info.biBitCount = bitsPerPixel;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
    for (size_t row = 0; row < height; ++row) {
        const uint32_t* source = buffer.Bits() + (height - 1 - row) * width;
        uint8_t* target = bytes.data() + kPixelsAt + row * stride;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t pixel = source[x];
            if (bitsPerPixel == 16) {
                const uint16_t packed =
                    static_cast<uint16_t>((pixel >> 9 & 0x7C00) | (pixel >> 6 & 0x03E0) | (pixel >> 3 & 0x001F));
                std::memcpy(target + x * 2, &packed, 2);
            } else {
                std::memcpy(target + x * 3, &pixel, 3);
            }
        }
    }
    return bytes;
}

}  // namespace zerka::e2e
