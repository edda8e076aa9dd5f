#pragma once
// The state one loaded DLL serves its callers with: the client tables, the
// report formats and the platform it reaches the world through.

#include "host/command_registry.h"
#include "host/handler_args.h"
#include "notes/pixel_store.h"
#include "platform/platform.h"
#include "settings/report_format.h"

#include <vector>

namespace zerka::module {

class Module {
public:
    explicit Module(platform::Services services);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The command export. Never throws: an error is shown in a plain message
    // box and the result is -1.
    int32_t Dispatch(const char16_t* command, const host::HandlerArgs& args) noexcept;

    host::CommandRegistry& Registry() { return registry_; }
    settings::ReportFormatStore& ReportFormats() { return reportFormats_; }
    notes::PixelStore& NotePixels() { return notePixels_; }

private:
    platform::Services services_;
    host::CommandRegistry registry_;
    settings::ReportFormatStore reportFormats_;
    notes::PixelStore notePixels_;
    // Last: its handlers refer to the members above.
    std::vector<host::CommandEntry> commands_;
};

}  // namespace zerka::module
