#include "module/command_table.h"

#include "capture/capture_charts.h"
#include "capture/capture_metatrader.h"
#include "core/error.h"
#include "host/utility_commands.h"
#include "settings/initialize_capture_settings.h"

#include <string>

namespace zerka::module {

namespace {

// Commands whose work is not built yet fail loudly through the normal error
// path instead of pretending to succeed.
host::CommandHandler NotImplemented(const char* name) {
    return [name](const host::HandlerArgs&) -> int32_t {
        throw NotImplementedError(std::string("The command \"") + name + "\" is not implemented yet.");
    };
}

}  // namespace

std::vector<host::CommandEntry> CommandTable(CommandState state) {
    platform::Services& services = state.services;
    settings::ReportFormatStore& formats = state.reportFormats;
    return {
        {u"InitializeCaptureSettings",
         [&formats](const host::HandlerArgs& args) { return settings::InitializeCaptureSettings(formats, args); }},
        {u"CaptureCharts",
         [&services, &formats](const host::HandlerArgs& args) {
             return capture::CaptureChartsCommand(services, formats, args);
         }},
        {u"CaptureMetatrader",
         [&services, &formats](const host::HandlerArgs& args) {
             return capture::CaptureMetatraderCommand(services, formats, args);
         }},
        {u"EditMultilineText", NotImplemented("EditMultilineText")},
        {u"RenderMultilineText", NotImplemented("RenderMultilineText")},
        {u"GetLastRenderedImage", NotImplemented("GetLastRenderedImage")},
        {u"DeleteFile", [&services](const host::HandlerArgs& args) { return host::DeleteFile(services.files, args); }},
        {u"FileExists", [&services](const host::HandlerArgs& args) { return host::FileExists(services.files, args); }},
        {u"Base64UTF8ToUnicodeString", host::Base64Utf8ToUnicodeString},
        {u"SetClipboardText",
         [&services](const host::HandlerArgs& args) { return host::SetClipboardText(services.clipboard, args); }},
    };
}

}  // namespace zerka::module
