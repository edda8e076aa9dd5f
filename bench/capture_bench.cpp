// "CaptureCharts" end to end through the DLL, against a reference pipeline run
// in the same process on the same stand-in charts: per chart maximise, a GDI+
// 32-bit ARGB bitmap, Graphics + GetHDC + BitBlt from the screen, GDI+ PNG save,
// restore; for the grid, GDI+ DrawImage composition and one GDI+ save. Also the
// growth of peak private bytes of a 9-chart grid against its pictures + canvas.

#include "bench_timing.h"
#include "gdiplus_png_encoder.h"
#include "message_box_watcher.h"
#include "platform/win32/win32_gdiplus.h"
#include "terminal_standin.h"
#include "zerka_dll.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zerka::bench::Median;
using zerka::e2e::ChartLook;
using zerka::e2e::ChartSpec;
using zerka::e2e::TerminalStandin;


constexpr SIZE kChartSize{1920, 1080};
constexpr int kRepetitions = 5;

class Zerka {
public:
    Zerka() {
        if (!dll_.Loaded()) return;
        client_ = dll_.OpenClient();
        zerka::e2e::Call init;
        init.client = client_;
        init.i1 = 0x00000200;
        init.i2 = 5;  // no report file
        dll_.Send(L"InitializeCaptureSettings", init);
    }
    bool Loaded() const { return dll_.Loaded(); }
    int Capture(const std::wstring& xml) const {
        zerka::e2e::Call capture;
        capture.client = client_;
        capture.s1 = xml.c_str();
        return dll_.Send(L"CaptureCharts", capture);
    }

private:
    const zerka::e2e::ZerkaDll& dll_ = zerka::e2e::ZerkaDll::Instance();
    int client_ = 0;
};

double NowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring Document(const TerminalStandin& terminal, const std::wstring& folder, const wchar_t* saveMode) {
    std::wstring xml = L"<ChartCaptureSetting SaveMode=\"" + std::wstring(saveMode) + L"\" SaveFolder=\"" + folder +
                       L"\" FileNameBase=\"bench-\" WaitAfterChartSizeChanged=\"0\""
                       L" ForceRedrawAfterChartSizeChanged=\"false\" ShowImageCopiedToClipboardMessage=\"false\">";
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        xml += L"<Target Symbol=\"" + terminal.Spec(i).symbol + L"\" TimeframeText=\"" + terminal.Spec(i).timeframe +
               L"\" Window=\"" + TerminalStandin::HandleText(terminal.DrawingArea(i)) + L"\"/>";
    }
    return xml + L"</ChartCaptureSetting>";
}

std::vector<ChartSpec> Charts(size_t count) {
    static const wchar_t* const kSymbols[] = {L"EURUSD", L"USDJPY", L"GBPUSD", L"XAUUSD", L"AUDUSD",
                                              L"USDCHF", L"EURJPY", L"NZDUSD", L"USDCAD"};
    static const wchar_t* const kTimeframes[] = {L"H1", L"M15", L"H4", L"M5", L"D1", L"M30", L"H1", L"M1", L"W1"};
    std::vector<ChartSpec> charts;
    for (size_t i = 0; i < count; ++i) {
        charts.push_back(
            {ChartLook::Candles, i % 2 ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0), kSymbols[i % 9], kTimeframes[i % 9]});
    }
    return charts;
}

// The reference's capture of one chart: maximise, GDI+ bitmap, BitBlt through
// GetHDC, restore. The caller saves or composes the bitmap.
std::unique_ptr<Gdiplus::Bitmap> ReferenceCapture(const TerminalStandin& terminal, size_t chart) {
    HWND frame = terminal.ChartFrame(chart);
    HWND area = terminal.DrawingArea(chart);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(frame, &placement);
    ShowWindow(frame, SW_MAXIMIZE);
    UpdateWindow(frame);
    terminal.PumpMessages();
    RECT client;
    GetClientRect(area, &client);
    POINT origin{0, 0};
    ClientToScreen(area, &origin);
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom),
                                                    PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(bitmap.get());
        HDC target = graphics.GetHDC();
        HDC screen = GetDC(nullptr);
        BitBlt(target, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
        ReleaseDC(nullptr, screen);
        graphics.ReleaseHDC(target);
        graphics.Flush();
    }
    ShowWindow(frame, placement.showCmd);
    UpdateWindow(frame);
    return bitmap;
}

