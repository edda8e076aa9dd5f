// "CaptureCharts" end to end through the DLL, against a reference pipeline run
// in the same process on the same stand-in charts: per chart maximise, a GDI+
// 32-bit ARGB bitmap, Graphics + GetHDC + BitBlt from the screen, GDI+ PNG save,
// restore; for the grid, GDI+ DrawImage composition and one GDI+ save. Each
// figure also stands beside the window steps alone, done by the bench itself,
// and what the DLL and the reference spend beyond them. Two kinds of charts:
// today's stand-in, which draws its charts anew on every paint, and charts that
// paint from a ready bitmap, as double-buffered charts do, so that their paints
// hide little of the DLL's own work. A third regime renders the charts into
// BMP files, as the terminal's screenshot does, and captures them from those
// files with "PictureFile", against the same GDI+ screen pipeline; beside it,
// reading one such file against a memcpy of its bytes. Also the growth of peak
// private bytes of a 9-chart grid against its pictures + canvas.
// `capture_bench picture-files` runs the third regime alone.

#include "bench_timing.h"
#include "core/image/bmp_reader.h"
#include "core/image/png_writer.h"
#include "gdiplus_png_encoder.h"
#include "message_box_watcher.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_gdiplus.h"
#include "platform/win32/win32_pool_workers.h"
#include "terminal_standin.h"
#include "zerka_dll.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using zerka::bench::Median;
using zerka::e2e::ChartLook;
using zerka::e2e::ChartPainting;
using zerka::e2e::ChartSpec;
using zerka::e2e::TerminalStandin;

constexpr SIZE kChartSize{1920, 1080};
constexpr int kRounds = 7;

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

// With `pictureFiles`, each chart's picture comes from its file.
std::wstring Document(const TerminalStandin& terminal, const std::wstring& folder, const wchar_t* saveMode,
                      const std::vector<std::wstring>* pictureFiles = nullptr) {
    std::wstring xml = L"<ChartCaptureSetting SaveMode=\"" + std::wstring(saveMode) + L"\" SaveFolder=\"" + folder +
                       L"\" FileNameBase=\"bench-\" WaitAfterChartSizeChanged=\"0\""
                       L" ForceRedrawAfterChartSizeChanged=\"false\" ShowImageCopiedToClipboardMessage=\"false\">";
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        xml += L"<Target Symbol=\"" + terminal.Spec(i).symbol + L"\" TimeframeText=\"" + terminal.Spec(i).timeframe +
               L"\" Window=\"" + TerminalStandin::HandleText(terminal.DrawingArea(i)) + L"\"";
        if (pictureFiles) xml += L" PictureFile=\"" + (*pictureFiles)[i] + L"\"";
        xml += L"/>";
    }
    return xml + L"</ChartCaptureSetting>";
}

constexpr const wchar_t* kSymbols[] = {L"EURUSD", L"USDJPY", L"GBPUSD", L"XAUUSD", L"AUDUSD",
                                       L"USDCHF", L"EURJPY", L"NZDUSD", L"USDCAD"};
constexpr const wchar_t* kTimeframes[] = {L"H1", L"M15", L"H4", L"M5", L"D1", L"M30", L"H1", L"M1", L"W1"};

// Candle charts on black and white in turn, drawn anew at every paint.
std::vector<ChartSpec> Charts(size_t count) {
    std::vector<ChartSpec> charts;
    for (size_t i = 0; i < count; ++i) {
        charts.push_back(
            {ChartLook::Candles, i % 2 ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0), kSymbols[i % 9], kTimeframes[i % 9]});
    }
    return charts;
}

// Four charts of one look that paint from a ready bitmap.
std::vector<ChartSpec> ReadyCharts(ChartLook look, COLORREF background) {
    std::vector<ChartSpec> charts;
    for (size_t i = 0; i < 4; ++i) {
        charts.push_back({look, background, kSymbols[i], kTimeframes[i], ChartPainting::ReadyBitmap});
    }
    return charts;
}

