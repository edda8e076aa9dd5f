// Folders and new files on the real file system.

#include "core/error.h"
#include "platform/win32/win32_file_system.h"
#include "test_files.h"
#include "test_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

class FileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"zerka-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(root + L"\\"); }

    void WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
        files.WriteNewFile(U16(path), bytes);
    }

    std::wstring root;
    win32::Win32FileSystem files;
};

TEST_F(FileSystem, CreatesFoldersWithTheirParents) {
    const std::wstring cases[] = {
        root + L"\\a\\b\\c",
        root + L"\\a\\b\\c",  // again: an existing folder is fine
        root + L"\\x/y\\\\z\\",
        root + L"\\a",
    };
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        files.CreateFolders(U16(path));
    }
    EXPECT_TRUE(IsFolder(root + L"\\a\\b\\c"));
    EXPECT_TRUE(IsFolder(root + L"\\x\\y\\z"));
    EXPECT_EQ(EntriesIn(root + L"\\"), (std::vector<std::wstring>{L"a", L"x"}));
    files.CreateFolders(u"");
}

TEST_F(FileSystem, FileInTheWayOfAFolderIsNamed) {
    WriteFile(root + L"\\report.txt", {1, 2, 3});
    for (const std::wstring& path : {root + L"\\report.txt", root + L"\\report.txt\\sub\\deeper"}) {
        try {
            files.CreateFolders(U16(path));
            ADD_FAILURE() << "no error for a file in the way";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("report.txt\" is a file"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(ReadBytes(root + L"\\report.txt"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileSystem, WritesNewFilesWholeAndLeavesNothingElse) {
    std::vector<uint8_t> large(3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::vector<std::vector<uint8_t>> contents = {{}, {0x89, 'P', 'N', 'G'}, large};
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::wstring path = root + L"\\file " + std::to_wstring(i) + L".png";
        WriteFile(path, contents[i]);
        EXPECT_EQ(ReadBytes(path), contents[i]) << i;
    }
    EXPECT_EQ(EntriesIn(root + L"\\"), (std::vector<std::wstring>{L"file 0.png", L"file 1.png", L"file 2.png"}));
}

TEST_F(FileSystem, NeverReplacesAndCleansUpOnFailure) {
    const std::vector<uint8_t> original = {'o', 'l', 'd'};
    WriteFile(root + L"\\shot.png", original);
    files.CreateFolders(U16(root + L"\\folder.png"));
    struct Case {
        const char* name;
        std::wstring path;
        const char* reason;
    };
    const Case cases[] = {
        {"existing file", root + L"\\shot.png", "already exists"},
        {"existing folder", root + L"\\folder.png", "already exists"},
        {"missing folder", root + L"\\missing\\shot.png", "failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WriteFile(c.path, {'n', 'e', 'w'});
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Writing the file \"", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    EXPECT_EQ(ReadBytes(root + L"\\shot.png"), original);
    EXPECT_EQ(EntriesIn(root + L"\\"), (std::vector<std::wstring>{L"folder.png", L"shot.png"}));
    EXPECT_TRUE(EntriesIn(root + L"\\folder.png\\").empty());
}

// A picture file is read only once its writer has let go of it, and while
// it is held no writer can open it.
TEST_F(FileSystem, HoldsAFileForReadingOnlyWhenNoOneWritesIt) {
    const std::wstring path = root + L"\\chart.bmp";
    EXPECT_EQ(files.HoldForReading(U16(path)).outcome, platform::HoldOutcome::NotFound);
    EXPECT_EQ(files.HoldForReading(U16(root + L"\\missing\\chart.bmp")).outcome, platform::HoldOutcome::NotFound);

    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writer, "BM1234", 6, &written, nullptr));
    EXPECT_EQ(files.HoldForReading(U16(path)).outcome, platform::HoldOutcome::BeingWritten);
    CloseHandle(writer);

    {
        platform::FileHold hold = files.HoldForReading(U16(path));
        ASSERT_EQ(hold.outcome, platform::HoldOutcome::Held);
        EXPECT_EQ(hold.file->Size(), 6u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(hold.file->Bytes()), 6), "BM1234");
        EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << "a writer while the file is held";
        EXPECT_EQ(files.HoldForReading(U16(path)).outcome, platform::HoldOutcome::Held) << "readers share it";
    }
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'B', 'M', '1', '2', '3', '4'}));
    HANDLE after = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the hold ended with its owner";
    CloseHandle(after);

    const std::wstring empty = root + L"\\empty.bmp";
    WriteFile(empty, {});
    platform::FileHold hold = files.HoldForReading(U16(empty));
    ASSERT_EQ(hold.outcome, platform::HoldOutcome::Held);
    EXPECT_EQ(hold.file->Size(), 0u);
    EXPECT_EQ(hold.file->Bytes(), nullptr);
    EXPECT_THROW(files.HoldForReading(U16(root)), Error) << "a folder";
    for (const std::wstring& device :
         {std::wstring(L"NUL"), root + L"\\CON.bmp", std::wstring(L"\\\\.\\pipe\\zerka-test"),
          std::wstring(L"\\\\?\\GLOBALROOT\\Device\\Null"), std::wstring(L"//./pipe/zerka-test")}) {
        EXPECT_THROW(files.HoldForReading(U16(device)), Error) << Utf8(device);
    }
    const std::wstring longForm = L"\\\\?\\" + path;
    EXPECT_EQ(files.HoldForReading(U16(longForm)).outcome, platform::HoldOutcome::Held) << Utf8(longForm);
}

}  // namespace
}  // namespace zerka::e2e
