#pragma once
// Small services of the host system. Each catches everything itself and
// answers -1 without a message.

#include "host/handler_args.h"
#include "platform/platform.h"

namespace zerka::host {

int32_t SetClipboardTextCommand(platform::Clipboard& clipboard, const HandlerArgs& args) noexcept;
int32_t DeleteFileCommand(platform::FileSystem& files, const HandlerArgs& args) noexcept;
int32_t FileExistsCommand(platform::FileSystem& files, const HandlerArgs& args) noexcept;
int32_t Base64Utf8ToUnicodeStringCommand(const HandlerArgs& args) noexcept;

}  // namespace zerka::host
