#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32FileSystem : public platform::FileSystem {
public:
    platform::DeleteOutcome Remove(const std::u16string& path) override;
    bool IsExistingFile(const std::u16string& path) override;
};

}  // namespace zerka::win32
