// Hostile arguments through both exports: null pointers, absurd capacities and
// handles, huge and malformed documents, odd paths. Every case must give its
// documented result, with or without a box as the command's rules say, and the
// process must live. Each case's name is printed before it runs, so a crash
// shows where it happened.

#include "clipboard_holder.h"
#include "dll_test.h"
#include "hardening_documents.h"
#include "message_box_watcher.h"
#include "test_text.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zerka::e2e {
namespace {

// The dispatcher's answer after it has shown an error in its plain box.
constexpr int kReportedError = -1;

enum class Box { None, Plain, Zerka };

struct Case {
    Case(
        std::string name, std::function<int()> call, int expected, Box box = Box::None, std::wstring boxTextStart = L"",
        std::function<void()> after = [] {})
        : name(std::move(name)),
          call(std::move(call)),
          expected(expected),
          box(box),
          boxTextStart(std::move(boxTextStart)),
          after(std::move(after)) {}

    std::string name;
    std::function<int()> call;
    int expected;
    Box box;
    std::wstring boxTextStart;    // checked when not empty
    std::function<void()> after;  // further checks of what the call left
};

constexpr size_t kSixteenMegabytes = size_t{16} << 20;

const wchar_t* const kCommands[] = {
    L"InitializeCaptureSettings", L"CaptureCharts",        L"CaptureMetatrader", L"EditMultilineText",
    L"RenderMultilineText",       L"GetLastRenderedImage", L"DeleteFile",        L"FileExists",
    L"Base64UTF8ToUnicodeString", L"SetClipboardText",
};

// Ends the process with the running case's name when a call never returns.
class Watchdog {
public:
    explicit Watchdog(DWORD boundMilliseconds)
        : thread_([this, boundMilliseconds] {
              std::string last;
              DWORD quiet = 0;
              while (!stop_) {
                  Sleep(100);
                  const std::string now = Current();
                  quiet = now == last ? quiet + 100 : 0;
                  last = now;
                  if (quiet > boundMilliseconds) {
                      std::printf("WATCHDOG: case \"%s\" still running after %lu ms\n", now.c_str(),
                                  static_cast<unsigned long>(boundMilliseconds));
                      std::fflush(stdout);
                      TerminateProcess(GetCurrentProcess(), 3);
                  }
              }
          }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    void Enter(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = name;
    }

private:
    std::string Current() {
        std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string current_;
    std::thread thread_;
};

class Hostile : public ClientWithFolder {
protected:
    Hostile() : ClientWithFolder(L"zerka-hostile") {}

    void Run(const std::vector<Case>& cases) {
        static Watchdog watchdog(60000);
        MessageBoxWatcher watcher;
        for (const Case& c : cases) {
            std::printf("  case: %s\n", c.name.c_str());
            std::fflush(stdout);
            watchdog.Enter(c.name);
            SCOPED_TRACE(c.name);
            const size_t boxesBefore = watcher.Seen().size();
            EXPECT_EQ(c.call(), c.expected);
            const auto seen = watcher.Seen();
            const size_t boxes = seen.size() - boxesBefore;
            if (c.box == Box::None) {
                EXPECT_EQ(boxes, 0u) << "unexpected box: " << Utf8(seen.back().text);
            } else if (boxes != 1) {
                ADD_FAILURE() << "expected one box, saw " << boxes;
            } else {
                const SeenMessageBox& box = seen.back();
                EXPECT_EQ(box.caption, c.box == Box::Zerka ? L"Zerka" : L"");
                EXPECT_EQ(box.icon, c.box == Box::Zerka ? L"warning" : L"") << Utf8(box.text);
                if (!c.boxTextStart.empty()) {
                    EXPECT_EQ(box.text.rfind(c.boxTextStart, 0), 0u) << Utf8(box.text);
                }
            }
            c.after();
            watchdog.Enter("(between cases)");
        }
    }

    int Send(const wchar_t* command, const std::wstring& s1) {
        Call call;
        call.client = client;
        call.s1 = s1.c_str();
        return dll.Send(command, call);
    }

    int SendNull(const wchar_t* command) {
        Call call;
        call.client = client;
        return dll.Send(command, call);
    }

    std::wstring NewFile(const std::wstring& name, const std::string& contents = "sentinel") {
        const std::wstring path = folder + name;
        EXPECT_TRUE(WriteBytes(path, contents));
        return path;
    }

    static bool IsFile(const std::wstring& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

// Cases that need the note commands.
class HostileNotes : public Hostile {};

// Cases that need the capture commands.
class HostileCapture : public Hostile {};

TEST_F(Hostile, VersionExportWithNullAndAbsurdCapacities) {
    wchar_t buffer[8];
    std::vector<Case> cases;
    for (int capacity : {0, -1, 7, INT_MIN}) {
        cases.push_back({"version, null buffer, capacity " + std::to_string(capacity),
                         [=] { return dll.GetVersion(nullptr, capacity); }, -2});
    }
    cases.push_back({"version, null buffer, capacity 8", [=] { return dll.GetVersion(nullptr, 8); }, 5});
    cases.push_back({"version, capacity INT_MIN leaves the buffer",
                     [&] {
                         wcscpy(buffer, L"#");
                         return dll.GetVersion(buffer, INT_MIN);
                     },
                     -2, Box::None, L"", [&] { EXPECT_EQ(std::wstring(buffer), L"#"); }});
    Run(cases);
}

TEST_F(Hostile, EveryCommandRefusesHandlesThatNameNoClient) {
    MessageBoxWatcher watcher;
    std::vector<Case> cases;
    for (int handle : {-1, INT_MAX, INT_MIN, client + 100000}) {
        for (const wchar_t* command : kCommands) {
            cases.push_back({Utf8(command) + ", handle " + std::to_string(handle),
                             [=] {
                                 Call call;
                                 call.client = handle;
                                 return dll.Send(command, call);
                             },
                             -1});
        }
        if (handle != client + 100000) {
            cases.push_back({"open command, handle " + std::to_string(handle),
                             [=] {
                                 Call call;
                                 call.client = handle;
                                 return dll.Send(kOpenCommand, call);
                             },
                             -1});
        }
    }
    Run(cases);
}

TEST_F(Hostile, DispatcherCommandNames) {
    const std::wstring longName(40000, L'A');
    const std::wstring surrogate = L"FileExists\xD800";
    Run({
        {"null command name", [&] { return SendNull(nullptr); }, kReportedError, Box::Plain, L"ArgumentError"},
        {"null command name, handle -1",
         [&] {
             Call call;
             call.client = -1;
             return dll.Send(nullptr, call);
         },
         kReportedError, Box::Plain},
        {"empty command name", [&] { return SendNull(L""); }, -1},
        {"command name of 40,000 units", [&] { return SendNull(longName.c_str()); }, -1},
        {"command name with an unpaired surrogate", [&] { return SendNull(surrogate.c_str()); }, -1},
    });
}

TEST_F(Hostile, InitializeCaptureSettingsTakesEveryValue) {
    std::vector<Case> cases;
    for (int value : {INT_MIN, -1, 0, INT_MAX}) {
        cases.push_back({"InitializeCaptureSettings, i1 = i2 = " + std::to_string(value),
                         [=] {
                             Call call;
                             call.client = client;
                             call.i1 = value;
                             call.i2 = value;
                             return dll.Send(L"InitializeCaptureSettings", call);
                         },
                         0});
    }
    Run(cases);
}

TEST_F(Hostile, SetClipboardTextWithOddTexts) {
    const std::wstring huge(kSixteenMegabytes, L'x');
    const std::wstring odd =
        L"a\xD800"
        L"b\xDC00"
        L"c\xFFFF"
        L"d\xFEFF"
        L"e";
    const std::wstring cut(L"before\0after", 12);
    auto clipboardHolds = [](std::wstring expected) {
        return [expected] { EXPECT_TRUE(ReadClipboardText() == expected); };
    };
    Run({
        {"SetClipboardText, 16 MB text", [&] { return Send(L"SetClipboardText", huge); }, 0, Box::None, L"",
         clipboardHolds(huge)},
        {"SetClipboardText, null text keeps the clipboard", [&] { return SendNull(L"SetClipboardText"); }, 0, Box::None,
         L"", clipboardHolds(huge)},
        {"SetClipboardText, unpaired surrogates, U+FFFF and a BOM", [&] { return Send(L"SetClipboardText", odd); }, 0,
         Box::None, L"", clipboardHolds(odd)},
        {"SetClipboardText, U+0000 ends the text", [&] { return Send(L"SetClipboardText", cut); }, 0, Box::None, L"",
         clipboardHolds(L"before")},
    });
}

TEST_F(Hostile, FileExistsWithOddPaths) {
    const std::wstring file = NewFile(L"present.txt");
    int answer = -7;
    auto answers = [&](const wchar_t* command, const std::wstring& path, int* slot) {
        answer = -7;
        Call call;
        call.client = client;
        call.s1 = path.c_str();
        call.io1 = slot;
        return dll.Send(command, call);
    };
    std::vector<Case> cases;
    struct Path {
        std::string name;
        std::wstring path;
        int exists;
    };
    const Path paths[] = {
        {"existing file", file, 1},
        {"existing file behind \\\\?\\", L"\\\\?\\" + file, 1},
        {"folder where a file is expected", folder, 0},
        {"folder behind \\\\?\\", L"\\\\?\\" + folder.substr(0, folder.size() - 1), 0},
        {"40,000 units", L"C:\\" + std::wstring(40000, L'a'), 0},
        {"\\\\?\\ and 40,000 units", L"\\\\?\\C:\\" + std::wstring(40000, L'a'), 0},
        {"16 MB path", std::wstring(kSixteenMegabytes, L'b'), 0},
        {"bare \\\\?\\", L"\\\\?\\", 0},
        {"CON", L"CON", 0},
        {"NUL behind \\\\.\\", L"\\\\.\\NUL", 0},
        {"COM1 in a folder", folder + L"COM1", 0},
        {"unpaired surrogate", folder + L"\xD800.txt", 0},
        {"U+FFFF", folder + L"\xFFFF", 0},
        {"U+0000 ends the path", file + std::wstring(L"\0.missing", 9), 1},
    };
    for (const Path& p : paths) {
        cases.push_back({"FileExists, " + p.name, [&, p] { return answers(L"FileExists", p.path, &answer); }, 0,
                         Box::None, L"", [&, p] { EXPECT_EQ(answer, p.exists); }});
    }
    cases.push_back({"FileExists, null io1", [&] { return answers(L"FileExists", file, nullptr); }, -1});
    cases.push_back({"FileExists, null s1", [&] { return answers(L"FileExists", L"", &answer); }, 0, Box::None, L"",
                     [&] { EXPECT_EQ(answer, 0); }});
    Run(cases);
}

// A sentinel file beside each target shows that only the named file goes.
TEST_F(Hostile, DeleteFileNeverDeletesAnythingButTheNamedFile) {
    const std::wstring sentinel = NewFile(L"sentinel.txt");
    const std::wstring target = NewFile(L"target.txt");
    const std::wstring subfolder = folder + L"sub\\";
    CreateDirectoryW(subfolder.c_str(), nullptr);
    const std::wstring inside = subfolder + L"inside.txt";
    WriteBytes(inside, "inside");
    struct Path {
        std::string name;
        std::wstring path;
        int expected;
    };
    const Path refused[] = {
        {"null path", L"", -1},
        {"wildcard *", folder + L"*.txt", -1},
        {"wildcard ?", folder + L"sentine?.txt", -1},
        {"folder where a file is expected", subfolder, -1},
        {"folder without its backslash", subfolder.substr(0, subfolder.size() - 1), -1},
        {"folder behind \\\\?\\", L"\\\\?\\" + subfolder.substr(0, subfolder.size() - 1), -1},
        {"file name with a trailing backslash", target + L"\\", -1},
        {"40,000 units", folder + std::wstring(40000, L'a'), -1},
        {"\\\\?\\ and 40,000 units", L"\\\\?\\" + folder + std::wstring(40000, L'a'), -1},
        {"16 MB path", std::wstring(kSixteenMegabytes, L'c'), -1},
        {"bare \\\\?\\", L"\\\\?\\", -1},
        {"NUL", L"NUL", -1},
        {"CON", L"CON", -1},
        {"COM1 in the folder", folder + L"COM1", -1},
        {"nul.txt in the folder", folder + L"nul.txt", -1},
        {"NUL behind \\\\.\\", L"\\\\.\\NUL", -1},
        {"unpaired surrogate", folder + L"\xDC00", 0},
        {"U+FFFF", folder + L"\xFFFF.txt", 0},
        {"missing file", folder + L"missing.txt", 0},
        {"missing file behind \\\\?\\", L"\\\\?\\" + folder + L"missing.txt", 0},
    };
    std::vector<Case> cases;
    for (const Path& p : refused) {
        cases.push_back({"DeleteFile, " + p.name, [&, p] { return Send(L"DeleteFile", p.path); }, p.expected, Box::None,
                         L"",
                         [&] {
                             EXPECT_TRUE(IsFile(sentinel));
                             EXPECT_TRUE(IsFile(target));
                             EXPECT_TRUE(IsFile(inside));
                         }});
    }
    cases.push_back({"DeleteFile, null s1", [&] { return SendNull(L"DeleteFile"); }, -1});
    const std::wstring cut = target + std::wstring(L"\0sentinel.txt", 13);
    cases.push_back({"DeleteFile, U+0000 ends the path at the target", [&] { return Send(L"DeleteFile", cut); }, 0,
                     Box::None, L"",
                     [&] {
                         EXPECT_FALSE(IsFile(target));
                         EXPECT_TRUE(IsFile(sentinel));
                     }});
    const std::wstring longPrefixed = L"\\\\?\\" + NewFile(L"prefixed.txt");
    cases.push_back({"DeleteFile, existing file behind \\\\?\\", [&] { return Send(L"DeleteFile", longPrefixed); }, 0,
                     Box::None, L"",
                     [&] {
                         EXPECT_FALSE(IsFile(folder + L"prefixed.txt"));
                         EXPECT_TRUE(IsFile(sentinel));
                         EXPECT_TRUE(IsFile(inside));
                     }});
    Run(cases);
}

TEST_F(Hostile, Base64WithNullBuffersAndAbsurdCapacities) {
    wchar_t buffer[16];
    auto decode = [&](const std::wstring& text, wchar_t* out, int capacity) {
        wcscpy(buffer, L"kept");
        Call call;
        call.client = client;
        call.s1 = text.c_str();
        call.so1 = out;
        call.i1 = capacity;
        return dll.Send(L"Base64UTF8ToUnicodeString", call);
    };
    auto bufferHolds = [&](std::wstring expected) {
        return [&, expected] { EXPECT_EQ(std::wstring(buffer), expected); };
    };
    std::vector<wchar_t> hugeOut(size_t{12} << 20 | 1);
    std::wstring hugeBase64;
    hugeBase64.reserve(kSixteenMegabytes);
    while (hugeBase64.size() < kSixteenMegabytes) hugeBase64 += L"QUJD";  // "ABC"
    std::vector<Case> cases;
    for (int capacity : {0, -1, INT_MIN}) {
        cases.push_back({"Base64, capacity " + std::to_string(capacity) + " with invalid text",
                         [&, capacity] { return decode(L"***", buffer, capacity); }, 0, Box::None, L"",
                         bufferHolds(L"kept")});
    }
    cases.push_back(
        {"Base64, null so1", [&] { return decode(L"QUJD", nullptr, 16); }, 0, Box::None, L"", bufferHolds(L"kept")});
    cases.push_back({"Base64, null s1",
                     [&] {
                         wcscpy(buffer, L"kept");
                         Call call;
                         call.client = client;
                         call.so1 = buffer;
                         call.i1 = 16;
                         return dll.Send(L"Base64UTF8ToUnicodeString", call);
                     },
                     0, Box::None, L"", bufferHolds(L"kept")});
    cases.push_back({"Base64, unpaired surrogate", [&] { return decode(L"QU\xD800JD", buffer, 16); }, -1, Box::None,
                     L"", bufferHolds(L"kept")});
    cases.push_back({"Base64, U+FFFF", [&] { return decode(L"QUJD\xFFFF", buffer, 16); }, -1, Box::None, L"",
                     bufferHolds(L"kept")});
    cases.push_back({"Base64, U+0000 ends the text", [&] { return decode(std::wstring(L"QUJD\0***", 8), buffer, 16); },
                     0, Box::None, L"", bufferHolds(L"ABC")});
    cases.push_back({"Base64, encoded surrogate bytes become U+FFFD", [&] { return decode(L"7aCA", buffer, 16); }, 0,
                     Box::None, L"",
                     [&] {
                         const std::wstring text(buffer);
                         EXPECT_FALSE(text.empty());
                         for (wchar_t unit : text) EXPECT_EQ(unit, L'\xFFFD');
                     }});
    cases.push_back({"Base64, 16 MB into a small buffer", [&] { return decode(hugeBase64, buffer, 16); }, 0, Box::None,
                     L"", bufferHolds(L"")});
    cases.push_back({"Base64, 16 MB into a buffer that holds it",
                     [&] { return decode(hugeBase64, hugeOut.data(), static_cast<int>(hugeOut.size())); }, 0, Box::None,
                     L"",
                     [&] {
                         EXPECT_EQ(std::wcslen(hugeOut.data()), hugeOut.size() - 1);
                         EXPECT_EQ(std::wstring(hugeOut.data(), 6), L"ABCABC");
                     }});
    Run(cases);
}

// Documents that no command may accept: each reader refuses them with an error
// in the dispatcher's box. Deeper nesting than the reader allows is refused too.
std::vector<std::pair<std::string, std::wstring>> MalformedDocuments(const std::wstring& root) {
    std::wstring laughs = L"<?xml version=\"1.0\"?><!DOCTYPE " + root + L" [<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 10; ++i) {
        const std::wstring previous = L"&l" + std::to_wstring(i - 1) + L";";
        std::wstring value;
        for (int k = 0; k < 10; ++k) value += previous;
        laughs += L"<!ENTITY l" + std::to_wstring(i) + L" \"" + value + L"\">";
    }
    laughs += L"]><" + root + L" Symbol=\"&l9;\"/>";

    std::wstring nested = L"<" + root + L">";
    nested.reserve(8000000);
    for (int i = 0; i < 1000000; ++i) nested += L"<a>";
    for (int i = 0; i < 1000000; ++i) nested += L"</a>";
    nested += L"</" + root + L">";

    std::wstring unterminated = L"<" + root + L" Symbol=\"";
    unterminated.append(kSixteenMegabytes, L'z');

    return {
        {"empty text", L""},
        {"billion laughs", laughs},
        {"1,000,000 nested elements", nested},
        {"16 MB unterminated attribute", unterminated},
        {"unpaired high surrogate in a value", L"<" + root + L" Symbol=\"a\xD800z\"/>"},
        {"unpaired low surrogate in content", L"<" + root + L">\xDC00</" + root + L">"},
        {"U+FFFF in a value", L"<" + root + L" Symbol=\"\xFFFF\"/>"},
        {"U+0000 in the middle", L"<" + root + std::wstring(L"\0 Symbol=\"x\"/>", 14)},
        {"BOM before the root, after white space", L"  \xFEFF<" + root + L"/>"},
        {"XML declaration after the root", L"<" + root + L"/><?xml version=\"1.0\"?>"},
        {"XML declaration inside the root", L"<" + root + L"><?xml version=\"1.0\"?></" + root + L">"},
        {"second root", L"<" + root + L"/><" + root + L"/>"},
    };
}

// Refused documents never show the editor, so EditMultilineText is safe here.
TEST_F(HostileNotes, NoteDocuments) {
    std::vector<Case> cases;
    for (const wchar_t* command : {L"RenderMultilineText", L"EditMultilineText"}) {
        const std::string name = Utf8(command);
        for (const auto& [what, document] : MalformedDocuments(L"EditMultilineText")) {
            cases.push_back({name + ", " + what, [&, command, document = document] { return Send(command, document); },
                             kReportedError, Box::Plain});
        }
        cases.push_back({name + ", null s1", [&, command] { return SendNull(command); }, kReportedError, Box::Plain});
        // Notes larger than the process can hold are an error before any window is made.
        for (const wchar_t* size : {L"2147483647", L"100000"}) {
            const std::wstring document = L"<EditMultilineText ImageDirectory=\"d\" X=\"0\" Y=\"0\" Width=\"" +
                                          std::wstring(size) + L"\" Height=\"" + size + L"\"/>";
            cases.push_back({name + ", note of " + Utf8(size) + " x " + Utf8(size) + " pixels",
                             [&, command, document] { return Send(command, document); }, kReportedError, Box::Plain});
        }
        const std::wstring refused[] = {
            L"<EditMultilineText ImageDirectory=\"\xFEFF\" X=\"-1\" Y=\"0\" Width=\"1\" Height=\"1\"/>",
            L"<EditMultilineText ImageDirectory=\"d\" X=\"2147483648\" Y=\"0\" Width=\"1\" Height=\"1\"/>",
            L"<EditMultilineText ImageDirectory=\"d\" X=\"0\" Y=\"0\" Width=\"-2147483648\" Height=\"1\"/>",
            L"<Other ImageDirectory=\"d\" X=\"0\" Y=\"0\" Width=\"1\" Height=\"1\"/>",
        };
        for (const std::wstring& document : refused) {
            cases.push_back({name + ", refused geometry or root " + Utf8(document.substr(0, 60)),
                             [&, command, document] { return Send(command, document); }, -1});
        }
    }
    Run(cases);
}

TEST_F(HostileNotes, RenderingWithNullOutputsAndAbsurdCapacities) {
    const std::wstring note = NoteDocument(300, 60, 0x123456, L"aGVsbG8=");
    RenderOutputs outputs;
    auto render = [&](const std::wstring& document, int capacity, bool withOutputs) {
        wcscpy(outputs.text, L"kept");
        wcscpy(outputs.family, L"kept");
        wcscpy(outputs.name, L"kept");
        Call call;
        call.client = client;
        call.s1 = document.c_str();
        call.i1 = call.i2 = call.i3 = capacity;
        if (withOutputs) outputs.BindTo(call);
        return dll.Send(L"RenderMultilineText", call);
    };
    auto untouched = [&] {
        EXPECT_EQ(std::wstring(outputs.text), L"kept");
        EXPECT_EQ(std::wstring(outputs.family), L"kept");
        EXPECT_EQ(std::wstring(outputs.name), L"kept");
    };
    std::wstring huge = NoteDocument(300, 60, 0x123456);
    huge.insert(huge.size() - 2, L" Unused=\"" + std::wstring(kSixteenMegabytes, L'u') + L"\"");
    const std::wstring oddValues =
        L"<EditMultilineText ImageDirectory=\"\xFEFF\" X=\"0\" Y=\"0\" Width=\"30\" Height=\"10\" "
        L"Font=\"Ari\xFEFF"
        L"al\xD83D\xDE00\" Unused=\"\xFFFD\xDBFF\xDFFF\"/>";
    std::vector<Case> cases;
    cases.push_back(
        {"RenderMultilineText, every output null, capacities 64", [&] { return render(note, 64, false); }, 0});
    for (int capacity : {0, -1, INT_MIN}) {
        cases.push_back({"RenderMultilineText, capacities " + std::to_string(capacity),
                         [&, capacity] { return render(note, capacity, true); }, 0, Box::None, L"",
                         [&] {
                             untouched();
                             EXPECT_EQ(outputs.flags & 0x8000, 0x8000);
                             EXPECT_EQ(static_cast<int>(outputs.area), (300 << 16) | 60);
                         }});
    }
    cases.push_back({"RenderMultilineText, 16 MB document", [&] { return render(huge, 64, true); }, 0});
    cases.push_back({"RenderMultilineText, BOM, emoji pair and U+FFFD in values",
                     [&] { return render(oddValues, 64, true); }, 0, Box::None, L"",
                     [&] { EXPECT_EQ(std::wcslen(outputs.name), 40u); }});

    std::vector<uint32_t> pixels(300 * 60, 0xDEADBEEF);
    auto fetch = [&](uint32_t* buffer, int count, int key) {
        std::fill(pixels.begin(), pixels.end(), 0xDEADBEEF);
        Call call;
        call.client = client;
        call.io1 = reinterpret_cast<int*>(buffer);
        call.i1 = count;
        call.i3 = key;
        return dll.Send(L"GetLastRenderedImage", call);
    };
    auto pixelsUntouched = [&] {
        for (uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xDEADBEEF);
    };
    cases.push_back({"GetLastRenderedImage, null buffer", [&] { return fetch(nullptr, 800, 0); }, 1});
    for (int count : {0, -1, INT_MIN}) {
        cases.push_back({"GetLastRenderedImage, count " + std::to_string(count) + " with a key",
                         [&, count] { return fetch(pixels.data(), count, -1); }, 0, Box::None, L"", pixelsUntouched});
    }
    cases.push_back({"GetLastRenderedImage, count of one pixel", [&] { return fetch(pixels.data(), 1, 0); }, 0,
                     Box::None, L"",
                     [&] {
                         EXPECT_EQ(pixels[0] >> 24, 0xFFu);
                         EXPECT_EQ(pixels[1], 0xDEADBEEF);
                     }});
    Run(cases);
}

// The capture commands read their documents before anything else, so the
// malformed ones fail in the dispatcher's box without touching a window.
TEST_F(HostileCapture, MalformedDocuments) {
    std::vector<Case> cases;
    for (const wchar_t* root : {L"ChartCaptureSetting", L"MetatraderCaptureSetting"}) {
        const wchar_t* command = std::wstring(root) == L"ChartCaptureSetting" ? L"CaptureCharts" : L"CaptureMetatrader";
        for (const auto& [what, document] : MalformedDocuments(root)) {
            cases.push_back({Utf8(command) + ", " + what,
                             [&, command, document = document] { return Send(command, document); }, kReportedError,
                             Box::Plain});
        }
        cases.push_back(
            {Utf8(command) + ", null s1", [&, command] { return SendNull(command); }, kReportedError, Box::Plain});
        cases.push_back({Utf8(command) + ", another root", [&, command] { return Send(command, L"<Other/>"); }, -1});
    }
    Run(cases);
}

// A huge value is quoted by its first 64 characters: the box shows at once
// and its text is whole, not cut where the watcher's reading stops.
TEST_F(HostileCapture, HugeValuesAreQuotedByTheirFirstCharacters) {
    constexpr size_t kMillion = size_t{1} << 20;
    const auto excerpt = [](wchar_t fill) { return std::wstring(64, fill) + L"\u2026"; };
    struct Row {
        const char* name;
        const wchar_t* command;
        std::wstring document;
        std::wstring text;
    };
    const std::wstring notWellFormed = L"XmlError: The XML document is not well-formed at line 1, column ";
    const Row rows[] = {
        {"SaveMode of a million digits", L"CaptureCharts",
         L"<ChartCaptureSetting SaveMode=\"" + std::wstring(kMillion, L'1') + L"\"/>",
         L"OverflowError: The save mode \"" + excerpt(L'1') + L"\" is out of range."},
        {"a strict boolean of a million letters", L"CaptureMetatrader",
         L"<MetatraderCaptureSetting PrintDescription=\"" + std::wstring(kMillion, L't') + L"\"/>",
         L"FormatError: The attribute \"PrintDescription\" has the value \"" + excerpt(L't') +
             L"\", which is not \"true\" or \"false\"."},
        {"an element name of a million letters, not closed", L"CaptureCharts", L"<" + std::wstring(kMillion, L'A'),
         notWellFormed + L"1: the start tag \"" + excerpt(L'A') + L"\" is not closed."},
        {"an undeclared prefix of a million letters", L"CaptureCharts",
         L"<ChartCaptureSetting><" + std::wstring(kMillion, L'p') + L":c/></ChartCaptureSetting>",
         notWellFormed + L"22: the prefix \"" + excerpt(L'p') + L"\" is not declared."},
        {"an XML version of a million digits", L"CaptureCharts",
         L"<?xml version=\"1." + std::wstring(kMillion, L'0') + L"x\"?><ChartCaptureSetting/>",
         notWellFormed + std::to_wstring(kMillion + 20) + L": the XML version \"1." + std::wstring(62, L'0') +
             L"\u2026\" is not supported."},
        {"an encoding name of a million letters", L"CaptureCharts",
         L"<?xml version=\"1.0\" encoding=\"" + std::wstring(kMillion, L'e') + L"!\"?><ChartCaptureSetting/>",
         notWellFormed + std::to_wstring(kMillion + 33) + L": the encoding name \"" + excerpt(L'e') +
             L"\" is not valid."},
        {"an entity name of a million letters", L"CaptureCharts",
         L"<ChartCaptureSetting>&" + std::wstring(kMillion, L'n') + L";</ChartCaptureSetting>",
         notWellFormed + L"22: the entity \"" + excerpt(L'n') + L"\" is not defined."},
        {"a qualified name of a million letters after two colons", L"CaptureCharts",
         L"<a:b:" + std::wstring(kMillion, L'c') + L" xmlns:a=\"urn:a\"/>",
         notWellFormed + L"1: the name \"a:b:" + std::wstring(60, L'c') + L"\u2026\" is not a valid qualified name."},
    };
    MessageBoxWatcher watcher;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = watcher.Seen().size();
        EXPECT_EQ(Send(row.command, row.document), kReportedError);
        const auto seen = watcher.Seen();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().text, row.text) << Utf8(seen.back().text.substr(0, 200));
    }
}

std::wstring Stamp(const SYSTEMTIME& t) {
    wchar_t text[32];
    swprintf(text, 32, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// The run names of the next few seconds, so a capture started now meets them.
std::vector<std::wstring> StampsAroundNow() {
    std::vector<std::wstring> stamps;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    for (int second = -1; second <= 8; ++second) {
        ULARGE_INTEGER at = ticks;
        at.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(second) * 10000000LL);
        FILETIME utc{at.LowPart, at.HighPart}, local;
        FileTimeToLocalFileTime(&utc, &local);
        SYSTEMTIME t;
        FileTimeToSystemTime(&local, &t);
        stamps.push_back(Stamp(t));
    }
    return stamps;
}

// Paths and window handles no caller should send. Pictures of handles that
// name no window are 1 x 1; unusable folders end in the save-failure box.
TEST_F(HostileCapture, PathsAndHandles) {
    Call configure;
    configure.client = client;
    configure.i2 = 0x100;  // write the report beside the pictures
    ASSERT_EQ(dll.Send(L"InitializeCaptureSettings", configure), 0);

    const std::wstring shots = folder + L"shots\\";
    const std::wstring blockingFile = NewFile(L"a-file", "not a folder");
    const std::wstring saveFailure = L"Failed to save the capture to the file.";
    const std::wstring captureFailure = L"Failed to capture the charts.";
    // A description range within one day: the date is chosen without a dialog.
    const std::wstring oneDay =
        L"PrintDescription=\"true\" ChartViewportStart=\"2024.03.05 10:00\" "
        L"ChartViewportEnd=\"2024.03.05 12:00\"";
    const std::wstring oddHandles =
        TargetElement(L"0") + TargetElement(L"-1") + TargetElement(L"2147483647") + TargetElement(L"-2147483648");
    auto charts = [&](const std::wstring& saveFolder, const std::wstring& targets, const std::wstring& more = L"") {
        return ChartCaptureDocument(L"SaveFolder=\"" + saveFolder + L"\" " + more, targets);
    };
    auto terminal = [&](const std::wstring& saveFolder, const std::wstring& window) {
        return L"<MetatraderCaptureSetting SaveFolder=\"" + saveFolder + L"\" Window=\"" + window +
               L"\" ChartDescriptionWindow=\"" + window + L"\"/>";
    };
    auto wholeFiles = [&](const std::wstring& where, size_t pictures, size_t reports) {
        return [&, where, pictures, reports] {
            size_t png = 0, txt = 0;
            for (const std::wstring& name : FilesIn(where)) {
                if (EndsWith(name, L".png")) {
                    ++png;
                    EXPECT_EQ(PngDefect(ReadBytes(where + name)), "") << Utf8(name);
                }
                if (EndsWith(name, L".txt")) ++txt;
            }
            EXPECT_EQ(png, pictures);
            EXPECT_EQ(txt, reports);
            RemoveTree(where);
        };
    };
    const std::wstring tooLong = folder + std::wstring(40000, L'a');
    const std::wstring prefixed = L"\\\\?\\" + folder + L"prefixed\\";
    std::wstring hugeTrades = L"<Trades>";
    const std::wstring trade =
        L"<T IsBuy=\"true\" EntryTime=\"2024.03.05 14:07\" ExitTime=\"2024.03.05 15:07\" "
        L"EntryPrice=\"1.1\" ExitPrice=\"1.2\" ProfitInPips=\"10\"/>";
    const size_t tradeCount = kSixteenMegabytes / trade.size();
    for (size_t i = 0; i < tradeCount; ++i) hugeTrades += trade;
    hugeTrades += L"</Trades>";

    HWND stale = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(stale);
    const std::wstring staleHandle = std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(stale)));
    const std::wstring desktopHandle =
        std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(GetDesktopWindow())));

    std::vector<Case> cases = {
        {"CaptureCharts, a destroyed window and the desktop window",
         [&] {
             return Send(L"CaptureCharts", charts(shots, TargetElement(staleHandle) + TargetElement(desktopHandle)));
         },
         0, Box::None, L"", wholeFiles(shots, 2, 1)},
        {"CaptureMetatrader, a destroyed window",
         [&] { return Send(L"CaptureMetatrader", terminal(shots, staleHandle)); }, 0, Box::None, L"",
         wholeFiles(shots, 1, 1)},
        {"CaptureCharts, windows 0, -1, INT_MAX and INT_MIN",
         [&] { return Send(L"CaptureCharts", charts(shots, oddHandles)); }, 0, Box::None, L"", wholeFiles(shots, 4, 1)},
#ifdef _WIN64
        {"CaptureCharts, window 4294967295 on 64 bits",
         [&] { return Send(L"CaptureCharts", charts(shots, TargetElement(L"4294967295"))); }, 0, Box::None, L"",
         wholeFiles(shots, 1, 1)},
#else
        {"CaptureCharts, window 4294967295 on 32 bits",
         [&] { return Send(L"CaptureCharts", charts(shots, TargetElement(L"4294967295"))); }, kReportedError,
         Box::Plain},
#endif
        {"CaptureCharts, window beyond 64 bits",
         [&] { return Send(L"CaptureCharts", charts(shots, TargetElement(L"-9223372036854775809"))); }, kReportedError,
         Box::Plain},
        {"CaptureCharts, 16 MB of trades",
         [&] { return Send(L"CaptureCharts", charts(shots, TargetElement(L"0") + hugeTrades)); }, 0, Box::None, L"",
         [&] {
             for (const std::wstring& name : FilesIn(shots)) {
                 if (!EndsWith(name, L".txt")) continue;
                 const std::vector<uint8_t> report = ReadBytes(shots + name);
                 EXPECT_GE(static_cast<size_t>(std::count(report.begin(), report.end(), '\n')), tradeCount);
             }
             wholeFiles(shots, 1, 1)();
         }},
        {"CaptureCharts, 16 MB attribute",
         [&] {
             return Send(L"CaptureCharts", charts(shots, TargetElement(L"0"),
                                                  L"ImageAppPath=\"" + std::wstring(kSixteenMegabytes, L'p') + L"\""));
         },
         0, Box::None, L"", wholeFiles(shots, 1, 1)},
        {"CaptureCharts, folder behind \\\\?\\",
         [&] { return Send(L"CaptureCharts", charts(prefixed, TargetElement(L"0"))); }, 0, Box::None, L"",
         wholeFiles(folder + L"prefixed\\", 1, 1)},
        {"CaptureCharts, folder of 40,000 units",
         [&] { return Send(L"CaptureCharts", charts(tooLong, TargetElement(L"0"))); }, -1, Box::Zerka, saveFailure},
        {"CaptureCharts, \\\\?\\ folder of 40,000 units",
         [&] { return Send(L"CaptureCharts", charts(L"\\\\?\\" + tooLong, TargetElement(L"0"))); }, -1, Box::Zerka,
         saveFailure},
        {"CaptureCharts, file name base of 40,000 units",
         [&] {
             return Send(L"CaptureCharts",
                         charts(shots, TargetElement(L"0"), L"FileNameBase=\"" + std::wstring(40000, L'n') + L"\""));
         },
         -1, Box::Zerka, saveFailure},
        {"CaptureCharts, folder is the device CON",
         [&] { return Send(L"CaptureCharts", charts(L"CON", TargetElement(L"0"))); }, -1, Box::Zerka, saveFailure},
        {"CaptureCharts, folder is the device NUL in a folder",
         [&] { return Send(L"CaptureCharts", charts(folder + L"NUL", TargetElement(L"0"))); }, -1, Box::Zerka,
         saveFailure},
        {"CaptureCharts, a file where the folder is expected",
         [&] { return Send(L"CaptureCharts", charts(blockingFile, TargetElement(L"0"))); }, -1, Box::Zerka, saveFailure,
         [&] { EXPECT_EQ(ReadBytes(blockingFile).size(), 12u); }},
        {"CaptureCharts, a wait longer than the timer takes",
         [&] {
             return Send(L"CaptureCharts",
                         charts(shots, TargetElement(L"0"), L"WaitAfterChartSizeChanged=\"4294967295\""));
         },
         -1, Box::Zerka, captureFailure, wholeFiles(shots, 0, 0)},
        // A cosmetic overlay must not lose the capture: the description is clipped.
        {"CaptureCharts, a description wider than the picture is clipped",
         [&] {
             const std::wstring wide = L"<Target Symbol=\"X\" TimeframeText=\"" + std::wstring(500, L'W') +
                                       L"\" Window=\"" + desktopHandle + L"\"/>";
             return Send(L"CaptureCharts", charts(shots, wide, oneDay));
         },
         0, Box::None, L"", wholeFiles(shots, 1, 1)},
        {"CaptureCharts, description font of NaN points",
         [&] {
             return Send(L"CaptureCharts",
                         charts(shots, TargetElement(L"0"), oneDay + L" ChartDescriptionFontSize=\"NaN\""));
         },
         -1, Box::Zerka, captureFailure, wholeFiles(shots, 0, 0)},
        {"CaptureCharts, save mode 7 delivers nothing",
         [&] { return Send(L"CaptureCharts", charts(shots, TargetElement(L"0"), L"SaveMode=\"7\"")); }, -1, Box::None,
         L"", wholeFiles(shots, 0, 0)},
        {"CaptureMetatrader, windows 0", [&] { return Send(L"CaptureMetatrader", terminal(shots, L"0")); }, 0,
         Box::None, L"", wholeFiles(shots, 1, 1)},
        {"CaptureMetatrader, windows -1", [&] { return Send(L"CaptureMetatrader", terminal(shots, L"-1")); }, 0,
         Box::None, L"", wholeFiles(shots, 1, 1)},
        {"CaptureMetatrader, folder of 40,000 units",
         [&] { return Send(L"CaptureMetatrader", terminal(tooLong, L"0")); }, -1, Box::Zerka, saveFailure},
        {"CaptureMetatrader, a file where the folder is expected",
         [&] { return Send(L"CaptureMetatrader", terminal(blockingFile, L"0")); }, -1, Box::Zerka, saveFailure},
    };

    // Folders that stand where this second's pictures would go: a run never
    // replaces what stood before it, so it takes the next free name instead.
    std::vector<std::wstring> blockers;
    auto blockersStay = [&] {
        for (const std::wstring& blocker : blockers) {
            const DWORD attributes = GetFileAttributesW(blocker.c_str());
            EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
        }
        size_t pictures = 0;
        for (const std::wstring& name : FilesIn(shots)) {
            if (!EndsWith(name, L".png")) continue;
            ++pictures;
            EXPECT_EQ(PngDefect(ReadBytes(shots + name)), "") << Utf8(name);
            DeleteFileW((shots + name).c_str());
        }
        EXPECT_EQ(pictures, 1u);
    };
    cases.push_back({"CaptureCharts, a folder where the picture file is expected",
                     [&] {
                         CreateDirectoryW(shots.c_str(), nullptr);
                         for (const std::wstring& stamp : StampsAroundNow()) {
                             blockers.push_back(shots + L"blocked-" + stamp + L"-1.png");
                             blockers.push_back(shots + L"blocked-" + stamp + L"-.png");
                         }
                         for (const std::wstring& blocker : blockers) CreateDirectoryW(blocker.c_str(), nullptr);
                         return Send(L"CaptureCharts",
                                     charts(shots, TargetElement(L"0"), L"FileNameBase=\"blocked-\""));
                     },
                     0, Box::None, L"", blockersStay});
    cases.push_back({"CaptureMetatrader, a folder where the picture file is expected",
                     [&] {
                         return Send(L"CaptureMetatrader", L"<MetatraderCaptureSetting SaveFolder=\"" + shots +
                                                               L"\" FileNameBase=\"blocked-\"/>");
                     },
                     0, Box::None, L"", blockersStay});
    Run(cases);
}

}  // namespace
}  // namespace zerka::e2e
