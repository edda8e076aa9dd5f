#pragma once

#include "host/handler_args.h"
#include "settings/report_format.h"

namespace zerka::settings {

// Sets the client's report format from the packed choices in i1 (bytes:
// date format, direction words, splitter, trade format) and i2 (byte 0:
// price digits; bit 8: write texts). Always 0.
int32_t InitializeCaptureSettingsCommand(ReportFormatStore& formats, const host::HandlerArgs& args);

}  // namespace zerka::settings
