#pragma once
// The module over the recording platform, with helpers to send commands.

#include "host/dispatch.h"
#include "module/module.h"
#include "recording_platform.h"

namespace zerka::testing {

class TestModule {
public:
    TestModule() : module(fake.Services()) {}

    int32_t Send(const char16_t* command, host::HandlerArgs args = {}) { return module.Dispatch(command, args); }
    host::ClientHandle Open() { return Send(host::kOpenCommandName.data()); }

    RecordingPlatform fake;
    module::Module module;
};

}  // namespace zerka::testing
