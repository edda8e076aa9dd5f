#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Screen : public platform::Screen {
public:
    void Copy(image::Image& target, platform::Point origin, int32_t width, int32_t height) override;
};

}  // namespace zerka::win32
