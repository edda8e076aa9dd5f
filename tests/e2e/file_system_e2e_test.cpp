// Folders and new files on the real file system.

#include "core/error.h"
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

class FileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"zerka-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(root); }

    static void RemoveTree(const std::wstring& folder) {
        for (const std::wstring& name : Names(folder)) {
            const std::wstring path = folder + L"\\" + name;
            if (IsFolder(path)) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        }
        RemoveDirectoryW(folder.c_str());
    }

    // The names in the folder, sorted.
    static std::vector<std::wstring> Names(const std::wstring& folder) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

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
    EXPECT_EQ(Names(root), (std::vector<std::wstring>{L"a", L"x"}));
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
    EXPECT_EQ(ReadAll(root + L"\\report.txt"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileSystem, WritesNewFilesWholeAndLeavesNothingElse) {
    std::vector<uint8_t> large(3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::vector<std::vector<uint8_t>> contents = {{}, {0x89, 'P', 'N', 'G'}, large};
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::wstring path = root + L"\\file " + std::to_wstring(i) + L".png";
        WriteFile(path, contents[i]);
        EXPECT_EQ(ReadAll(path), contents[i]) << i;
    }
    EXPECT_EQ(Names(root), (std::vector<std::wstring>{L"file 0.png", L"file 1.png", L"file 2.png"}));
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
    EXPECT_EQ(ReadAll(root + L"\\shot.png"), original);
    EXPECT_EQ(Names(root), (std::vector<std::wstring>{L"folder.png", L"shot.png"}));
    EXPECT_TRUE(Names(root + L"\\folder.png").empty());
}

}  // namespace
}  // namespace zerka::e2e
