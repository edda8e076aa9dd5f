#include "settings/capture_settings.h"

#include "core/xml/xml_attributes.h"

namespace zerka::settings {

namespace {

// "SaveFolder" to "PngColourReduction", in the order both documents read
// them.
void ReadSharedValues(const XmlElement& element, const ReadOptions& options, CaptureSettingCommon& setting) {
    SaveTarget target = ReadSaveTarget(element);
    setting.SaveFolder = std::move(target.saveFolder);
    setting.ClipboardHorizontal = target.clipboardHorizontal;
    setting.FileNameBase = FileNameBase(element);
    setting.ChartDescriptionFontName = xml::GetString(element, u"ChartDescriptionFontName", u"MS Gothic");
    setting.ChartDescriptionFontSize = xml::StrictFloat(element, u"ChartDescriptionFontSize", u"36");
    setting.ChartDescriptionColor = xml::StrictOpaqueColour(element, u"ChartDescriptionColor");
    setting.PrintDescription = xml::StrictBoolean(element, u"PrintDescription", u"false");
    setting.ChartViewportStart = xml::GetDateTime(element, u"ChartViewportStart", kDefaultDate);
    setting.ChartViewportEnd = xml::GetDateTime(element, u"ChartViewportEnd", kDefaultDate);
    setting.DefaultChartViewTime = xml::GetDateTime(element, u"DefaultChartViewTime", kDefaultDate);
    setting.OpenImageAfterCapture = xml::StrictBoolean(element, u"OpenImageAfterCapture", u"false");
    setting.ImageAppPath = xml::GetString(element, u"ImageAppPath", u"");
    setting.TextAppPath = xml::GetString(element, u"TextAppPath", u"");
    setting.CaptureTextOnlyLongerThan = xml::GetUInt32(element, u"CaptureTextOnlyLongerThan", 2, options.culture);
    setting.PngColourReduction = xml::StrictBoolean(element, u"PngColourReduction", u"true");
}

}  // namespace

std::optional<ChartCaptureSetting::Target> ChartCaptureSetting::Target::FromXml(const XmlElement& element,
                                                                                const ReadOptions& options) {
    if (!element.name.Is(u"Target")) return std::nullopt;
    Target target;
    target.Symbol = xml::GetString(element, u"Symbol", u"");
    target.TimeframeText = xml::GetString(element, u"TimeframeText", u"");
    target.Window = xml::StrictWindow(element, u"Window", options.pointerBits);
    target.Background = xml::StrictOpaqueColour(element, u"Background");
    target.ChartAreaHeight = xml::StrictDouble(element, u"ChartAreaHeight", u"1");
    target.PictureFile = xml::GetString(element, u"PictureFile", u"");
    target.Texts = ChartText::ArrayFromXml(element.FindChild(ChartText::kElementName));
    return target;
}

std::optional<ChartCaptureSetting> ChartCaptureSetting::FromXml(const XmlElement& element, const ReadOptions& options) {
    if (!element.name.Is(u"ChartCaptureSetting")) return std::nullopt;
    ChartCaptureSetting setting;
    setting.SaveMode = ReadSaveMode(element);
    ReadSharedValues(element, options, setting);
    setting.WaitAfterChartSizeChanged = xml::GetUInt32(element, u"WaitAfterChartSizeChanged", 0, options.culture);
    setting.PictureFileWait = xml::GetUInt32(element, u"PictureFileWait", 10000, options.culture);
    setting.ForceRedrawAfterChartSizeChanged =
        xml::StrictBoolean(element, u"ForceRedrawAfterChartSizeChanged", u"true");
    setting.ShowImageCopiedToClipboardMessage =
        xml::StrictBoolean(element, u"ShowImageCopiedToClipboardMessage", u"true");
    for (const XmlElement& child : element.children) {
        if (auto target = Target::FromXml(child, options)) {
            setting.Targets.push_back(std::move(*target));
        } else if (child.name.Is(TradeRecord::kElementName)) {
            auto trades = TradeRecord::ArrayFromXml(&child, options.culture);
            setting.Trades.insert(setting.Trades.end(), trades.begin(), trades.end());
        }
    }
    setting.CursorTime = xml::GetDateTime(element, u"CursorTime", kDefaultDate);
    return setting;
}

std::optional<TerminalCaptureSetting> TerminalCaptureSetting::FromXml(const XmlElement& element,
                                                                      const ReadOptions& options) {
    if (!element.name.Is(u"MetatraderCaptureSetting")) return std::nullopt;
    TerminalCaptureSetting setting;
    ReadSharedValues(element, options, setting);
    setting.Window = xml::StrictWindow(element, u"Window", options.pointerBits);
    setting.ChartDescriptionWindow = xml::StrictWindow(element, u"ChartDescriptionWindow", options.pointerBits);
    setting.Background = xml::StrictOpaqueColour(element, u"Background");
    setting.ChartAreaHeight = xml::StrictDouble(element, u"ChartAreaHeight", u"1");
    setting.ShowImageCopiedToClipboardMessage =
        xml::StrictBoolean(element, u"ShowImageCopiedToClipboardMessage", u"true");
    setting.Trades = TradeRecord::ArrayFromXml(element.FindChild(TradeRecord::kElementName), options.culture);
    setting.Texts = ChartText::ArrayFromXml(element.FindChild(ChartText::kElementName));
    setting.CursorTime = xml::GetDateTime(element, u"CursorTime", kDefaultDate);
    setting.Symbol = xml::GetString(element, u"Symbol", u"");
    return setting;
}

}  // namespace zerka::settings
