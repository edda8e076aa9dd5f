#include "clipboard_holder.h"
#include "dll_test.h"
#include "message_box_watcher.h"
#include "test_files.h"

#include <string>

namespace zerka::e2e {
namespace {

class UtilityCommands : public ClientWithFolder {
protected:
    UtilityCommands() : ClientWithFolder(L"zerka-utility") {}

    std::wstring NewFile(const std::wstring& name) {
        const std::wstring path = folder + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        return path;
    }

    int Send(const wchar_t* command, const std::wstring& s1, int* io1 = nullptr) {
        Call call;
        call.client = client;
        call.s1 = s1.c_str();
        call.io1 = io1;
        return dll.Send(command, call);
    }
};

TEST_F(UtilityCommands, SetClipboardTextStaysOnClipboardAndSkipsEmptyText) {
    EXPECT_EQ(Send(L"SetClipboardText", L"first \u8CB7\r\nline"), 0);
    EXPECT_EQ(ReadClipboardText(), L"first \u8CB7\r\nline");

    EXPECT_EQ(Send(L"SetClipboardText", L""), 0);
    Call nullText;
    nullText.client = client;
    EXPECT_EQ(dll.Send(L"SetClipboardText", nullText), 0);
    EXPECT_EQ(ReadClipboardText(), L"first \u8CB7\r\nline");
}

TEST_F(UtilityCommands, SetClipboardTextFailsWhileAnotherProcessHoldsClipboard) {
    ASSERT_EQ(Send(L"SetClipboardText", L"before"), 0);
    MessageBoxWatcher watcher;
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Holding());
        EXPECT_EQ(Send(L"SetClipboardText", L"while held"), -1);
    }
    EXPECT_EQ(ReadClipboardText(), L"before");
    EXPECT_EQ(Send(L"SetClipboardText", L"after"), 0);
    EXPECT_EQ(ReadClipboardText(), L"after");
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(UtilityCommands, DeleteFileDeletesAndTreatsMissingFileAsDone) {
    const std::wstring path = NewFile(L"delete-me.txt");
    EXPECT_EQ(Send(L"DeleteFile", path), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(Send(L"DeleteFile", path), 0);
}

TEST_F(UtilityCommands, DeleteFileFailsWhereTheFileCannotGo) {
    MessageBoxWatcher watcher;

    const std::wstring readOnly = NewFile(L"read-only.txt");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Send(L"DeleteFile", readOnly), -1);
    EXPECT_TRUE(Exists(readOnly));

    const std::wstring inUse = NewFile(L"in-use.txt");
    HANDLE open = CreateFileW(inUse.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Send(L"DeleteFile", inUse), -1);
    CloseHandle(open);
    EXPECT_TRUE(Exists(inUse));

    const std::wstring subfolder = folder + L"sub";
    CreateDirectoryW(subfolder.c_str(), nullptr);
    EXPECT_EQ(Send(L"DeleteFile", subfolder), -1);
    EXPECT_TRUE(Exists(subfolder));

    EXPECT_EQ(Send(L"DeleteFile", folder + L"no-such-folder\\file.txt"), -1);
    EXPECT_EQ(Send(L"DeleteFile", L""), -1);
    EXPECT_EQ(Send(L"DeleteFile", folder + L"bad<name>.txt"), -1);
    // No file system holds such a name, with or without the long-path prefix.
    EXPECT_EQ(Send(L"DeleteFile", L"C:\\" + std::wstring(40000, L'a')), -1);
    EXPECT_EQ(Send(L"DeleteFile", L"\\\\?\\C:\\" + std::wstring(40000, L'a')), -1);
    EXPECT_EQ(Send(L"DeleteFile", L"\\\\?\\" + folder + std::wstring(300, L'a')), -1);
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(UtilityCommands, FileExistsAnswersForFilesOnly) {
    const std::wstring file = NewFile(L"exists.txt");
    struct Case {
        std::wstring path;
        int expected;
    };
    const Case cases[] = {
        {file, 1}, {folder, 0},      {folder + L"missing.txt", 0}, {folder + L"no-such-folder\\x.txt", 0},
        {L"", 0},  {L"bad|name", 0},
        // Device names open the device, not a file.
        {L"NUL", 0}, {L"CON", 0}, {L"COM1", 0}, {L"CONIN$", 0}, {L"AUX", 0}, {L"nul.txt", 0}, {L"NUL:", 0},
        {folder + L"nul", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        int answer = -7;
        EXPECT_EQ(Send(L"FileExists", c.path, &answer), 0);
        EXPECT_EQ(answer, c.expected);
    }
    EXPECT_EQ(Send(L"FileExists", file, nullptr), -1);
}

TEST_F(UtilityCommands, Base64DecodesUtf8AndRefusesInvalidText) {
    wchar_t buffer[16];
    Call call;
    call.client = client;
    call.so1 = buffer;
    call.i1 = 16;

    call.s1 = L"77u/6LK3\r\n44GE";
    EXPECT_EQ(dll.Send(L"Base64UTF8ToUnicodeString", call), 0);
    EXPECT_EQ(std::wstring(buffer), L"\uFEFF\u8CB7\u3044");

    wcscpy(buffer, L"kept");
    call.s1 = L"6LK3*";
    EXPECT_EQ(dll.Send(L"Base64UTF8ToUnicodeString", call), -1);
    EXPECT_EQ(std::wstring(buffer), L"kept");
}

}  // namespace
}  // namespace zerka::e2e
