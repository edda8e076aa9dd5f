#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Clipboard : public platform::Clipboard {
public:
    bool SetText(const std::u16string& text) override;
    void Replace(const platform::ClipboardEntry& entry) override;
};

}  // namespace zerka::win32
