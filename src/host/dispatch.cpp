#include "host/commands.h"
#include "host/error_report.h"
#include "core/error.h"

namespace zerka::host {

int32_t Host::Dispatch(const char16_t* command, const HandlerArgs& args) noexcept {
    try {
        try {
            if (command == nullptr) throw ArgumentError("The command name is missing (null pointer).");
            const std::u16string_view name(command);
            if (name == kOpenCommandName) return OpenClient(*this, args);
            return registry_.Invoke(*this, name, args);
        } catch (...) {
            services_.messageBoxes.ShowPlain(DescribeCurrentException());
            return -1;
        }
    } catch (...) {
        // The report itself failed (no memory for the text, no window): the
        // caller still learns of the failure.
        return -1;
    }
}

}  // namespace zerka::host
