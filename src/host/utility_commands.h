#pragma once
// Small services of the host system. Each catches everything itself and
// answers -1 without a message.

#include "host/host.h"

namespace zerka::host {

int32_t SetClipboardText(Host& host, const HandlerArgs& args);
int32_t DeleteFile(Host& host, const HandlerArgs& args);
int32_t FileExists(Host& host, const HandlerArgs& args);
int32_t Base64Utf8ToUnicodeString(Host& host, const HandlerArgs& args);

}  // namespace zerka::host
