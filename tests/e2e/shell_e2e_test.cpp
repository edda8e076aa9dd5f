// Opening files and starting programs through the shell, with a helper
// program of the tests in place of the applications.

#include "core/error.h"
#include "platform/win32/win32_shell.h"
#include "test_files.h"
#include "test_text.h"
#include "zerka_dll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"zerka shell " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        record = folder + L"\\arguments.txt";
        SetEnvironmentVariableW(L"ZERKA_OPENED_LOG", record.c_str());
    }
    void TearDown() override {
        for (const std::wstring& path : created) DeleteFileW(path.c_str());
        DeleteFileW(record.c_str());
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring NewFile(const std::wstring& name) {
        const std::wstring path = folder + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
        created.push_back(path);
        return path;
    }

    // The log's bytes once it holds a complete line, or what it holds after
    // 10 s. The recorder creates the log before it writes its lines and
    // holds it open meanwhile, so a log that exists may still be empty.
    std::string RecordedBytes() {
        std::string bytes;
        for (int attempt = 0; attempt < 500; ++attempt, Sleep(20)) {
            HANDLE file = CreateFileW(record.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            bytes.assign(GetFileSize(file, nullptr), '\0');
            DWORD read = 0;
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            CloseHandle(file);
            bytes.resize(read);
            if (!bytes.empty() && bytes.back() == '\n') break;
        }
        return bytes;
    }

    // The arguments the recorder received, once it has written them.
    std::vector<std::wstring> RecordedArguments() {
        const std::string bytes = RecordedBytes();
        std::vector<std::wstring> arguments;
        std::wstring text(bytes.size(), L'\0');
        text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                        static_cast<int>(text.size())));
        for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
            arguments.push_back(text.substr(start, end - start));
        }
        return arguments;
    }

    const std::wstring recorder = ProgramFolder() + L"opened_file_recorder.exe";
    std::wstring folder;
    std::wstring record;
    std::vector<std::wstring> created;
    win32::Win32Shell shell;
};

TEST_F(Shell, DesktopFolderIsAnExistingFolderWithoutTrailingBackslash) {
    const std::u16string desktop = shell.DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    EXPECT_NE(desktop.back(), u'\\');
    EXPECT_TRUE(IsFolder(std::wstring(desktop.begin(), desktop.end())));
}

TEST_F(Shell, StartedProgramReceivesTheQuotedPathAsOneArgument) {
    const std::wstring picture = NewFile(L"chart 1 of 2.png");
    shell.StartProgram(U16(recorder), U16(L"\"" + picture + L"\""));
    EXPECT_EQ(RecordedArguments(), std::vector<std::wstring>{picture});
}

TEST_F(Shell, OpensADocumentWithTheApplicationOfItsType) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZerkaTest.Document\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring command = L"\"" + recorder + L"\" \"%1\"";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L".zerkatest", nullptr, REG_SZ, L"ZerkaTest.Document",
                              sizeof(L"ZerkaTest.Document")),
              ERROR_SUCCESS);

    const std::wstring report = NewFile(L"report of today.zerkatest");
    shell.OpenDocument(U16(report));
    EXPECT_EQ(RecordedArguments(), std::vector<std::wstring>{report});

    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zerkatest");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZerkaTest.Document");
}

TEST_F(Shell, FailuresCarryTheSystemsReason) {
    const std::wstring unknownType = NewFile(L"picture.zerkanotype");
    struct Case {
        const char* name;
        void (*run)(win32::Win32Shell&, const std::wstring&);
        std::wstring path;
        const char* step;
        const char* reason;
    };
    const Case cases[] = {
        {"document of no registered type", [](win32::Win32Shell& s, const std::wstring& p) { s.OpenDocument(U16(p)); },
         unknownType, "Opening \"", "associated"},
        {"missing document", [](win32::Win32Shell& s, const std::wstring& p) { s.OpenDocument(U16(p)); },
         folder + L"\\missing.png", "Opening \"", ""},
        {"missing program", [](win32::Win32Shell& s, const std::wstring& p) { s.StartProgram(U16(p), u"\"x\""); },
         folder + L"\\no such program.exe", "Starting \"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run(shell, c.path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(c.step, 0), 0u) << message;
            EXPECT_NE(message.find("\" failed: "), std::string::npos) << message;
            EXPECT_EQ(message.find("success"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace zerka::e2e
