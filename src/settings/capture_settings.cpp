#include "settings/capture_settings.h"

#include "settings/xml_value.h"

namespace zerka::settings {

namespace {

// "SaveFolder" to "PngColourReduction", in the order both documents read
// them.
void ReadSharedValues(const XmlElement& element, const ReadOptions& options, CaptureSettingCommon& setting) {
    SaveTarget target = ReadSaveTarget(element);
    setting.SaveFolder = std::move(target.saveFolder);
    setting.ClipboardHorizontal = target.clipboardHorizontal;
    setting.FileNameBase = StrictValue::FileNameBase(element);
    setting.ChartDescriptionFontName = XmlValue::GetString(element, u"ChartDescriptionFontName", u"MS Gothic");
    setting.ChartDescriptionFontSize = StrictValue::Float(element, u"ChartDescriptionFontSize", u"36");
    setting.ChartDescriptionColor = StrictValue::OpaqueColour(element, u"ChartDescriptionColor");
    setting.PrintDescription = StrictValue::Boolean(element, u"PrintDescription", u"false");
    setting.ChartViewportStart = XmlValue::GetDateTime(element, u"ChartViewportStart", kDefaultDate);
    setting.ChartViewportEnd = XmlValue::GetDateTime(element, u"ChartViewportEnd", kDefaultDate);
    setting.DefaultChartViewTime = XmlValue::GetDateTime(element, u"DefaultChartViewTime", kDefaultDate);
    setting.OpenImageAfterCapture = StrictValue::Boolean(element, u"OpenImageAfterCapture", u"false");
    setting.ImageAppPath = XmlValue::GetString(element, u"ImageAppPath", u"");
    setting.TextAppPath = XmlValue::GetString(element, u"TextAppPath", u"");
    setting.CaptureTextOnlyLongerThan = XmlValue::GetUInt32(element, u"CaptureTextOnlyLongerThan", 2, options.culture);
    setting.PngColourReduction = StrictValue::Boolean(element, u"PngColourReduction", u"true");
}

}  // namespace

std::optional<ChartCaptureSetting::Target> ChartCaptureSetting::Target::FromXml(const XmlElement& element,
                                                                                const ReadOptions& options) {
    if (!element.name.Is(u"Target")) return std::nullopt;
    Target target;
    target.Symbol = XmlValue::GetString(element, u"Symbol", u"");
    target.TimeframeText = XmlValue::GetString(element, u"TimeframeText", u"");
    target.Window = StrictValue::Window(element, u"Window", options.pointerBits);
    target.Background = StrictValue::OpaqueColour(element, u"Background");
    target.ChartAreaHeight = StrictValue::Double(element, u"ChartAreaHeight", u"1");
    target.PictureFile = XmlValue::GetString(element, u"PictureFile", u"");
    target.Texts = ChartText::ArrayFromXml(element.FindChild(ChartText::kElementName));
    return target;
}

std::optional<ChartCaptureSetting> ChartCaptureSetting::FromXml(const XmlElement& element, const ReadOptions& options) {
    if (!element.name.Is(u"ChartCaptureSetting")) return std::nullopt;
    ChartCaptureSetting setting;
    setting.SaveMode = ReadSaveMode(element);
    ReadSharedValues(element, options, setting);
    setting.WaitAfterChartSizeChanged = XmlValue::GetUInt32(element, u"WaitAfterChartSizeChanged", 0, options.culture);
    setting.PictureFileWait = XmlValue::GetUInt32(element, u"PictureFileWait", 10000, options.culture);
    setting.ForceRedrawAfterChartSizeChanged =
        StrictValue::Boolean(element, u"ForceRedrawAfterChartSizeChanged", u"true");
    setting.ShowImageCopiedToClipboardMessage =
        StrictValue::Boolean(element, u"ShowImageCopiedToClipboardMessage", u"true");
    for (const XmlElement& child : element.children) {
        if (auto target = Target::FromXml(child, options)) {
            setting.Targets.push_back(std::move(*target));
        } else if (child.name.Is(TradeRecord::kElementName)) {
            auto trades = TradeRecord::ArrayFromXml(&child, options.culture);
            setting.Trades.insert(setting.Trades.end(), trades.begin(), trades.end());
        }
    }
    setting.CursorTime = XmlValue::GetDateTime(element, u"CursorTime", kDefaultDate);
    return setting;
}

std::optional<TerminalCaptureSetting> TerminalCaptureSetting::FromXml(const XmlElement& element,
                                                                      const ReadOptions& options) {
    if (!element.name.Is(u"MetatraderCaptureSetting")) return std::nullopt;
    TerminalCaptureSetting setting;
    ReadSharedValues(element, options, setting);
    setting.Window = StrictValue::Window(element, u"Window", options.pointerBits);
    setting.ChartDescriptionWindow = StrictValue::Window(element, u"ChartDescriptionWindow", options.pointerBits);
    setting.Background = StrictValue::OpaqueColour(element, u"Background");
    setting.ChartAreaHeight = StrictValue::Double(element, u"ChartAreaHeight", u"1");
    setting.ShowImageCopiedToClipboardMessage =
        StrictValue::Boolean(element, u"ShowImageCopiedToClipboardMessage", u"true");
    setting.Trades = TradeRecord::ArrayFromXml(element.FindChild(TradeRecord::kElementName), options.culture);
    setting.Texts = ChartText::ArrayFromXml(element.FindChild(ChartText::kElementName));
    setting.CursorTime = XmlValue::GetDateTime(element, u"CursorTime", kDefaultDate);
    setting.Symbol = XmlValue::GetString(element, u"Symbol", u"");
    return setting;
}

}  // namespace zerka::settings
