#include "module/command_table.h"

#include "core/error.h"
#include "host/utility_commands.h"
#include "notes/note_commands.h"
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
    notes::PixelStore& notePixels = state.notePixels;
    const notes::NoteServices notes{services.noteEditor, services.regional};
    return {
        {u"InitializeCaptureSettings",
         [&formats](const host::HandlerArgs& args) { return settings::InitializeCaptureSettings(formats, args); }},
        {u"CaptureCharts", NotImplemented("CaptureCharts")},
        {u"CaptureMetatrader", NotImplemented("CaptureMetatrader")},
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
        {u"DeleteFile", [&services](const host::HandlerArgs& args) { return host::DeleteFile(services.files, args); }},
        {u"FileExists", [&services](const host::HandlerArgs& args) { return host::FileExists(services.files, args); }},
        {u"Base64UTF8ToUnicodeString", host::Base64Utf8ToUnicodeString},
        {u"SetClipboardText",
         [&services](const host::HandlerArgs& args) { return host::SetClipboardText(services.clipboard, args); }},
    };
}

}  // namespace zerka::module
