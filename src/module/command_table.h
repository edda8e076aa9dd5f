#pragma once
// The commands every new client receives, bound to the state they work on.

#include "host/command_registry.h"
#include "notes/pixel_store.h"
#include "platform/platform.h"
#include "settings/report_format.h"

#include <vector>

namespace zerka::module {

struct CommandState {
    platform::Services& services;
    settings::ReportFormatStore& reportFormats;
    notes::PixelStore& notePixels;
};

std::vector<host::CommandEntry> CommandTable(CommandState state);

}  // namespace zerka::module
