#pragma once
// The command export's dispatch: the open command, or a client's command.

#include "host/command_registry.h"
#include "host/handler_args.h"
#include "platform/platform.h"

#include <string_view>
#include <vector>

namespace zerka::host {

inline constexpr std::u16string_view kOpenCommandName = u"Kx7QvRm2ZtWpH4nJcY8dLgBfS";

// Opens a client for the open command, otherwise invokes the client's
// command. Never throws: an error is shown in a plain message box and the
// result is -1.
int32_t Dispatch(const char16_t* command, const HandlerArgs& args, CommandRegistry& registry,
                 const std::vector<CommandEntry>& commands, platform::MessageBoxes& boxes) noexcept;

}  // namespace zerka::host