// A chart's frame maximised and painted while this lives, given its show
// state back after, as the DLL's capture of one chart does.
class MaximisedChart {
public:
    MaximisedChart(const TerminalStandin& terminal, size_t chart) : frame_(terminal.ChartFrame(chart)) {
        placement_.length = sizeof placement_;
        GetWindowPlacement(frame_, &placement_);
        ShowWindow(frame_, SW_MAXIMIZE);
        UpdateWindow(frame_);
        TerminalStandin::PumpMessages();
    }
    ~MaximisedChart() {
        ShowWindow(frame_, placement_.showCmd);
        UpdateWindow(frame_);
    }
    MaximisedChart(const MaximisedChart&) = delete;
    MaximisedChart& operator=(const MaximisedChart&) = delete;

private:
    HWND frame_;
    WINDOWPLACEMENT placement_{};
};

// The reference's capture of one chart: maximise, GDI+ bitmap, BitBlt through
// GetHDC, restore. The caller saves or composes the bitmap.
std::unique_ptr<Gdiplus::Bitmap> ReferenceCapture(const TerminalStandin& terminal, size_t chart) {
    HWND area = terminal.DrawingArea(chart);
    const MaximisedChart maximised(terminal, chart);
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

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// A copy of the drawing area from the screen into memory the picture's size,
// in the cheapest way: under Wine in bands of 256 KB, as the DLL reads it
// (read whole, 1920 x 1080 costs about 27 ms there instead of 10), elsewhere whole.
void CopyFromScreen(HWND area, std::vector<uint32_t>& picture) {
    RECT client;
    GetClientRect(area, &client);
    POINT origin{0, 0};
    ClientToScreen(area, &origin);
    const int width = std::max<LONG>(1, client.right), height = std::max<LONG>(1, client.bottom);
    const int bandRows = UnderWine() ? std::max(1, std::min(height, 256 * 1024 / (width * 4))) : height;
    picture.resize(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -bandRows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP band = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, band);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        BitBlt(memory, 0, 0, width, rows, screen, origin.x, origin.y + top, SRCCOPY);
        GdiFlush();
        std::memcpy(picture.data() + static_cast<size_t>(top) * width, bits, static_cast<size_t>(rows) * width * 4);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(band);
    ReleaseDC(nullptr, screen);
}

// What a capture cannot do without, done by the bench itself, in the order
// the DLL does it: per chart maximise, paint, dispatch, copy, restore, paint.
// The wait after the maximise is 0 in the bench's documents. Returns the
// time the screen copies took: the rest is the system's show-state changes
// and the charts' paints, which no capture can do without.
double WindowSteps(const TerminalStandin& terminal) {
    std::vector<uint32_t> picture;
    double copies = 0;
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        const MaximisedChart maximised(terminal, i);
        const double start = NowMs();
        CopyFromScreen(terminal.DrawingArea(i), picture);
        copies += NowMs() - start;
    }
    return copies;
}

struct Timing {
    double dll = 0, reference = 0;
    bool dllFailed = false;
};

struct Figures {
    double steps = 0;
    double screenCopies = 0;  // of the window steps
    Timing perChart, grid;
};

double Timed(const TerminalStandin& terminal, const std::function<void()>& work) {
    terminal.PumpMessages();
    const double start = NowMs();
    work();
    return NowMs() - start;
}

// The DLL's "CaptureCharts" and the reference, one file per chart and in a
// grid, a round at a time; each figure is the median of its rounds.
class DeliveryRounds {
public:
    DeliveryRounds(const Zerka& zerka, const TerminalStandin& terminal, const std::wstring& folder, const CLSID& png,
                   std::wstring perChartXml, std::wstring gridXml)
        : zerka_(zerka),
          terminal_(terminal),
          folder_(folder),
          png_(png),
          perChartXml_(std::move(perChartXml)),
          gridXml_(std::move(gridXml)) {}

