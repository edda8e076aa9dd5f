#include "settings/records.h"

#include "core/text/base64.h"
#include "settings/strict_values.h"
#include "settings/xml_value.h"

#include <limits>

namespace zerka::settings {

TradeRecord TradeRecord::FromXml(const XmlElement& element, const Culture& culture) {
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    TradeRecord trade;
    trade.IsBuy = StrictValue::Boolean(element, u"IsBuy", u"false");
    trade.EntryTime = XmlValue::GetDateTime(element, u"EntryTime", kDefaultDate);
    trade.ExitTime = XmlValue::GetDateTime(element, u"ExitTime", kDefaultDate);
    trade.EntryPrice = XmlValue::GetDouble(element, u"EntryPrice", kNotANumber, culture);
    trade.ExitPrice = XmlValue::GetDouble(element, u"ExitPrice", kNotANumber, culture);
    trade.ProfitInPips = XmlValue::GetString(element, u"ProfitInPips", u"0.0");
    return trade;
}

std::vector<TradeRecord> TradeRecord::ArrayFromXml(const XmlElement* element, const Culture& culture) {
    std::vector<TradeRecord> trades;
    if (!element) return trades;
    trades.reserve(element->children.size());
    for (const XmlElement& child : element->children) trades.push_back(FromXml(child, culture));
    return trades;
}

ChartText ChartText::FromXml(const XmlElement& element) {
    ChartText text;
    text.Time = XmlValue::GetDateTime(element, u"Time", kDefaultDate);
    const std::u16string* content = XmlValue::Given(element, u"Content");
    const std::u16string encoded = XmlValue::GetString(element, u"EncodedContent", u"");
    text.Content = content ? *content : text::DecodeBase64Utf8(encoded);
    return text;
}

std::vector<ChartText> ChartText::ArrayFromXml(const XmlElement* element) {
    std::vector<ChartText> texts;
    if (!element) return texts;
    texts.reserve(element->children.size());
    for (const XmlElement& child : element->children) texts.push_back(FromXml(child));
    return texts;
}

}  // namespace zerka::settings
