// Eight threads calling into the DLL at once, as experts and scripts of one
// terminal do: no crash, no deadlock (a watchdog ends the process after a
// bound), client handles unique and dense, every result as documented. The
// chart windows belong to the main thread, which keeps pumping its messages
// like the terminal's does.

#include "dll_test.h"
#include "hardening_documents.h"
#include "message_box_watcher.h"
#include "shown_note_window.h"
#include "terminal_standin.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 2000;
constexpr DWORD kWatchdogMilliseconds = 240000;
// Above the note editor's smallest size, so the note keeps the size asked for.
constexpr int kNoteWidth = 240;
constexpr int kNoteHeight = 40;

uint32_t NoteColour(int thread) { return 0x102030u * static_cast<uint32_t>(thread + 1) & 0xFFFFFFu; }

constexpr size_t kFailuresKept = 20;

struct Mix {
    bool notes = false;
    bool captures = false;
};

// What one thread saw; checked on the main thread once all are done.
struct ThreadLog {
    std::vector<int> openedClients;
    std::vector<std::string> failures;
    std::atomic<int> calls{0};
    int clipboardRefusals = 0;
    int captures = 0;

    void Fail(const std::string& what) {
        if (failures.size() < kFailuresKept) failures.push_back(what);
    }
};

class Threads : public DllTest {
protected:
    void SetUp() override {
        DllTest::SetUp();
        folder = MakeProcessFolder(L"zerka-threads");
    }
    void TearDown() override { RemoveTree(folder); }

