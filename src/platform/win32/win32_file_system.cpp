#include "platform/win32/win32_file_system.h"

#include "platform/win32/win32_text.h"

namespace zerka::win32 {

platform::DeleteOutcome Win32FileSystem::Remove(const std::u16string& path) {
    if (DeleteFileW(Wide(path))) return platform::DeleteOutcome::Deleted;
    // A missing file is no failure; a missing folder on the way to it is.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? platform::DeleteOutcome::NotFound : platform::DeleteOutcome::Failed;
}

bool Win32FileSystem::IsExistingFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace zerka::win32
