#include "platform/win32/win32_file_system.h"

#include "core/error.h"
#include "core/file_names.h"
#include "platform/win32/win32_text.h"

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

}  // namespace zerka::win32

namespace zerka::win32 {

bool Win32FileSystem::Exists(const std::u16string& path) {
    return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

void Win32FileSystem::CreateFolders(const std::u16string&) {
    throw NotImplementedError("Creating folders is not implemented yet.");
}

void Win32FileSystem::WriteNewFile(const std::u16string&, const std::vector<uint8_t>&) {
    throw NotImplementedError("Writing files is not implemented yet.");
}

}  // namespace zerka::win32
