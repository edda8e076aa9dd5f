#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

// A WM_QUIT met while dispatching is taken out of the way of the dispatching
// and posted again at the end, so that the thread's own loop still sees it.
class Win32MessagePump : public platform::MessagePump {
public:
    void ProcessPending() override;
    void WaitDispatching(uint32_t milliseconds) override;
    void Sleep(uint32_t milliseconds) override;
    bool WaitDispatchingUntil(uint32_t milliseconds, const std::function<bool()>& done) override;
};

}  // namespace zerka::win32