    void Round() {
        dllPerChart_.push_back(Dll(perChartXml_, perChartFailed_));
        referencePerChart_.push_back(
            Timed(terminal_, [&] { ReferenceOneFilePerChart(terminal_, folder_, png_); }));
        EmptyFolder(folder_);
        dllGrid_.push_back(Dll(gridXml_, gridFailed_));
        referenceGrid_.push_back(Timed(terminal_, [&] { ReferenceGrid(terminal_, folder_, png_); }));
        EmptyFolder(folder_);
    }
    Timing PerChart() const { return {Median(dllPerChart_), Median(referencePerChart_), perChartFailed_}; }
    Timing Grid() const { return {Median(dllGrid_), Median(referenceGrid_), gridFailed_}; }

private:
    double Dll(const std::wstring& xml, bool& failed) {
        const double time = Timed(terminal_, [&] { failed = failed || zerka_.Capture(xml) != 0; });
        EmptyFolder(folder_);
        return time;
    }

    const Zerka& zerka_;
    const TerminalStandin& terminal_;
    const std::wstring& folder_;
    const CLSID& png_;
    const std::wstring perChartXml_, gridXml_;
    std::vector<double> dllPerChart_, referencePerChart_, dllGrid_, referenceGrid_;
    bool perChartFailed_ = false, gridFailed_ = false;
};

// Rounds take turns over every figure, so a busy moment of the machine hits
// them alike.
Figures Measure(const Zerka& zerka, const TerminalStandin& terminal, const std::wstring& folder, const CLSID& png) {
    DeliveryRounds deliveries(zerka, terminal, folder, png, Document(terminal, folder, L"0"),
                              Document(terminal, folder, L"2"));
    std::vector<double> steps, copies;
    for (int round = 0; round < kRounds; ++round) {
        steps.push_back(Timed(terminal, [&] { copies.push_back(WindowSteps(terminal)); }));
        deliveries.Round();
    }
    Figures figures;
    figures.steps = Median(steps);
    figures.screenCopies = Median(copies);
    figures.perChart = deliveries.PerChart();
    figures.grid = deliveries.Grid();
    return figures;
}

void PrintRatio(const char* what, const Timing& timing, double steps, const char* target) {
    if (timing.dllFailed) {
        std::printf("  %s: the DLL's CaptureCharts failed, no ratio (reference %.1f ms; target %s)\n", what,
                    timing.reference, target);
        return;
    }
    std::printf(
        "  %s: DLL %.1f ms, reference %.1f ms: ratio %.2f (target %s); the window steps are %.2f of the "
        "reference\n",
        what, timing.dll, timing.reference, timing.dll / timing.reference, target, steps / timing.reference);
    const double dllBeyond = timing.dll - steps, referenceBeyond = timing.reference - steps;
    std::printf("    beyond the window steps: DLL %.1f ms, reference %.1f ms: ratio %.2f (target <= 0.20)\n", dllBeyond,
                referenceBeyond, dllBeyond / referenceBeyond);
    // The DLL's own work runs beside the window steps where it can, so it may
    // hide behind them entirely; the rounds spread by some 10 to 20 ms.
    if (dllBeyond < 0) std::printf("    (below 0: nothing of the DLL's own work shows beside the window steps)\n");
}

struct Scenario {
    const char* name;
    std::vector<ChartSpec> charts;
    const char* perChartTarget;
};

void Run(const Zerka& zerka, const Scenario& scenario, const std::wstring& folder, const CLSID& png) {
    TerminalStandin terminal(scenario.charts, kChartSize);
    const Figures figures = Measure(zerka, terminal, folder, png);
    std::printf("%s\n", scenario.name);
    std::printf(
        "  the window steps alone (maximise, paint, copy, restore; by the bench): %.1f ms, of which the screen copies "
        "%.1f ms and the show-state changes with their paints %.1f ms\n",
        figures.steps, figures.screenCopies, figures.steps - figures.screenCopies);
    PrintRatio("4 charts, one file per chart", figures.perChart, figures.steps, scenario.perChartTarget);
    PrintRatio("4 charts in a grid", figures.grid, figures.steps, "<= 0.35");
}

// The third regime's figures: the DLL from picture files, the reference from
// the screen, and the parts of the DLL's work the bench can do alone.
struct FileFigures {
    Timing perChart, grid;
    double reading = 0;   // the four files opened, mapped and read
    double encoding = 0;  // the four pictures through the PNG writer
};

