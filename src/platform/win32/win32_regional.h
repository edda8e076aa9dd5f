#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

// The user's regional format, as the calling thread sees it.
Culture ReadUserCulture();

class Win32Regional : public platform::Regional {
public:
    Culture CurrentCulture() override { return ReadUserCulture(); }
};

}  // namespace zerka::win32
