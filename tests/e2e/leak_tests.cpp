// Many captures (files, grid, clipboard) and note renderings in one process:
// the process's handles, GDI and USER objects and private bytes must come back
// to their level after the first runs. Prints the figures it measured.
// Usage: leak_tests [--runs N]   (N captures and N renderings; default 500)

#include "hardening_documents.h"
#include "message_box_watcher.h"
#include "process_counts.h"
#include "terminal_standin.h"
#include "zerka_dll.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

// Runs of each kind before the level is taken: caches, the heap and the
// first-use state of the DLL and of the system settle there.
constexpr int kWarmUpRuns = 30;

struct Level {
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    SIZE_T privateBytes = 0;
};

// Growth above the level after warm-up that still counts as coming back.
// One leaked picture per run would grow private bytes by the run count
// times about a megabyte; one leaked object by the run count.
constexpr DWORD kHandleTolerance = 10;
constexpr DWORD kGuiObjectTolerance = 10;
constexpr SIZE_T kPrivateBytesTolerance = SIZE_T{6} << 20;

// NOTE: Wine 8 answers 0 to GetProcessHandleCount, GetGuiResources and the
// PrivateUsage field. The counts are then taken another way: kernel handles
// as process_counts.h does, GDI objects from the process's GDI handle table
// (only the 64-bit Wine fills its address in the PEB), USER objects as the
// windows of this process, private bytes from PagefileUsage (the same commit
// charge on Windows).

DWORD GdiTableCount() {
#ifdef _WIN64
    constexpr size_t kTableAddressInPeb = 0xF8;
    constexpr size_t kEntrySize = 24;
    constexpr size_t kTypeInEntry = 14;
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return 0;
    const auto* peb = reinterpret_cast<const uint8_t*>(basic.PebBaseAddress);
    const auto* table = *reinterpret_cast<const uint8_t* const*>(peb + kTableAddressInPeb);
    if (!table) return 0;
    DWORD count = 0;
    for (size_t entry = 0; entry < 0x10000; ++entry) count += table[entry * kEntrySize + kTypeInEntry] != 0;
    return count;
#else
    return 0;
#endif
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<DWORD*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

DWORD OwnWindowCount() {
    DWORD count = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
    for (HWND message = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); message;
         message = FindWindowExW(HWND_MESSAGE, message, nullptr, nullptr)) {
        CountWindow(message, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

Level Measure() {
    Level level;
    level.handles = KernelHandleCount();
    level.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (level.gdiObjects == 0) level.gdiObjects = GdiTableCount();
    level.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (level.userObjects == 0) level.userObjects = OwnWindowCount();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        level.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    return level;
}

void Print(const char* when, const Level& level) {
    std::printf("%-28s handles %5lu  GDI %5lu  USER %5lu  private %8.2f MiB\n", when,
                static_cast<unsigned long>(level.handles), static_cast<unsigned long>(level.gdiObjects),
                static_cast<unsigned long>(level.userObjects), level.privateBytes / 1048576.0);
    std::fflush(stdout);
}

class Runner {
public:
    Runner(ZerkaDll& dll, const TerminalStandin& charts, std::wstring folder) : dll_(dll), folder_(std::move(folder)) {
        client_ = dll_.OpenClient();
        Call configure;
        configure.client = client_;
        configure.i2 = 0x100 | 5;  // reports beside the pictures, five price digits
        dll_.Send(L"InitializeCaptureSettings", configure);

        std::wstring targets;
        for (size_t chart = 0; chart < charts.ChartCount(); ++chart)
            targets += TargetElement(TerminalStandin::HandleText(charts.DrawingArea(chart)));
        const std::wstring trades =
            L"<Trades><T IsBuy=\"true\" EntryTime=\"2024.03.05 14:07\" ExitTime=\"2024.03.05 15:07\" "
            L"EntryPrice=\"1.1\" ExitPrice=\"1.2\" ProfitInPips=\"10\"/></Trades>";
        const std::wstring common =
            L"WaitAfterChartSizeChanged=\"0\" ShowImageCopiedToClipboardMessage=\"false\" "
            L"CursorTime=\"2024.03.05 14:07\"";
        captures_ = {
            ChartCaptureDocument(L"SaveFolder=\"" + folder_ + L"\" SaveMode=\"0\" " + common, targets + trades),
            ChartCaptureDocument(L"SaveFolder=\"" + folder_ + L"\" SaveMode=\"2\" " + common, targets + trades),
            ChartCaptureDocument(L"SaveFolder=\"{Clipboard}\" " + common,
                                 TargetElement(TerminalStandin::HandleText(charts.DrawingArea(0))) + trades),
        };
        note_ = NoteDocument(120, 60, 0x336699, L"bGVhayB0ZXN0IOiyt+OBhA==");
        pixels_.resize(120 * 60);
    }

    bool Capture(int run) {
        Call call;
        call.client = client_;
        call.s1 = captures_[static_cast<size_t>(run) % captures_.size()].c_str();
        const bool ok = dll_.Send(L"CaptureCharts", call) == 0;
        for (const std::wstring& name : FilesIn(folder_)) DeleteFileW((folder_ + name).c_str());
        TerminalStandin::PumpMessages();
        return ok;
    }

    bool Render(int run) {
        RenderOutputs outputs;
        Call call;
        call.client = client_;
        call.s1 = note_.c_str();
        call.i1 = 128;
        call.i2 = 64;
        call.i3 = 64;
        outputs.BindTo(call);
        if (dll_.Send(L"RenderMultilineText", call) != 0) return false;
        Call fetch;
        fetch.client = client_;
        fetch.io1 = reinterpret_cast<int*>(pixels_.data());
        fetch.i1 = static_cast<int>(pixels_.size());
        fetch.i2 = run % 2;  // every other fetch empties the store
        return dll_.Send(L"GetLastRenderedImage", fetch) == 0;
    }

private:
    ZerkaDll& dll_;
    std::wstring folder_;
    int client_ = 0;
    std::vector<std::wstring> captures_;
    std::wstring note_;
    std::vector<uint32_t> pixels_;
};

int RunsFromArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) return std::atoi(argv[i + 1]);
    }
    return 500;
}