// As the DLL reads them, on the workers when given.
std::vector<zerka::image::Image> ReadPictureFiles(const std::vector<std::wstring>& files,
                                                  zerka::concurrency::Workers* workers) {
    zerka::win32::Win32FileSystem fileSystem;
    std::vector<zerka::image::Image> pictures;
    for (const std::wstring& file : files) {
        zerka::platform::FileHold hold = fileSystem.HoldForReading(std::u16string(file.begin(), file.end()));
        if (hold.outcome != zerka::platform::HoldOutcome::Held) throw std::runtime_error("a rendering is missing");
        pictures.push_back(zerka::image::ReadBmp(hold.file->Bytes(), static_cast<size_t>(hold.file->Size()), workers));
    }
    return pictures;
}

// The charts rendered once into BMP files in `renders`; their paths.
std::vector<std::wstring> RenderCharts(const TerminalStandin& terminal, const std::wstring& renders) {
    std::vector<std::wstring> files;
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        const std::vector<uint8_t> bytes = zerka::e2e::RenderChartBmp(terminal.Spec(i), kChartSize);
        files.push_back(renders + L"chart" + std::to_wstring(i + 1) + L".bmp");
        HANDLE file = CreateFileW(files.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    return files;
}

FileFigures MeasureFromFiles(const Zerka& zerka, const TerminalStandin& terminal, const std::wstring& folder,
                             const CLSID& png, const std::vector<std::wstring>& files) {
    DeliveryRounds deliveries(zerka, terminal, folder, png, Document(terminal, folder, L"0", &files),
                              Document(terminal, folder, L"2", &files));
    zerka::win32::Win32PoolWorkers workers;
    zerka::image::PngOptions options;
    options.workers = &workers;
    std::vector<double> reading, encoding;
    for (int round = 0; round < kRounds; ++round) {
        deliveries.Round();
        std::vector<zerka::image::Image> pictures;
        reading.push_back(Timed(terminal, [&] { pictures = ReadPictureFiles(files, &workers); }));
        encoding.push_back(Timed(terminal, [&] {
            for (const zerka::image::Image& picture : pictures) zerka::image::EncodePng(picture, options);
        }));
    }
    FileFigures figures;
    figures.perChart = deliveries.PerChart();
    figures.grid = deliveries.Grid();
    figures.reading = Median(reading);
    figures.encoding = Median(encoding);
    return figures;
}

void PrintFileRatio(const char* what, const Timing& timing, const char* target) {
    if (timing.dllFailed) {
        std::printf("  %s: the DLL's CaptureCharts failed, no ratio (reference %.1f ms; target %s)\n", what,
                    timing.reference, target);
        return;
    }
    std::printf("  %s: DLL %.1f ms, GDI+ screen pipeline %.1f ms: ratio %.3f (target %s)\n", what, timing.dll,
                timing.reference, timing.dll / timing.reference, target);
}

void RunFromFiles(const Zerka& zerka, const Scenario& scenario, const std::wstring& folder, const CLSID& png,
                  const std::wstring& renders) {
    TerminalStandin terminal(scenario.charts, kChartSize);
    const std::vector<std::wstring> files = RenderCharts(terminal, renders);
    const FileFigures figures = MeasureFromFiles(zerka, terminal, folder, png, files);
    std::printf("%s, rendered into BMP files\n", scenario.name);
    PrintFileRatio("4 charts from picture files, one file per chart", figures.perChart, "<= 0.10");
    PrintFileRatio("4 charts from picture files in a grid", figures.grid, "<= 0.15");
    if (!figures.perChart.dllFailed) {
        const double own = figures.perChart.dll - figures.reading;
        std::printf(
            "    one file per chart minus reading the 4 BMPs (%.1f ms): %.1f ms, the PNG writer alone on the 4 "
            "pictures %.1f ms: ratio %.2f (target <= 1.30)\n",
            figures.reading, own, figures.encoding, own / figures.encoding);
    }
}

// Reading a rendering from the page cache into a picture against a plain
// memcpy of its bytes into fresh memory.
void MeasureBmpReading(const std::wstring& renders) {
    const std::vector<ChartSpec> charts = ReadyCharts(ChartLook::Candles, RGB(0xFF, 0xFF, 0xFF));
    const std::vector<uint8_t> bytes = zerka::e2e::RenderChartBmp(charts[0], kChartSize);
    const std::wstring path = renders + L"reading.bmp";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    zerka::win32::Win32PoolWorkers workers;
    std::vector<double> reads, oneThreadReads, copies;
    for (int round = 0; round < 3 * kRounds; ++round) {
        reads.push_back(zerka::bench::Milliseconds([&] { ReadPictureFiles({path}, &workers); }));
        oneThreadReads.push_back(zerka::bench::Milliseconds([&] { ReadPictureFiles({path}, nullptr); }));
        copies.push_back(zerka::bench::Milliseconds([&] {
            std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
            std::memcpy(copy.get(), bytes.data(), bytes.size());
            volatile uint8_t last = copy[bytes.size() - 1];
            (void)last;
        }));
    }
    const double read = Median(reads), oneThread = Median(oneThreadReads), copy = Median(copies);
    std::printf(
        "reading a %ldx%ld 24-bit BMP from the page cache into a picture %.2f ms, memcpy of its %zu bytes into "
        "fresh memory %.2f ms: ratio %.2f (target <= 2)\n",
        kChartSize.cx, kChartSize.cy, read, bytes.size(), copy, read / copy);
    std::printf("  on one thread %.2f ms: ratio %.2f\n", oneThread, oneThread / copy);
}

PROCESS_MEMORY_COUNTERS_EX Memory() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters;
}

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

