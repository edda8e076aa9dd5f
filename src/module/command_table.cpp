#include "module/command_table.h"

#include "capture/capture_charts.h"
#include "capture/capture_terminal.h"
#include "host/utility_commands.h"
#include "notes/note_commands.h"
#include "settings/initialize_capture_settings.h"

namespace zerka::module {

std::vector<host::CommandEntry> CommandTable(CommandState state) {
    platform::Services& services = state.services;
    settings::ReportFormatStore& formats = state.reportFormats;
    notes::PixelStore& notePixels = state.notePixels;
    const notes::NoteServices notes{services.noteEditor, services.regional};
    return {
        {u"InitializeCaptureSettings",
         [&formats](const host::HandlerArgs& args) {
             return settings::InitializeCaptureSettingsCommand(formats, args);
         }},
        {u"CaptureCharts",
         [&services, &formats](const host::HandlerArgs& args) {
             return capture::CaptureChartsCommand(services, formats, args);
         }},
        {u"CaptureMetatrader",
         [&services, &formats](const host::HandlerArgs& args) {
             return capture::CaptureTerminalCommand(services, formats, args);
         }},
        {u"EditMultilineText",
         [notes, &notePixels](const host::HandlerArgs& args) {
             return notes::EditMultilineTextCommand(notes, notePixels, args);
         }},
        {u"RenderMultilineText",
         [notes, &notePixels](const host::HandlerArgs& args) {
             return notes::RenderMultilineTextCommand(notes, notePixels, args);
         }},
        {u"GetLastRenderedImage",
         [&notePixels](const host::HandlerArgs& args) { return notes::GetLastRenderedImageCommand(notePixels, args); }},
        {u"DeleteFile",
         [&services](const host::HandlerArgs& args) { return host::DeleteFileCommand(services.files, args); }},
        {u"FileExists",
         [&services](const host::HandlerArgs& args) { return host::FileExistsCommand(services.files, args); }},
        {u"Base64UTF8ToUnicodeString", host::Base64Utf8ToUnicodeStringCommand},
        {u"SetClipboardText",
         [&services](const host::HandlerArgs& args) {
             return host::SetClipboardTextCommand(services.clipboard, args);
         }},
    };
}

}  // namespace zerka::module