void ReferenceOneFilePerChart(const TerminalStandin& terminal, const std::wstring& folder, const CLSID& png) {
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        const auto bitmap = ReferenceCapture(terminal, i);
        bitmap->Save((folder + L"reference-" + std::to_wstring(i + 1) + L".png").c_str(), &png, nullptr);
    }
}

void ReferenceGrid(const TerminalStandin& terminal, const std::wstring& folder, const CLSID& png) {
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
    for (size_t i = 0; i < terminal.ChartCount(); ++i) pictures.push_back(ReferenceCapture(terminal, i));
    const size_t columns = pictures.size() <= 1 ? 1 : pictures.size() <= 4 ? 2 : 3;
    const UINT width = pictures[0]->GetWidth(), height = pictures[0]->GetHeight();
    const size_t rows = (pictures.size() + columns - 1) / columns;
    Gdiplus::Bitmap canvas(static_cast<INT>(width * columns), static_cast<INT>(height * rows), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&canvas);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        for (size_t i = 0; i < pictures.size(); ++i) {
            graphics.DrawImage(pictures[i].get(), static_cast<INT>((i % columns) * width),
                               static_cast<INT>((i / columns) * height), static_cast<INT>(width),
                               static_cast<INT>(height));
        }
    }
    canvas.Save((folder + L"reference-grid.png").c_str(), &png, nullptr);
}

// What the prescribed window steps alone cost on these charts: maximise,
// paint, restore, paint.
double WindowStepsMs(const TerminalStandin& terminal) {
    std::vector<double> runs;
    for (int run = 0; run < kRepetitions; ++run) {
        const double start = NowMs();
        for (size_t i = 0; i < terminal.ChartCount(); ++i) {
            HWND frame = terminal.ChartFrame(i);
            WINDOWPLACEMENT placement{};
            placement.length = sizeof placement;
            GetWindowPlacement(frame, &placement);
            ShowWindow(frame, SW_MAXIMIZE);
            UpdateWindow(frame);
            terminal.PumpMessages();
            ShowWindow(frame, placement.showCmd);
            UpdateWindow(frame);
            terminal.PumpMessages();
        }
        runs.push_back(NowMs() - start);
    }
    return Median(runs);
}

struct Timing {
    double dll = 0, reference = 0;
    bool dllFailed = false;
};

template <typename Reference>
Timing Compare(const Zerka& zerka, const TerminalStandin& terminal, const std::wstring& folder, const wchar_t* mode,
               Reference reference) {
    const std::wstring xml = Document(terminal, folder, mode);
    std::vector<double> dll, ref;
    Timing timing;
    for (int run = 0; run < kRepetitions && !timing.dllFailed; ++run) {
        terminal.PumpMessages();
        double start = NowMs();
        timing.dllFailed = zerka.Capture(xml) != 0;
        dll.push_back(NowMs() - start);
        EmptyFolder(folder);
        terminal.PumpMessages();
        start = NowMs();
        reference();
        ref.push_back(NowMs() - start);
        EmptyFolder(folder);
    }
    timing.dll = Median(dll);
    timing.reference = Median(ref);
    return timing;
}

void PrintRatio(const char* what, const Timing& timing, const char* target) {
    if (timing.dllFailed) {
        std::printf("%s: the DLL's CaptureCharts failed, no ratio (reference %.1f ms; target %s)\n", what,
                    timing.reference, target);
        return;
    }
    std::printf("%s: DLL %.1f ms, reference %.1f ms: ratio %.2f (target %s)\n", what, timing.dll, timing.reference,
                timing.dll / timing.reference, target);
}

PROCESS_MEMORY_COUNTERS_EX Memory() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// What one copy of a chart from the screen costs beyond its own pixels: under
// Wine the driver fetches the screen through buffers of its own.
double ScreenCopyOverhead(const TerminalStandin& terminal) {
    HWND area = terminal.DrawingArea(0);
    RECT client;
    GetClientRect(area, &client);
    POINT origin{0, 0};
    ClientToScreen(area, &origin);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, target);
    std::memset(bits, 0, 4 * static_cast<size_t>(client.right) * client.bottom);
    const PROCESS_MEMORY_COUNTERS_EX before = Memory();
    BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const PROCESS_MEMORY_COUNTERS_EX after = Memory();
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(target);
    ReleaseDC(nullptr, screen);
    return UnderWine() ? static_cast<double>(after.PeakWorkingSetSize) - before.WorkingSetSize
                       : static_cast<double>(after.PeakPagefileUsage) - before.PagefileUsage;
}

