#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Cursor : public platform::Cursor {
public:
    // (0, 0) when the system cannot tell, as on a desktop that is not the input one.
    platform::Point Position() override;
    void MoveTo(platform::Point position) override;
};

}  // namespace zerka::win32
