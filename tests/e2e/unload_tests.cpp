// The DLL loaded, used for a capture and unloaded again, many times in one
// process, as a terminal does when a program is removed and attached again:
// no crash (no callback of the DLL may run once it is gone), no thread left
// behind, and no handle beyond what loading and unloading alone leave.
// NOTE: under Wine the MinGW thread runtime, linked into the DLL, leaves
// handles behind at each unload: two for a load alone in the 32-bit DLL, and
// in both DLLs two more for the calling thread's own record once that thread
// has waited or joined through it (measured with a DLL of a few lines). The
// rounds that only load and unload measure the first share; the second is
// allowed for per round.

#include "hardening_documents.h"
#include "message_box_watcher.h"
#include "process_counts.h"
#include "terminal_standin.h"
#include "test_files.h"
#include "zerka_dll.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zerka::e2e {
namespace {

constexpr int kRounds = 200;
// Rounds before the level is taken: the system's thread pool and caches settle.
constexpr int kWarmUpRounds = 10;
// Far below one handle a round: a leak of the capture itself shows as hundreds.
constexpr double kHandleTolerance = 40;
constexpr double kRuntimeHandlesPerRound = 2;
constexpr DWORD kThreadTolerance = 4;

bool LoadUnload() {
    HMODULE module = LoadLibraryW(L"ZerkaExtension.dll");
    if (!module) return false;
    FreeLibrary(module);
    return true;
}

// One round: load, a capture to a file, unload. True when the capture
// succeeded.
bool LoadCaptureUnload(const std::wstring& document, const std::wstring& folder) {
    HMODULE module = LoadLibraryW(L"ZerkaExtension.dll");
    if (!module) return false;
    const auto command =
        reinterpret_cast<CommandFunction>(reinterpret_cast<void*>(GetProcAddress(module, kCommandExport)));
    bool ok = command != nullptr;
    if (ok) {
        const int client = command(kOpenCommand, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ok = command(L"CaptureCharts", client, document.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
    }
    FreeLibrary(module);
    for (const std::wstring& name : FilesIn(folder)) DeleteFileW((folder + name).c_str());
    TerminalStandin::PumpMessages();
    return ok;
}

TEST(Unload, HundredsOfLoadCaptureUnloadRoundsNeitherCrashNorLeak) {
    const std::wstring folder = MakeProcessFolder(L"zerka-unload");
    const TerminalStandin charts(NoiseCharts(1), {620, 440});
    MessageBoxWatcher watcher;
    std::wstring targets;
    for (size_t chart = 0; chart < charts.ChartCount(); ++chart)
        targets += TargetElement(TerminalStandin::HandleText(charts.DrawingArea(chart)));
    const std::wstring document =
        ChartCaptureDocument(L"SaveFolder=\"" + folder + L"\" SaveMode=\"0\" WaitAfterChartSizeChanged=\"0\"", targets);

    int failures = 0;
    for (int round = 0; round < kWarmUpRounds; ++round) failures += !LoadCaptureUnload(document, folder);
    const DWORD threads = ThreadCount();

    const DWORD beforeLoads = KernelHandleCount();
    for (int round = 0; round < kRounds; ++round) failures += !LoadUnload();
    const DWORD beforeCaptures = KernelHandleCount();
    const DWORD start = GetTickCount();
    for (int round = 0; round < kRounds; ++round) failures += !LoadCaptureUnload(document, folder);
    const DWORD elapsed = GetTickCount() - start;
    const DWORD after = KernelHandleCount();
    const double loadsGrowth = static_cast<double>(beforeCaptures) - beforeLoads;
    const double capturesGrowth = static_cast<double>(after) - beforeCaptures;
    std::printf(
        "%d rounds of load and unload: handles grew by %.0f; %d rounds with a capture, in %lu ms: by %.0f;"
        " threads %lu after warm-up, %lu at the end\n",
        kRounds, loadsGrowth, kRounds, static_cast<unsigned long>(elapsed), capturesGrowth,
        static_cast<unsigned long>(threads), static_cast<unsigned long>(ThreadCount()));

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(GetModuleHandleW(L"ZerkaExtension.dll"), nullptr) << "still loaded after the last round";
    EXPECT_LE(capturesGrowth, loadsGrowth + kRounds * kRuntimeHandlesPerRound + kHandleTolerance);
    EXPECT_LE(ThreadCount(), threads + kThreadTolerance);
    EXPECT_TRUE(watcher.Seen().empty());
    RemoveTree(folder);
}

}  // namespace
}  // namespace zerka::e2e