    // Pumps the main thread's messages until every worker is done, or fails
    // the whole program when they are not done within the bound.
    void PumpUntilDone(std::vector<std::thread>& workers, const std::vector<ThreadLog>& logs) {
        std::atomic<int> running{static_cast<int>(workers.size())};
        HANDLE allDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread joiner([&] {
            for (std::thread& worker : workers) worker.join();
            SetEvent(allDone);
        });
        const DWORD start = GetTickCount();
        while (MsgWaitForMultipleObjects(1, &allDone, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
            TerminalStandin::PumpMessages();
            if (GetTickCount() - start > kWatchdogMilliseconds) {
                std::printf("WATCHDOG: workers not done after %lu ms (deadlock?); calls per thread:",
                            static_cast<unsigned long>(kWatchdogMilliseconds));
                for (const ThreadLog& log : logs) std::printf(" %d", log.calls.load());
                std::printf("\n");
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
        joiner.join();
        CloseHandle(allDone);
    }

    void Worker(int id, const Mix& mix, const TerminalStandin* charts, ThreadLog& log) {
        const int own = dll.OpenClient();
        log.openedClients.push_back(own);
        const std::wstring file = folder + L"t" + std::to_wstring(id) + L".txt";
        WriteBytes(file, "present");
        const std::wstring shots = folder + L"shots-" + std::to_wstring(id) + L"\\";
        const std::wstring note = NoteDocument(kNoteWidth, kNoteHeight, NoteColour(id));
        std::vector<uint32_t> pixels(kNoteWidth * kNoteHeight);
        uint32_t random = 2463534242u * static_cast<uint32_t>(id + 1);
        auto next = [&random] {
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            return static_cast<int>(random);
        };
        // Past a few failures the rest of the run tells nothing new.
        for (int i = 0; i < kCallsPerThread && log.failures.size() < kFailuresKept; ++i, ++log.calls) {
            const std::string at = "thread " + std::to_string(id) + " call " + std::to_string(i) + ": ";
            Call call;
            call.client = own;
            switch (i % 10) {
                case 0: {
                    const int opened = dll.OpenClient();
                    if (opened < 0) log.Fail(at + "open gave " + std::to_string(opened));
                    log.openedClients.push_back(opened);
                    break;
                }
                case 1:
                    call.i1 = next();
                    call.i2 = next();
                    if (dll.Send(L"InitializeCaptureSettings", call) != 0) log.Fail(at + "InitializeCaptureSettings");
                    break;
                case 2: {
                    int answer = -7;
                    call.s1 = file.c_str();
                    call.io1 = &answer;
                    if (dll.Send(L"FileExists", call) != 0 || answer != 1) log.Fail(at + "FileExists");
                    break;
                }
                case 3: {
                    const std::wstring doomed = folder + L"d" + std::to_wstring(id) + L"-" + std::to_wstring(i);
                    WriteBytes(doomed, "x");
                    call.s1 = doomed.c_str();
                    if (dll.Send(L"DeleteFile", call) != 0 ||
                        GetFileAttributesW(doomed.c_str()) != INVALID_FILE_ATTRIBUTES)
                        log.Fail(at + "DeleteFile");
                    break;
                }
                case 4: {
                    wchar_t decoded[8] = L"";
                    call.s1 = L"6LK344GE";  // two Japanese characters
                    call.so1 = decoded;
                    call.i1 = 8;
                    if (dll.Send(L"Base64UTF8ToUnicodeString", call) != 0 || std::wstring(decoded) != L"\u8CB7\u3044")
                        log.Fail(at + "Base64UTF8ToUnicodeString");
                    break;
                }
                case 5: {
                    // Another thread may hold the clipboard at this moment: -1 is then the answer.
                    call.s1 = L"text from a thread";
                    const int result = dll.Send(L"SetClipboardText", call);
                    if (result == -1)
                        ++log.clipboardRefusals;
                    else if (result != 0)
                        log.Fail(at + "SetClipboardText gave " + std::to_string(result));
                    break;
                }
                case 6:
                    if (mix.notes) {
                        wchar_t name[48] = L"";
                        int flags = 0;
                        double area = 0;
                        call.s1 = note.c_str();
                        call.so3 = name;
                        call.i3 = 48;
                        call.io1 = &flags;
                        call.do2 = &area;
                        if (dll.Send(L"RenderMultilineText", call) != 0 || (flags & 0x8000) == 0 ||
                            std::wcslen(name) != 40 || static_cast<int>(area) != (kNoteWidth << 16 | kNoteHeight))
                            log.Fail(at + "RenderMultilineText");
                    }
                    break;
                case 7:
                    if (mix.notes) {
                        std::fill(pixels.begin(), pixels.end(), 0u);
                        call.io1 = reinterpret_cast<int*>(pixels.data());
                        call.i1 = static_cast<int>(pixels.size());
                        if (dll.Send(L"GetLastRenderedImage", call) != 0) {
                            log.Fail(at + "GetLastRenderedImage found nothing after a rendering");
                            break;
                        }
                        // Whole notes of one thread's colour, never a mix of two.
                        const uint32_t first = pixels[0];
                        bool known = false;
                        for (int t = 0; t < kThreads; ++t) known = known || first == (0xFF000000u | NoteColour(t));
                        if (!known || std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != first; }))
                            log.Fail(at + "GetLastRenderedImage gave a torn or foreign picture");
                    }
                    break;
                case 8:
                    if (mix.captures && charts && id < 2 && i % 50 == 8) {
                        const std::wstring document = ChartCaptureDocument(
                            L"SaveFolder=\"" + shots + L"\" FileNameBase=\"t" + std::to_wstring(id) + L"-\"",
                            TargetElement(TerminalStandin::HandleText(charts->DrawingArea(static_cast<size_t>(id)))));
                        call.s1 = document.c_str();
                        if (dll.Send(L"CaptureCharts", call) != 0) log.Fail(at + "CaptureCharts");
                        size_t pictures = 0;
                        for (const std::wstring& name : FilesIn(shots)) {
                            if (!EndsWith(name, L".png")) continue;
                            ++pictures;
                            const std::string defect = PngDefect(ReadBytes(shots + name));
                            if (!defect.empty()) log.Fail(at + "picture " + defect);
                            DeleteFileW((shots + name).c_str());
                        }
                        if (pictures != 1)
                            log.Fail(at + "CaptureCharts wrote " + std::to_string(pictures) + " pictures");
                        ++log.captures;
                    }
                    break;
                default: {
                    Call unknown;
                    unknown.client = 0x7FFFFFF0;
                    wchar_t version[8];
                    if (dll.Send(L"FileExists", unknown) != -1 || dll.GetVersion(version, 8) != 5)
                        log.Fail(at + "unknown handle or version");
                    break;
                }
            }
        }
    }

    void RunMix(const Mix& mix) {
        std::unique_ptr<TerminalStandin> charts;
        if (mix.captures) charts = std::make_unique<TerminalStandin>(NoiseCharts(2), SIZE{620, 220});
        MessageBoxWatcher watcher;
        const int before = dll.OpenClient();
        std::vector<ThreadLog> logs(kThreads);
        std::vector<std::thread> workers;
        const DWORD start = GetTickCount();
        for (int id = 0; id < kThreads; ++id) {
            workers.emplace_back([this, id, &mix, &charts, &logs] { Worker(id, mix, charts.get(), logs[id]); });
        }
        PumpUntilDone(workers, logs);
        const DWORD elapsed = GetTickCount() - start;
        const int after = dll.OpenClient();

        std::set<int> handles{before, after};
        size_t opened = 2;
        int refusals = 0, captures = 0;
        for (int id = 0; id < kThreads; ++id) {
            for (const std::string& failure : logs[id].failures) ADD_FAILURE() << failure;
            for (int handle : logs[id].openedClients) handles.insert(handle);
            opened += logs[id].openedClients.size();
            refusals += logs[id].clipboardRefusals;
            captures += logs[id].captures;
        }
        std::printf("%d threads x %d calls in %lu ms; %zu clients opened; %d clipboard refusals; %d captures\n",
                    kThreads, kCallsPerThread, static_cast<unsigned long>(elapsed), opened, refusals, captures);
        EXPECT_EQ(handles.size(), opened) << "a client handle was given out twice";
        EXPECT_EQ(*handles.begin(), before);
        EXPECT_EQ(*handles.rbegin(), after) << "client handles are not dense";
        EXPECT_EQ(static_cast<size_t>(after - before + 1), opened);
        for (const SeenMessageBox& box : watcher.Seen()) {
            ADD_FAILURE() << "unexpected box: " << std::string(box.text.begin(), box.text.end());
        }
    }

    std::wstring folder;
};

class ThreadsWithNotes : public Threads {};
class ThreadsWithCaptures : public Threads {};

TEST_F(Threads, UtilityAndSettingsCalls) { RunMix({}); }

TEST_F(ThreadsWithNotes, NoteRenderingAndFetching) { RunMix({true, false}); }

TEST_F(ThreadsWithCaptures, CapturesFromTwoThreadsOnChartsOfTheMainThread) { RunMix({true, true}); }

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t kind[16] = L"";
    GetClassNameW(window, kind, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(kind) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// While one thread sits in a message box, the calls of the others go on: no
// lock of the DLL is held across a modal window.
// `sendFailing` makes a call that shows a box on the calling thread and
// gives its result; the box must start with `boxTextStart`.
void OthersGoOnWhileOneSitsInABox(ZerkaDll& dll, const std::function<int()>& sendFailing,
                                  const std::wstring& boxTextStart) {
    constexpr int kCallsWhileOpen = 300;
    std::atomic<int> othersCalls{0};
    std::atomic<bool> stop{false};
    std::atomic<int> callsWhenShown{-1}, callsWhenClosed{-1};
    std::wstring shownText;

    std::thread holder([&] {
        const DWORD start = GetTickCount();
        HWND box = nullptr;
        while (!box && GetTickCount() - start < 20000) {
            Sleep(10);
            EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&box));
        }
        if (!box) return;
        callsWhenShown = othersCalls.load();
        wchar_t text[512] = L"";
        GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 512);
        shownText = text;
        const DWORD shown = GetTickCount();
        while (othersCalls - callsWhenShown < kCallsWhileOpen && GetTickCount() - shown < 10000) Sleep(10);
        callsWhenClosed = othersCalls.load();
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });

    std::vector<std::thread> others;
    for (int id = 0; id < kThreads - 1; ++id) {
        others.emplace_back([&, id] {
            const int own = dll.OpenClient();
            const std::wstring base64 = L"QUJD";
            while (!stop) {
                Call call;
                call.client = own;
                wchar_t decoded[8] = L"";
                call.s1 = base64.c_str();
                call.so1 = decoded;
                call.i1 = 8;
                if (dll.Send(L"Base64UTF8ToUnicodeString", call) == 0 && std::wstring(decoded) == L"ABC") ++othersCalls;
                call.i1 = id;
                if (dll.Send(L"InitializeCaptureSettings", call) == 0 && dll.OpenClient() >= 0) ++othersCalls;
            }
        });
    }
    const int result = sendFailing();
    stop = true;
    holder.join();
    for (std::thread& other : others) other.join();

    EXPECT_EQ(result, -1);
    ASSERT_GE(callsWhenShown.load(), 0) << "no box was shown";
    EXPECT_EQ(shownText.rfind(boxTextStart, 0), 0u);
    std::printf("calls of the other threads while the box was open: %d\n", callsWhenClosed - callsWhenShown);
    EXPECT_GE(callsWhenClosed - callsWhenShown, kCallsWhileOpen) << "the other threads were blocked by the box";
}