bool Within(const char* what, double grown, double tolerance, const char* unit) {
    const bool ok = grown <= tolerance;
    std::printf("%-14s grew by %10.2f %s (tolerance %.2f %s): %s\n", what, grown, unit, tolerance, unit,
                ok ? "ok" : "LEAK");
    return ok;
}

int Main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv);
    ZerkaDll& dll = ZerkaDll::Instance();
    if (!dll.Loaded()) {
        std::printf("ZerkaExtension.dll or its exports not found\n");
        return 1;
    }
    const std::wstring folder = MakeProcessFolder(L"zerka-leaks");

    const TerminalStandin charts(NoiseCharts(3), {620, 440});
    MessageBoxWatcher watcher;
    Runner runner(dll, charts, folder);
    int failures = 0;
    auto runBoth = [&](int run) {
        if (!runner.Capture(run)) ++failures;
        if (!runner.Render(run)) ++failures;
    };

    Print("start", Measure());
    for (int run = 0; run < kWarmUpRuns; ++run) runBoth(run);
    if (failures) {
        std::printf("FAILED: %d of the warm-up runs failed; the figures would mean nothing\n", failures);
        for (const SeenMessageBox& box : watcher.Seen()) {
            std::printf("box: %s\n", std::string(box.text.begin(), box.text.end()).c_str());
            break;
        }
        return 1;
    }
    const Level level = Measure();
    Print("after warm-up", level);
    const DWORD start = GetTickCount();
    Level last = level;
    for (int run = 0; run < runs; ++run) {
        runBoth(run);
        if ((run + 1) % 100 == 0 || run + 1 == runs) {
            last = Measure();
            Print(("after " + std::to_string(run + 1) + " of each").c_str(), last);
        }
    }
    const DWORD elapsed = GetTickCount() - start;
    std::printf("%d captures (files, grid, clipboard in turn) and %d renderings in %lu ms\n", runs, runs,
                static_cast<unsigned long>(elapsed));

    bool ok = failures == 0 && watcher.Seen().empty();
    if (failures) std::printf("%d runs failed\n", failures);
    for (const SeenMessageBox& box : watcher.Seen()) {
        std::printf("unexpected box: %s\n", std::string(box.text.begin(), box.text.end()).c_str());
    }
    auto grown = [](auto after, auto before) { return static_cast<double>(after) - static_cast<double>(before); };
    ok &= Within("handles", grown(last.handles, level.handles), kHandleTolerance, "");
    if (level.gdiObjects == 0 && last.gdiObjects == 0) {
        std::printf("GDI objects: not reported by this system\n");
    } else {
        ok &= Within("GDI objects", grown(last.gdiObjects, level.gdiObjects), kGuiObjectTolerance, "");
    }
    ok &= Within("USER objects", grown(last.userObjects, level.userObjects), kGuiObjectTolerance, "");
    ok &= Within("private bytes", grown(last.privateBytes, level.privateBytes) / 1048576.0,
                 kPrivateBytesTolerance / 1048576.0, "MiB");
    RemoveTree(folder);
    std::printf("%s\n", ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zerka::e2e

int main(int argc, char** argv) { return zerka::e2e::Main(argc, argv); }
