#include "dll_test.h"
#include "message_box_watcher.h"
#include "test_text.h"

#include <array>
#include <regex>
#include <vector>

namespace zerka::e2e {
namespace {

class Dispatch : public DllTest {};

// Runs alone in its own process (see CMakeLists.txt): no client is open yet.
class FreshProcess : public DllTest {};

TEST_F(FreshProcess, FirstClientsAreZeroAndOne) {
    Call nonZero;
    nonZero.client = 1;
    EXPECT_EQ(dll.Send(kOpenCommand, nonZero), -1);
    EXPECT_EQ(dll.OpenClient(), 0);
    EXPECT_EQ(dll.OpenClient(), 1);
    EXPECT_EQ(dll.Send(kOpenCommand, nonZero), -1);
    Call unopened;
    unopened.client = 2;  // equal to the number of clients
    EXPECT_EQ(dll.Send(L"FileExists", unopened), -1);
    EXPECT_EQ(dll.OpenClient(), 2);
}

TEST_F(Dispatch, VersionFollowsCapacityRule) {
    std::array<wchar_t, 8> buffer;
    for (int capacity : {7, 0, -1}) {
        buffer.fill(L'#');
        EXPECT_EQ(dll.GetVersion(buffer.data(), capacity), -2);
        EXPECT_EQ(buffer[0], L'#');
    }
    buffer.fill(L'#');
    EXPECT_EQ(dll.GetVersion(buffer.data(), 8), 5);
    EXPECT_EQ(std::wstring(buffer.data()), L"2.027");
    EXPECT_EQ(buffer[6], L'#');
}

TEST_F(Dispatch, OpensClientsInOrderAndOnlyWithHandleZero) {
    const int first = dll.OpenClient();
    const int second = dll.OpenClient();
    EXPECT_GE(first, 0);
    EXPECT_EQ(second, first + 1);
    Call nonZero;
    nonZero.client = second;
    EXPECT_EQ(dll.Send(kOpenCommand, nonZero), -1);
    EXPECT_EQ(dll.OpenClient(), second + 1);  // the refused call opened nothing
}

TEST_F(Dispatch, UnknownHandlesAndNamesAnswerMinusOne) {
    const int client = dll.OpenClient();
    const int unopened = client + 1000;
    MessageBoxWatcher watcher;
    struct Case {
        const wchar_t* command;
        int handle;
    };
    const Case cases[] = {
        {L"deletefile", client},
        {L"NoSuchCommand", client},
        {L"kx7qVrm2ZtWpH4nJcY8dLgBfS", 0},
        {L"kx7qVrm2ZtWpH4nJcY8dLgBfS", client},
        {L"FileExists", -1},
        {L"FileExists", unopened},
        {kOpenCommand, -1},
    };
    for (const Case& c : cases) {
        Call call;
        call.client = c.handle;
        EXPECT_EQ(dll.Send(c.command, call), -1);
    }
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(Dispatch, ErrorIsShownInPlainMessageBoxAndAnswersMinusOne) {
    Call call;
    call.client = dll.OpenClient();
    MessageBoxWatcher watcher;
    call.s1 = L"<ChartCaptureSetting";  // not well-formed
    EXPECT_EQ(dll.Send(L"CaptureCharts", call), -1);
    EXPECT_EQ(dll.Send(nullptr, call), -1);

    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text.rfind(L"XmlError: ", 0), 0u) << seen[0].text.c_str();
    EXPECT_EQ(seen[1].text.rfind(L"ArgumentError: ", 0), 0u) << seen[1].text.c_str();
    for (const SeenMessageBox& box : seen) {
        EXPECT_EQ(box.caption, L"");
        EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(box.icon, L"");
    }
}

TEST_F(Dispatch, InitializeCaptureSettingsAcceptsEveryPacking) {
    MessageBoxWatcher watcher;
    const int first = dll.OpenClient();
    const int second = dll.OpenClient();
    for (int client : {first, second}) {
        for (int i1 : {0, -1, 0x03020100, 0x7FFFFFFF}) {
            for (int i2 : {0, 5, 261, 0x205, -1}) {
                Call call;
                call.client = client;
                call.i1 = i1;
                call.i2 = i2;
                EXPECT_EQ(dll.Send(L"InitializeCaptureSettings", call), 0);
            }
        }
    }
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(Dispatch, OutputStringRuleAtTheCapacityEdges) {
    // "6LK344GEYWJjZGVmZ2g=" is the UTF-8 of a ten-unit text.
    const std::wstring expected = L"\u8CB7\u3044abcdefgh";
    Call call;
    call.client = dll.OpenClient();
    call.s1 = L"6LK344GEYWJjZGVmZ2g=";
    std::array<wchar_t, 16> buffer;
    call.so1 = buffer.data();
    struct Case {
        int capacity;
        std::wstring contents;
        size_t firstUntouched;
    };
    for (const Case& c : {Case{11, expected, 11}, Case{10, L"", 1}, Case{0, L"#", 0}}) {
        buffer.fill(L'#');
        call.i1 = c.capacity;
        EXPECT_EQ(dll.Send(L"Base64UTF8ToUnicodeString", call), 0);
        if (c.firstUntouched > 0) {
            EXPECT_EQ(std::wstring(buffer.data()), c.contents);
        }
        for (size_t i = c.firstUntouched; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], L'#');
    }
}

std::wstring VersionValue(const std::vector<BYTE>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return L"";
    return value;
}

TEST_F(Dispatch, CarriesVersionResource) {
    const std::wstring path = ProgramFolder() + L"ZerkaExtension.dll";
    DWORD ignored = 0;
    std::vector<BYTE> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(27, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(27, 2));
    EXPECT_EQ(VersionValue(info, L"ProductName"), L"ZerkaExtension");
    EXPECT_EQ(VersionValue(info, L"FileVersion"), L"2.27.0.0");
    // Which build it is: the version callers read, and the commit.
    const std::wstring commit = VersionValue(info, L"SourceCommit");
    EXPECT_TRUE(std::regex_match(commit, std::wregex(L"[0-9a-f]{40}( with uncommitted changes)?"))) << Utf8(commit);
    EXPECT_EQ(VersionValue(info, L"ProductVersion"), L"2.027 (" + commit.substr(0, 12) + L")");
}

}  // namespace
}  // namespace zerka::e2e