// Peaks only grow over a process's life, so this runs first.
void MeasureGridMemory(const Zerka& zerka, const std::wstring& folder) {
    {
        // A tiny run first, so the code it touches for the first time is not
        // counted as the capture's memory.
        TerminalStandin small({{ChartLook::Solid, RGB(0, 0, 0), L"EURUSD", L"H1"}}, {64, 48});
        zerka.Capture(Document(small, folder, L"2"));
        EmptyFolder(folder);
    }
    // Plain charts: they paint without a buffer of their own, which would count.
    std::vector<ChartSpec> charts = Charts(9);
    for (ChartSpec& chart : charts) chart.look = ChartLook::Solid;
    TerminalStandin terminal(charts, kChartSize);
    const std::wstring xml = Document(terminal, folder, L"2");
    ShowWindow(terminal.ChartFrame(0), SW_MAXIMIZE);
    terminal.PumpMessages();
    const double screenCopy = ScreenCopyOverhead(terminal);
    ShowWindow(terminal.ChartFrame(0), SW_RESTORE);
    terminal.PumpMessages();
    const PROCESS_MEMORY_COUNTERS_EX before = Memory();
    const int result = zerka.Capture(xml);
    const PROCESS_MEMORY_COUNTERS_EX after = Memory();
    EmptyFolder(folder);
    if (result != 0) {
        std::printf("memory of a 9-chart grid: the DLL's CaptureCharts failed, no ratio (target <= 1.10)\n");
        return;
    }
    // NOTE: Wine reports PeakPagefileUsage as the current private usage, not a
    // peak; its PeakWorkingSetSize is the true high-water mark of touched pages.
    const bool wine = UnderWine();
    const double growth = wine ? static_cast<double>(after.PeakWorkingSetSize) - before.WorkingSetSize
                               : static_cast<double>(after.PeakPagefileUsage) - before.PagefileUsage;
    const double picture = 4.0 * kChartSize.cx * kChartSize.cy;
    const double expected = 9 * picture + 9 * picture;  // nine pictures and a 3 x 3 canvas of them
    const double megabyte = 1024.0 * 1024.0;
    std::printf(
        "memory of a 9-chart grid: peak %s grew %.1f MB, pictures + canvas %.1f MB: ratio %.2f "
        "(target <= 1.10)\n",
        wine ? "working set (Wine has no private-bytes peak)" : "private bytes", growth / megabyte, expected / megabyte,
        growth / expected);
    std::printf("  (one bare copy of a chart from the screen raises the peak by %.1f MB by itself)\n",
                screenCopy / megabyte);
}

}  // namespace

int wmain() {
    zerka::win32::GdiplusSession gdiplus;
    const std::optional<CLSID> encoder = zerka::e2e::GdiplusPngEncoder();
    if (!encoder) {
        std::printf("GDI+ has no PNG encoder\n");
        return 1;
    }
    const CLSID png = *encoder;
    Zerka zerka;
    if (!zerka.Loaded()) {
        std::printf("ZerkaExtension.dll or its command export was not found\n");
        return 1;
    }
    // A failing command shows a box; nobody would close it in a headless run.
    zerka::e2e::MessageBoxWatcher watcher;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"zerka-capture-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);

    MeasureGridMemory(zerka, folder);

    TerminalStandin terminal(Charts(4), kChartSize);
    const Timing perChart =
        Compare(zerka, terminal, folder, L"0", [&] { ReferenceOneFilePerChart(terminal, folder, png); });
    PrintRatio("4 charts of 1920x1080, one file per chart", perChart, "<= 0.30");
    const double steps = WindowStepsMs(terminal);
    std::printf("  (the window steps alone, maximise and restore with their paints: %.1f ms, %.2f of the reference)\n",
                steps, steps / perChart.reference);
    const Timing grid = Compare(zerka, terminal, folder, L"2", [&] { ReferenceGrid(terminal, folder, png); });
    PrintRatio("4 charts of 1920x1080 in a grid", grid, "<= 0.40");

    for (const zerka::e2e::SeenMessageBox& box : watcher.Seen()) {
        std::string text(box.text.begin(), box.text.end());
        std::printf("message box: %s\n", std::string(text.begin(), std::find(text.begin(), text.end(), '\r')).c_str());
    }
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
    return 0;
}