int wmain(int argc, wchar_t** argv) {
    const bool pictureFilesOnly = argc > 1 && std::wstring(argv[1]) == L"picture-files";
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

    if (!pictureFilesOnly) MeasureGridMemory(zerka, folder);

    const Scenario scenarios[] = {
        {"today's stand-in: candle charts on black and white, drawn anew at every paint", Charts(4), "<= 0.25"},
        {"charts that paint from a ready bitmap: a typical chart with text",
         ReadyCharts(ChartLook::Candles, RGB(0xFF, 0xFF, 0xFF)), "<= 0.30"},
        {"charts that paint from a ready bitmap: a gradient with an anti-aliased curve",
         ReadyCharts(ChartLook::Gradient, RGB(0xFF, 0xFF, 0xFF)), "<= 0.30"},
        {"charts that paint from a ready bitmap: a busy chart of six panes",
         ReadyCharts(ChartLook::SixPanes, RGB(0xFF, 0xFF, 0xFF)), "<= 0.30"},
        {"charts that paint from a ready bitmap: the dark scheme", ReadyCharts(ChartLook::Candles, RGB(0, 0, 0)),
         "<= 0.30"},
    };
    // The processors this process may run on, which taskset narrows.
    DWORD_PTR processMask = 0, systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    std::printf("charts of %ldx%ld, %d processors, the median of %d rounds each\n", kChartSize.cx, kChartSize.cy,
                __builtin_popcountll(processMask), kRounds);
    if (!pictureFilesOnly) {
        for (const Scenario& scenario : scenarios) Run(zerka, scenario, folder, png);
    }
    const std::wstring renders = std::wstring(temp) + L"zerka-capture-bench-renders\\";
    CreateDirectoryW(renders.c_str(), nullptr);
    MeasureBmpReading(renders);
    for (const Scenario& scenario : scenarios) {
        // The four looks that paint from a ready bitmap, as the terminal's renderer draws them.
        if (scenario.charts[0].painting == ChartPainting::ReadyBitmap)
            RunFromFiles(zerka, scenario, folder, png, renders);
    }
    EmptyFolder(renders);
    RemoveDirectoryW(renders.c_str());

    for (const zerka::e2e::SeenMessageBox& box : watcher.Seen()) {
        std::string text(box.text.begin(), box.text.end());
        std::printf("message box: %s\n", std::string(text.begin(), std::find(text.begin(), text.end(), '\r')).c_str());
    }
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
    return 0;
}
