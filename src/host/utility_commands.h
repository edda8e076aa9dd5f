#pragma once
// Small services of the host system. Each catches everything itself and
// answers -1 without a message.

#include "host/handler_args.h"
#include "platform/platform.h"

namespace zerka::host {

int32_t SetClipboardText(platform::Clipboard& clipboard, const HandlerArgs& args) noexcept;
int32_t DeleteFile(platform::FileSystem& files, const HandlerArgs& args) noexcept;
int32_t FileExists(platform::FileSystem& files, const HandlerArgs& args) noexcept;
int32_t Base64Utf8ToUnicodeString(const HandlerArgs& args) noexcept;

}  // namespace zerka::host
