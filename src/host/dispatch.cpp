#include "host/dispatch.h"

#include "core/error.h"
#include "host/guards.h"

namespace zerka::host {

int32_t Dispatch(const char16_t* command, const HandlerArgs& args, CommandRegistry& registry,
                 const std::vector<CommandEntry>& commands, platform::MessageBoxes& boxes) noexcept {
    return GuardWithPlainBox(boxes, [&] {
        if (command == nullptr) throw ArgumentError("The command name is missing (null pointer).");
        const std::u16string_view name(command);
        if (name == kOpenCommandName) return registry.OpenClient(commands, args);
        return registry.Invoke(name, args);
    });
}

}  // namespace zerka::host
