#include "host/commands.h"

#include "core/error.h"
#include "host/utility_commands.h"
#include "settings/initialize_capture_settings.h"

#include <string>

namespace zerka::host {

namespace {

// Commands whose work is not built yet fail loudly through the normal error
// path instead of pretending to succeed.
template <const char* Name>
int32_t NotImplemented(Host&, const HandlerArgs&) {
    throw NotImplementedError(std::string("The command \"") + Name + "\" is not implemented yet.");
}

constexpr char kCaptureCharts[] = "CaptureCharts";
constexpr char kCaptureMetatrader[] = "CaptureMetatrader";
constexpr char kEditMultilineText[] = "EditMultilineText";
constexpr char kRenderMultilineText[] = "RenderMultilineText";
constexpr char kGetLastRenderedImage[] = "GetLastRenderedImage";

struct CommandEntry {
    std::u16string_view name;
    CommandHandler handler;
};

constexpr CommandEntry kCommandTable[] = {
    {u"InitializeCaptureSettings", settings::InitializeCaptureSettings},
    {u"CaptureCharts", NotImplemented<kCaptureCharts>},
    {u"CaptureMetatrader", NotImplemented<kCaptureMetatrader>},
    {u"EditMultilineText", NotImplemented<kEditMultilineText>},
    {u"RenderMultilineText", NotImplemented<kRenderMultilineText>},
    {u"GetLastRenderedImage", NotImplemented<kGetLastRenderedImage>},
    {u"DeleteFile", DeleteFile},
    {u"FileExists", FileExists},
    {u"Base64UTF8ToUnicodeString", Base64Utf8ToUnicodeString},
    {u"SetClipboardText", SetClipboardText},
};

}  // namespace

int32_t OpenClient(Host& host, const HandlerArgs& args) {
    if (args.clientHandle != 0) return -1;
    CommandRegistry& registry = host.Registry();
    const ClientHandle client = registry.NewClient();
    for (const CommandEntry& entry : kCommandTable) registry.Register(client, entry.name, entry.handler);
    return client;
}

}  // namespace zerka::host
