#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Clock : public platform::Clock {
public:
    DateTime LocalNow() override;
};

}  // namespace zerka::win32
