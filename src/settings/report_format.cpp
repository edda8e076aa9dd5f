#include "settings/report_format.h"

#include "core/error.h"

namespace zerka::settings {

std::u16string ReportFormat::DateFormatString(uint8_t format) {
    switch (format) {
        case 1: return u"yyyy/MM/dd";
        case 2: return u"MM.dd.yyyy";
        case 3: return u"MM/dd/yyyy";
        case 4: return u"dd.MM.yyyy";
        case 5: return u"dd/MM/yyyy";
        case 6: return u"d";
        default: return u"yyyy.MM.dd";
    }
}

std::u16string ReportFormat::TradeFormatString(uint8_t format) {
    switch (format) {
        case 1: return u"{6}\t{0}\t{5}";
        case 2: return u"{0}\t{5}";
        case 3: return u"{7}\t{0}\t{1}\t{2}\t{3}\t{4}\t{5}";
        case 4: return u"{7}\t{6}\t{0}\t{5}";
        case 5: return u"{7}\t{0}\t{5}";
        case 6: return u"{6}\t{0}";
        case 7: return u"{7}\t{6}\t{0}";
        default: return u"{0}\t{1}\t{2}\t{3}\t{4}\t{5}";
    }
}

DirectionWords ReportFormat::DirectionWordsOf(uint8_t format) {
    constexpr DirectionWords kWords[] = {
        {u"Long", u"Short"},    {u"L", u"S"}, {u"Buy", u"Sell"}, {u"B", u"S"}, {u"\u8CB7\u3044", u"\u58F2\u308A"},
        {u"\u8CB7", u"\u58F2"},
    };
    // Unlike the other choices, unknown values take the words of value 2.
    return format < std::size(kWords) ? kWords[format] : kWords[2];
}

std::u16string ReportFormat::SplitterString(uint8_t splitter) {
    switch (splitter) {
        case 1: return u",";
        case 2: return u";";
        case 3: return u" ";
        case 4: return u"\u3000";
        default: return u"\t";
    }
}

void ReportFormat::Configure(uint8_t dateFormat, uint8_t directionWords, uint8_t splitter, uint8_t tradeFormat,
                             uint8_t digits, bool writeTexts) {
    const DirectionWords words = DirectionWordsOf(directionWords);
    layout_ = ReportLayout{words.longWord,
                           words.shortWord,
                           DateFormatString(dateFormat),
                           SplitterString(splitter),
                           TradeFormatString(tradeFormat),
                           digits,
                           writeTexts};
}

std::optional<std::u16string> ReportFormat::DateFormatText() const {
    if (!layout_) return std::nullopt;
    return layout_->dateFormatText;
}

std::u16string ReportFormat::TradeLineFormat() const {
    if (!layout_) {
        throw InvalidOperationError(
            "The report format of this client is not set: send \"InitializeCaptureSettings\" first.");
    }
    std::u16string format;
    for (char16_t c : layout_->tradeLineTemplate) {
        if (c == u'\t') {
            format += layout_->splitterText;
        } else {
            format.push_back(c);
        }
    }
    return format;
}

ReportFormat ReportFormatStore::ForClient(int32_t clientHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return byClient_[clientHandle];
}

void ReportFormatStore::Configure(int32_t clientHandle, uint32_t packedChoices, uint32_t packedDigitsAndFlag) {
    const auto byte = [](uint32_t value, int index) { return static_cast<uint8_t>(value >> (8 * index)); };
    std::lock_guard<std::mutex> lock(mutex_);
    byClient_[clientHandle].Configure(byte(packedChoices, 0), byte(packedChoices, 1), byte(packedChoices, 2),
                                      byte(packedChoices, 3), byte(packedDigitsAndFlag, 0),
                                      (packedDigitsAndFlag & 0x100) != 0);
}

}  // namespace zerka::settings
