#pragma once
// The records that travel inside the capture documents: a trade ("Trades"
// children) and a timed text ("Texts" children).

#include "core/culture/culture.h"
#include "core/date_time.h"
#include "core/xml/xml_element.h"

#include <string>
#include <vector>

namespace zerka::settings {

using xml::XmlElement;

struct TradeRecord {
    bool IsBuy = false;
    DateTime EntryTime;
    DateTime ExitTime;
    double EntryPrice = 0;  // NaN when not given
    double ExitPrice = 0;   // NaN when not given
    std::u16string ProfitInPips;

    // Trades are ordered by entry time alone.
    int CompareTo(const TradeRecord& other) const {
        return EntryTime < other.EntryTime ? -1 : other.EntryTime < EntryTime ? 1 : 0;
    }

    static constexpr std::u16string_view kElementName = u"Trades";
    // Raises FormatError for an "IsBuy" that is not a boolean word.
    static TradeRecord FromXml(const XmlElement& element, const Culture& culture);
    // One trade per child element, whatever its name; none for a null element.
    static std::vector<TradeRecord> ArrayFromXml(const XmlElement* element, const Culture& culture);
};

struct ChartText {
    std::u16string Content;
    DateTime Time;

    static constexpr std::u16string_view kElementName = u"Texts";
    // Raises FormatError for an "EncodedContent" that is used and not Base64.
    static ChartText FromXml(const XmlElement& element);
    static std::vector<ChartText> ArrayFromXml(const XmlElement* element);
};

}  // namespace zerka::settings
