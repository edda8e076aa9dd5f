// Captures onto a drive until it is full (full_disk_test.sh maps a small
// tmpfs as a Wine drive and passes its root). The run that does not fit must
// end in the save-failure box with -1, leave no cut-short picture or report
// under a final name, and every earlier capture must stay as it was written.
// Usage: full_disk_tests <drive root, e.g. R:\>

#include "hardening_documents.h"
#include "message_box_watcher.h"
#include "terminal_standin.h"
#include "zerka_dll.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr int kMostRuns = 200;
const wchar_t kSaveFailure[] = L"Failed to save the capture to the file.";

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t unit : text) narrow += unit < 128 ? static_cast<char>(unit) : '?';
    return narrow;
}

class FullDisk {
public:
    FullDisk(ZerkaDll& dll, HWND chart, std::wstring root)
        : dll_(dll), chart_(TerminalStandin::HandleText(chart)), shots_(root + L"shots\\") {
        client_ = dll_.OpenClient();
        Call configure;
        configure.client = client_;
        configure.i2 = 0x100 | 5;  // reports beside the pictures
        dll_.Send(L"InitializeCaptureSettings", configure);
    }

    int Capture(int run) {
        const std::wstring document = ChartCaptureDocument(
            L"SaveFolder=\"" + shots_ + L"\" FileNameBase=\"run" + std::to_wstring(run) + L"-\"",
            TargetElement(chart_) +
                L"<Trades><T IsBuy=\"true\" EntryTime=\"2024.03.05 14:07\" ExitTime=\"2024.03.05 15:07\" "
                L"EntryPrice=\"1.1\" ExitPrice=\"1.2\" ProfitInPips=\"10\"/></Trades>");
        return Send(L"CaptureCharts", document);
    }

    int CaptureTerminal() {
        const std::wstring document = L"<MetatraderCaptureSetting SaveFolder=\"" + shots_ +
                                      L"\" FileNameBase=\"terminal-\" Window=\"" + chart_ +
                                      L"\" ChartDescriptionWindow=\"" + chart_ + L"\"/>";
        return Send(L"CaptureMetatrader", document);
    }

    // Remembers the files that are new since the last call, as they are now.
    void RecordNewFiles() {
        for (const std::wstring& name : FilesIn(shots_)) {
            if (!written_.count(name)) written_[name] = ReadBytes(shots_ + name);
        }
    }

    // Every file in the folder is either an earlier capture, unchanged, or a
    // whole picture or report that the failed run managed to finish.
    bool CheckFolder() {
        bool ok = true;
        const std::vector<uint8_t>* report = FirstReport();
        for (const std::wstring& name : FilesIn(shots_)) {
            const std::vector<uint8_t> bytes = ReadBytes(shots_ + name);
            const auto earlier = written_.find(name);
            if (earlier != written_.end()) {
                if (bytes != earlier->second) {
                    std::printf("FAIL: earlier capture %s changed\n", Narrow(name).c_str());
                    ok = false;
                }
            } else if (EndsWith(name, L".png")) {
                const std::string defect = PngDefect(bytes);
                if (!defect.empty()) {
                    std::printf("FAIL: %s under a final name: %s\n", Narrow(name).c_str(), defect.c_str());
                    ok = false;
                }
            } else if (EndsWith(name, L".txt")) {
                if (!report || bytes != *report) {
                    std::printf("FAIL: report %s is not whole (%zu bytes)\n", Narrow(name).c_str(), bytes.size());
                    ok = false;
                }
            } else {
                std::printf("FAIL: left-over file %s (%zu bytes) takes the space\n", Narrow(name).c_str(),
                            bytes.size());
                ok = false;
            }
        }
        for (const auto& [name, bytes] : written_) {
            if (EndsWith(name, L".png") && !PngDefect(bytes).empty()) {
                std::printf("FAIL: capture %s that succeeded is not a whole PNG\n", Narrow(name).c_str());
                ok = false;
            }
        }
        return ok;
    }

