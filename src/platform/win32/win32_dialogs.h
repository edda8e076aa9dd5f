#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Dialogs : public platform::Dialogs {
public:
    platform::DatePick PickDate(const std::vector<std::u16string>& candidates, int32_t defaultIndex) override;
};

}  // namespace zerka::win32
