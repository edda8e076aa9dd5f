#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Shell : public platform::Shell {
public:
    std::u16string DesktopFolder() override;
    void OpenDocument(const std::u16string& path) override;
    void StartProgram(const std::u16string& program, const std::u16string& arguments) override;
};

}  // namespace zerka::win32