    // Frees the space of the first `runs` runs' files.
    void DeleteFirstRuns(int runs) {
        for (int run = 0; run < runs; ++run) {
            const std::wstring prefix = L"run" + std::to_wstring(run) + L"-";
            for (auto it = written_.begin(); it != written_.end();) {
                if (it->first.rfind(prefix, 0) == 0) {
                    DeleteFileW((shots_ + it->first).c_str());
                    it = written_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    size_t FileCount() const { return written_.size(); }

private:
    int Send(const wchar_t* command, const std::wstring& document) {
        Call call;
        call.client = client_;
        call.s1 = document.c_str();
        const int result = dll_.Send(command, call);
        TerminalStandin::PumpMessages();
        return result;
    }

    const std::vector<uint8_t>* FirstReport() const {
        for (const auto& [name, bytes] : written_) {
            if (EndsWith(name, L".txt")) return &bytes;
        }
        return nullptr;
    }

    ZerkaDll& dll_;
    const std::wstring chart_;
    std::wstring shots_;
    int client_ = 0;
    std::map<std::wstring, std::vector<uint8_t>> written_;
};

// The one box the failed run must show, and no other.
bool SawOnlySaveFailure(MessageBoxWatcher& watcher, size_t before, const char* what) {
    const auto seen = watcher.Seen();
    if (seen.size() != before + 1) {
        std::printf("FAIL: %s showed %zu boxes, expected the save-failure box\n", what, seen.size() - before);
        for (size_t i = before; i < seen.size(); ++i) std::printf("  box: %s\n", Narrow(seen[i].text).c_str());
        return false;
    }
    const SeenMessageBox& box = seen.back();
    if (box.caption != L"Zerka" || box.text.rfind(kSaveFailure, 0) != 0) {
        std::printf("FAIL: %s showed \"%s\" captioned \"%s\"\n", what, Narrow(box.text).c_str(),
                    Narrow(box.caption).c_str());
        return false;
    }
    std::printf("%s: %s\n", what, Narrow(box.text).c_str());
    return true;
}

// Takes whatever room the failed run left, so that nothing fits any more.
void FillUp(const std::wstring& root) {
    HANDLE file = CreateFileW((root + L"filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::vector<char> block(4096, 'f');
    DWORD written = 0;
    while (WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
           written == block.size()) {
    }
    CloseHandle(file);
}

void PrintFreeSpace(const std::wstring& root, const char* when) {
    ULARGE_INTEGER free{}, total{};
    GetDiskFreeSpaceExW(root.c_str(), &free, &total, nullptr);
    std::printf("%s: %.2f MiB free of %.2f MiB\n", when, free.QuadPart / 1048576.0, total.QuadPart / 1048576.0);
}

int Main(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: full_disk_tests <drive root>\n");
        return 2;
    }
    const std::wstring root = argv[1];
    ZerkaDll& dll = ZerkaDll::Instance();
    if (!dll.Loaded()) {
        std::printf("ZerkaExtension.dll or its exports not found\n");
        return 1;
    }
    const TerminalStandin charts(NoiseCharts(1), {256, 196});
    PrintFreeSpace(root, "before");
    MessageBoxWatcher watcher;
    FullDisk disk(dll, charts.DrawingArea(0), root);
    bool ok = true;

    int run = 0, result = 0;
    for (; run < kMostRuns; ++run) {
        result = disk.Capture(run);
        if (result != 0) break;
        disk.RecordNewFiles();
        if (!watcher.Seen().empty()) break;
    }
    std::printf("%d captures fitted (%zu files); run %d gave %d\n", run, disk.FileCount(), run, result);
    PrintFreeSpace(root, "when full");
    if (run == 0 || run == kMostRuns || result != -1) {
        std::printf("FAIL: expected some captures to fit and then -1\n");
        return 1;
    }
    ok &= SawOnlySaveFailure(watcher, 0, "the capture that did not fit");
    ok &= disk.CheckFolder();

    FillUp(root);
    PrintFreeSpace(root, "after filling the rest");
    const size_t boxes = watcher.Seen().size();
    const int terminal = disk.CaptureTerminal();
    std::printf("terminal capture onto the full drive gave %d\n", terminal);
    ok &= terminal == -1 && SawOnlySaveFailure(watcher, boxes, "the terminal capture on the full drive");
    ok &= disk.CheckFolder();

    // Once there is room again, captures succeed again.
    disk.DeleteFirstRuns(3);
    const size_t boxesBefore = watcher.Seen().size();
    const int again = disk.Capture(kMostRuns);
    std::printf("capture after freeing three runs gave %d\n", again);
    if (again != 0 || watcher.Seen().size() != boxesBefore) {
        std::printf("FAIL: expected 0 and no box once there is room again\n");
        ok = false;
    }
    ok &= disk.CheckFolder();
    std::printf("%s\n", ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zerka::e2e

int wmain(int argc, wchar_t** argv) { return zerka::e2e::Main(argc, argv); }
