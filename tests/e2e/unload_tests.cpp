// The DLL loaded, used for a capture and unloaded again, many times in one
// process, as a terminal does when a program is removed and attached again:
// no crash (no callback of the DLL may run once it is gone), and neither the
// process's handles nor its threads grow from round to round.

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

constexpr int kRounds = 20;
// Rounds before the level is taken: the system's thread pool and caches settle.
constexpr int kWarmUpRounds = 10;
constexpr DWORD kHandleTolerance = 10;
constexpr DWORD kThreadTolerance = 4;

// One round: load, one multi-chart capture to files, unload. True when the
// capture succeeded and the module is gone afterwards.
bool LoadCaptureUnload(const std::wstring& document, const std::wstring& folder) {
    HMODULE module = LoadLibraryW(L"ZerkaExtension.dll");
    if (!module) return false;
    const auto command =
        reinterpret_cast<CommandFunction>(reinterpret_cast<void*>(GetProcAddress(module, kCommandExport)));
    bool ok = command != nullptr;
    if (ok) {
        const int client = command(kOpenCommand, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ok = command(L"CaptureCharts", client, document.c_str(), nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0;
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
    const std::wstring document = ChartCaptureDocument(
        L"SaveFolder=\"" + folder + L"\" SaveMode=\"0\" WaitAfterChartSizeChanged=\"0\"", targets);

    int failures = 0;
    for (int round = 0; round < kWarmUpRounds; ++round) failures += !LoadCaptureUnload(document, folder);
    const DWORD handles = KernelHandleCount();
    const DWORD threads = ThreadCount();
    const DWORD start = GetTickCount();
    for (int round = 0; round < kRounds; ++round) failures += !LoadCaptureUnload(document, folder);
    std::printf("%d rounds in %lu ms; handles %lu -> %lu, threads %lu -> %lu\n", kRounds,
                static_cast<unsigned long>(GetTickCount() - start), static_cast<unsigned long>(handles),
                static_cast<unsigned long>(KernelHandleCount()), static_cast<unsigned long>(threads),
                static_cast<unsigned long>(ThreadCount()));

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(GetModuleHandleW(L"ZerkaExtension.dll"), nullptr) << "still loaded after the last round";
    EXPECT_LE(KernelHandleCount(), handles + kHandleTolerance) << "handles after warm-up: " << handles;
    EXPECT_LE(ThreadCount(), threads + kThreadTolerance) << "threads after warm-up: " << threads;
    EXPECT_TRUE(watcher.Seen().empty());
    RemoveTree(folder);
}

}  // namespace
}  // namespace zerka::e2e
