#include "settings/initialize_capture_settings.h"

namespace zerka::settings {

int32_t InitializeCaptureSettingsCommand(ReportFormatStore& formats, const host::HandlerArgs& args) {
    formats.Configure(args.clientHandle, static_cast<uint32_t>(args.i1), static_cast<uint32_t>(args.i2));
    return 0;
}

}  // namespace zerka::settings
