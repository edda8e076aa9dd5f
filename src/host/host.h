#pragma once
// The state a DLL instance serves its callers with, and the command export's
// dispatch. One Host lives at the export edge for the life of the module.

#include "host/command_registry.h"
#include "host/handler_args.h"
#include "platform/platform.h"
#include "settings/report_format.h"

namespace zerka::host {

class Host {
public:
    explicit Host(platform::Services services) : services_(services) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Opens a client for the open command, otherwise invokes the client's
    // command. Never throws: an error is shown in a plain message box and
    // the result is -1.
    int32_t Dispatch(const char16_t* command, const HandlerArgs& args) noexcept;

    CommandRegistry& Registry() { return registry_; }
    platform::Services& Services() { return services_; }
    settings::ReportFormatStore& ReportFormats() { return reportFormats_; }

private:
    platform::Services services_;
    CommandRegistry registry_;
    settings::ReportFormatStore reportFormats_;
};

inline constexpr std::u16string_view kOpenCommandName = u"Kx7QvRm2ZtWpH4nJcY8dLgBfS";

}  // namespace zerka::host
