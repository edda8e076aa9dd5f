#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

class Win32Windows : public platform::Windows {
public:
    platform::WindowHandle Parent(platform::WindowHandle window) override;
    platform::WindowHandle Root(platform::WindowHandle window) override;
    uint32_t ShowState(platform::WindowHandle window) override;
    void Show(platform::WindowHandle window, uint32_t showCommand) override;
    void Update(platform::WindowHandle window) override;
    bool IsEnabled(platform::WindowHandle window) override;
    void Enable(platform::WindowHandle window, bool enabled) override;
    void SendKeyMessage(platform::WindowHandle window, uint32_t message, uint32_t wParam, uint32_t lParam) override;
    void Redraw(platform::WindowHandle window, uint32_t flags) override;
    platform::Rect ClientRect(platform::WindowHandle window) override;
    platform::Point ClientToScreen(platform::WindowHandle window, platform::Point point) override;
};

}  // namespace zerka::win32
