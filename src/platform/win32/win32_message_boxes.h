#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32MessageBoxes : public platform::MessageBoxes {
public:
    void ShowPlain(const std::u16string& text) override;
    void Show(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
              platform::WindowHandle owner) override;
};

}  // namespace zerka::win32