TEST_F(Threads, OthersGoOnWhileOneSitsInTheDispatchersBox) {
    OthersGoOnWhileOneSitsInABox(
        dll,
        [this] {
            Call failing;
            failing.client = dll.OpenClient();
            return dll.Send(nullptr, failing);
        },
        L"ArgumentError");
}

TEST_F(ThreadsWithCaptures, OthersGoOnWhileOneSitsInTheSaveFailureBox) {
    const std::wstring unusable =
        ChartCaptureDocument(L"SaveFolder=\"" + folder + std::wstring(40000, L'a') + L"\"", TargetElement(L"0"));
    OthersGoOnWhileOneSitsInABox(
        dll,
        [&] {
            Call failing;
            failing.client = dll.OpenClient();
            failing.s1 = unusable.c_str();
            return dll.Send(L"CaptureCharts", failing);
        },
        L"Failed to save the capture to the file.");
}

// Watches this process's windows of the note class from a thread of its own
// and keeps every one it saw visible, with where it stood.
class NoteWindowWatcher {
public:
    NoteWindowWatcher()
        : thread_([this] {
              while (!stop_) {
                  Look();
                  SwitchToThread();
              }
          }) {}
    ~NoteWindowWatcher() { Stop(); }
    NoteWindowWatcher(const NoteWindowWatcher&) = delete;
    NoteWindowWatcher& operator=(const NoteWindowWatcher&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    void Look() {
        HWND window = FindShownNoteWindow();
        if (!window) return;
        RECT at{};
        GetWindowRect(window, &at);
        std::lock_guard<std::mutex> lock(mutex_);
        if (seen_.size() < kFailuresKept) {
            seen_.push_back("(" + std::to_string(at.left) + "," + std::to_string(at.top) + ")-(" +
                            std::to_string(at.right) + "," + std::to_string(at.bottom) + ")");
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::thread thread_;
};

// A rendering is drawn without its window ever being shown, not even for a
// moment or far away: whatever watches the screen sees no note window.
TEST_F(ThreadsWithCaptures, NotesRenderWithoutShowingAWindowBesideCaptures) {
    constexpr int kRenderers = 4;
    constexpr int kRoundsOfAnchors = 6;
    const TerminalStandin charts(NoiseCharts(2), SIZE{620, 220});
    NoteWindowWatcher watcher;
    std::vector<ThreadLog> logs(kRenderers + 2);
    std::vector<std::thread> workers;
    for (int id = 0; id < kRenderers; ++id) {
        workers.emplace_back([this, id, &logs] {
            Call call;
            call.client = dll.OpenClient();
            for (int i = 0; i < kRoundsOfAnchors * 9; ++i, ++logs[id].calls) {
                const int anchor = i % 9;
                const std::wstring note =
                    L"<EditMultilineText ImageDirectory=\"notes\" X=\"" + std::to_wstring(300 + 150 * id + 7 * i) +
                    L"\" Y=\"" + std::to_wstring(200 + 13 * i) + L"\" Width=\"" + std::to_wstring(240 + i) +
                    L"\" Height=\"100\" Anchor=\"" + std::to_wstring(anchor) + L"\" UserText=\"bm90ZQ==\"/>";
                call.s1 = note.c_str();
                if (dll.Send(L"RenderMultilineText", call) != 0) {
                    logs[id].Fail("thread " + std::to_string(id) + " anchor " + std::to_string(anchor) +
                                  ": RenderMultilineText");
                }
            }
        });
    }
    for (int id = 0; id < 2; ++id) {
        workers.emplace_back([this, id, &charts, &logs] {
            ThreadLog& log = logs[kRenderers + id];
            Call call;
            call.client = dll.OpenClient();
            const std::wstring document = ChartCaptureDocument(
                L"SaveFolder=\"" + folder + L"shots-" + std::to_wstring(id) + L"\\\"",
                TargetElement(TerminalStandin::HandleText(charts.DrawingArea(static_cast<size_t>(id)))));
            call.s1 = document.c_str();
            for (int i = 0; i < 4; ++i, ++log.calls) {
                if (dll.Send(L"CaptureCharts", call) != 0) log.Fail("capture " + std::to_string(i));
            }
        });
    }
    PumpUntilDone(workers, logs);
    watcher.Stop();
    for (const ThreadLog& log : logs) {
        for (const std::string& failure : log.failures) ADD_FAILURE() << failure;
    }
    for (const std::string& seen : watcher.Seen()) ADD_FAILURE() << "a note window was visible at " << seen;
}

}  // namespace
}  // namespace zerka::e2e
