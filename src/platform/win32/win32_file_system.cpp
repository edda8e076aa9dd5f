#include "platform/win32/win32_file_system.h"

#include "core/error.h"
#include "core/file_names.h"
#include "core/text/excerpt.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace zerka::win32 {

platform::DeleteOutcome Win32FileSystem::Remove(const std::u16string& path) {
    // Over-long names are refused alike with or without the "\\?\" prefix,
    // which would otherwise report them as merely missing.
    if (ExceedsNameLimits(path)) return platform::DeleteOutcome::Failed;
    if (DeleteFileW(Wide(path))) return platform::DeleteOutcome::Deleted;
    // A missing file is no failure; a missing folder on the way to it is.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? platform::DeleteOutcome::NotFound : platform::DeleteOutcome::Failed;
}

bool Win32FileSystem::IsExistingFile(const std::u16string& path) {
    if (NamesDevice(path)) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The end of the `count`th separator-delimited name from `start`, with its separator.
size_t SkipNames(const std::u16string& path, size_t start, int count) {
    size_t position = start;
    for (int i = 0; i < count && position < path.size(); ++i) {
        while (position < path.size() && !IsSeparator(path[position])) ++position;
        if (position < path.size()) ++position;
    }
    return position;
}

// The length of the drive, share or device part of the path, which is never created.
size_t RootLength(const std::u16string& path) {
    auto startsWith = [&path](const char16_t* prefix) { return path.rfind(prefix, 0) == 0; };
    auto hasDrive = [&path](size_t at) { return path.size() >= at + 2 && path[at + 1] == u':'; };
    if (startsWith(u"\\\\?\\UNC\\")) return SkipNames(path, 8, 2);
    if (startsWith(u"\\\\?\\") || startsWith(u"\\\\.\\")) {
        if (hasDrive(4)) return std::min(path.size(), size_t{7});
        return SkipNames(path, 4, 1);
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return SkipNames(path, 2, 2);
    if (hasDrive(0)) return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (!path.empty() && IsSeparator(path[0])) return 1;
    return 0;
}

void CreateOneFolder(const std::u16string& folder, const std::string& step) {
    const DWORD attributes = GetFileAttributesW(Wide(folder));
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return;
        throw Error(step + " failed: " + text::QuotedPath(folder) + " is a file.");
    }
    if (CreateDirectoryW(Wide(folder), nullptr)) return;
    const DWORD code = GetLastError();
    // Someone else may have made it in the meantime.
    if (code == ERROR_ALREADY_EXISTS && IsFolder(folder)) return;
    ThrowSystemError(step, code);
}

// A new file beside the target that is removed again unless it was moved
// into the target's place.
class TemporaryFile {
public:
    TemporaryFile(const std::u16string& target, const std::string& step) {
        static std::atomic<unsigned> counter{0};
        const std::u16string stem = target + u"." + Hex(GetCurrentProcessId()) + u"-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = stem + Hex(counter++) + u".tmp";
            file_.Reset(
                CreateFileW(Wide(name_), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_) return;
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        ThrowLastError(step);
    }
    ~TemporaryFile() {
        file_.Reset();
        if (!moved_) DeleteFileW(Wide(name_));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const std::vector<uint8_t>& bytes, const std::string& step) {
        constexpr size_t kChunk = size_t{1} << 24;
        for (size_t done = 0; done < bytes.size();) {
            const DWORD size = static_cast<DWORD>(std::min(kChunk, bytes.size() - done));
            DWORD written = 0;
            if (!WriteFile(file_.Get(), bytes.data() + done, size, &written, nullptr)) ThrowLastError(step);
            if (written == 0) throw Error(step + " failed: nothing more could be written.");
            done += written;
        }
        // On disk before it gets the final name, so a crash never leaves a short file there.
        if (!FlushFileBuffers(file_.Get())) ThrowLastError(step);
        const HANDLE file = file_.Release();
        if (!CloseHandle(file)) ThrowLastError(step);
    }

    // Never replaces what stands under the target's name.
    void MoveTo(const std::u16string& target, const std::string& step) {
        if (!MoveFileExW(Wide(name_), Wide(target), 0)) {
            const DWORD code = GetLastError();
            if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
                throw Error(step + " failed: something of that name already exists.");
            }
            ThrowSystemError(step, code);
        }
        moved_ = true;
    }

private:
    static std::u16string Hex(unsigned value) {
        std::u16string digits;
        do {
            digits.insert(digits.begin(), u"0123456789abcdef"[value % 16]);
            value /= 16;
        } while (value != 0);
        return digits;
    }

    std::u16string name_;
    FileHandle file_;
    bool moved_ = false;
};

}  // namespace

bool Win32FileSystem::Exists(const std::u16string& path) {
    return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

void Win32FileSystem::CreateFolders(const std::u16string& path) {
    const std::string step = "Creating the folder " + text::QuotedPath(path);
    std::u16string folder = path;
    const size_t root = RootLength(folder);
    while (folder.size() > root && IsSeparator(folder.back())) folder.pop_back();
    // Each parent first, so a file in the way is named where it stands.
    for (size_t end = root + 1; end <= folder.size(); ++end) {
        if (end < folder.size() && !IsSeparator(folder[end])) continue;
        if (IsSeparator(folder[end - 1])) continue;
        CreateOneFolder(folder.substr(0, end), step);
    }
}

void Win32FileSystem::WriteNewFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
    const std::string step = "Writing the file " + text::QuotedPath(path);
    TemporaryFile temporary(path, step);
    temporary.Write(bytes, step);
    temporary.MoveTo(path, step);
}

namespace {

// Shared for reading only: while a writer has the file open the open fails,
// and while it is held no writer can open it.
class Win32HeldFile : public platform::HeldFile {
public:
    Win32HeldFile(FileHandle file, uint64_t size, std::string step)
        : file_(std::move(file)), size_(size), step_(std::move(step)) {}

    uint64_t Size() override { return size_; }

    const uint8_t* Bytes() override {
        if (size_ == 0) return nullptr;
        if (!view_) {
            if (size_ > SIZE_MAX) throw Error(step_ + " failed: the file is too large to map.");
            KernelHandle mapping(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
            if (!mapping) ThrowLastError(step_);
            view_.Reset(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
            if (!view_) ThrowLastError(step_);
        }
        return static_cast<const uint8_t*>(view_.Get());
    }

private:
    FileHandle file_;
    uint64_t size_;
    std::string step_;
    MappedView view_;  // after the file: unmapped first
};

}  // namespace

platform::FileHold Win32FileSystem::HoldForReading(const std::u16string& path) {
    const std::string step = "Reading the file " + text::QuotedPath(path);
    // Opening a pipe or a device would reach the program or driver behind it.
    if (NamesDevice(path) || NamesDeviceNamespace(path)) throw Error(step + " failed: the name is a device's.");
    FileHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {platform::HoldOutcome::NotFound, {}};
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
            return {platform::HoldOutcome::BeingWritten, {}};
        }
        ThrowSystemError(step, code);
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw Error(step + " failed: the name is no file's.");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) ThrowLastError(step);
    return {platform::HoldOutcome::Held,
            std::make_unique<Win32HeldFile>(std::move(file), static_cast<uint64_t>(size.QuadPart), step)};
}

}  // namespace zerka::win32
