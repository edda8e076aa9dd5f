#include "settings/records.h"

#include "core/text/base64.h"
#include "core/xml/xml_attributes.h"

#include <limits>

namespace zerka::settings {

TradeRecord TradeRecord::FromXml(const XmlElement& element, const Culture& culture) {
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    TradeRecord trade;
    trade.IsBuy = xml::StrictBoolean(element, u"IsBuy", u"false");
    trade.EntryTime = xml::GetDateTime(element, u"EntryTime", kDefaultDate);
    trade.ExitTime = xml::GetDateTime(element, u"ExitTime", kDefaultDate);
    trade.EntryPrice = xml::GetDouble(element, u"EntryPrice", kNotANumber, culture);
    trade.ExitPrice = xml::GetDouble(element, u"ExitPrice", kNotANumber, culture);
    trade.ProfitInPips = xml::GetString(element, u"ProfitInPips", u"0.0");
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
    text.Time = xml::GetDateTime(element, u"Time", kDefaultDate);
    const std::u16string* content = xml::Given(element, u"Content");
    const std::u16string encoded = xml::GetString(element, u"EncodedContent", u"");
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
