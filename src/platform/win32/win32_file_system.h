#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32FileSystem : public platform::FileSystem {
public:
    platform::DeleteOutcome Remove(const std::u16string& path) override;
    bool IsExistingFile(const std::u16string& path) override;
    bool Exists(const std::u16string& path) override;
    void CreateFolders(const std::u16string& path) override;
    void WriteNewFile(const std::u16string& path, const std::vector<uint8_t>& bytes) override;
    platform::FileHold HoldForReading(const std::u16string& path) override;
};

}  // namespace zerka::win32
