#pragma once
// "CaptureMetatrader": captures one terminal window as the screen shows it,
// with the description placed over a given chart, and saves or copies it.

#include "platform/platform.h"
#include "host/handler_args.h"
#include "settings/report_format.h"

#include <cstdint>
#include <string_view>

namespace zerka::capture {

// False when the root is no MetatraderCaptureSetting, the date choice was
// declined, or the capture or delivery failed (after its message box).
// Errors of reading the document and of the date range leave the call.
bool CaptureTerminal(const platform::Services& services, const settings::ReportFormat& format,
                     std::u16string_view settingsXml);

// The command's handler: the client's report format and s1; 0 or -1.
int32_t CaptureTerminalCommand(const platform::Services& services, settings::ReportFormatStore& formats,
                               const host::HandlerArgs& args);

}  // namespace zerka::capture
