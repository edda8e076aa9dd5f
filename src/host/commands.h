#pragma once
// The open command and the table of commands every client receives.

#include "host/host.h"

namespace zerka::host {

// -1 unless the handle is 0; otherwise a new client with the ten commands.
int32_t OpenClient(Host& host, const HandlerArgs& args);

}  // namespace zerka::host
