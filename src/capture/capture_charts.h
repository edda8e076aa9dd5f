#pragma once
// "CaptureCharts": captures the chart windows a ChartCaptureSetting document
// names and saves them as PNG files with their report, or copies them to the
// clipboard.

#include "platform/platform.h"
#include "host/handler_args.h"
#include "settings/report_format.h"

#include <cstdint>
#include <string_view>

namespace zerka::capture {

// Reads the document, asks for the description date, captures every Target
// and delivers by the save mode. False when the root is no
// ChartCaptureSetting, the date choice was declined, the save mode is
// unknown, or the capture or delivery failed (after its message box).
// Errors of reading the document and of the date range leave the call.
bool CaptureCharts(const platform::Services& services, const settings::ReportFormat& format,
                   std::u16string_view settingsXml);

// The command's handler: the client's report format and s1; 0 or -1.
int32_t CaptureChartsCommand(const platform::Services& services, settings::ReportFormatStore& formats,
                             const host::HandlerArgs& args);

}  // namespace zerka::capture
