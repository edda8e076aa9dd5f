#include "capture/report.h"

#include "core/culture/date_formatting.h"
#include "core/culture/number_formatting.h"

#include <algorithm>

namespace zerka::capture {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr std::u16string_view kSeparatorLine = u"========================================================";
static_assert(kSeparatorLine.size() == 56);

void AppendLine(std::u16string& out, std::u16string_view line) {
    out += line;
    out += kLineEnd;
}

// Replaces each "{n}" by values[n]; values are never read as placeholders.
std::u16string FillTemplate(const std::u16string& format, const std::u16string (&values)[8]) {
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '7' &&
            format[i + 2] == '}') {
            out += values[format[i + 1] - '0'];
            i += 2;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

// The trades' positions by entry time, keeping the given order of equal times.
std::vector<size_t> OrderByEntryTime(const std::vector<settings::TradeRecord>& trades) {
    std::vector<std::pair<int64_t, size_t>> keyed;
    keyed.reserve(trades.size());
    for (size_t i = 0; i < trades.size(); ++i) keyed.emplace_back(trades[i].EntryTime.OrderKey(), i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<size_t> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed) order.push_back(entry.second);
    return order;
}

// The date with the pattern, or the general date-and-time form without one.
std::u16string FormatDatePart(const std::optional<std::u16string>& datePattern, const DateTime& t,
                              const Culture& culture) {
    return datePattern ? FormatDate(*datePattern, t, culture) : FormatGeneralDate(t, culture);
}

}  // namespace

namespace ChartCapture {

std::u16string FormatDateTime(const std::optional<std::u16string>& datePattern, const DateTime& t,
                              const Culture& culture) {
    return FormatDatePart(datePattern, t, culture) + FormatDate(u"-HH:mm:ss", t, culture);
}

std::u16string BuildTradesReport(const settings::ReportFormat& format, const std::u16string& symbol,
                                 const std::vector<settings::TradeRecord>& trades, const Culture& culture) {
    if (trades.empty()) return {};
    const std::u16string lineFormat = format.TradeLineFormat();
    const settings::ReportLayout& layout = *format.Layout();
    const int decimals = layout.priceDecimals;
    const std::optional<std::u16string> datePattern = layout.dateFormatText;

    std::u16string out;
    AppendLine(out, u"#### TRADES");
    for (const size_t position : OrderByEntryTime(trades)) {
        const settings::TradeRecord& trade = trades[position];
        const std::u16string values[8] = {
            trade.IsBuy ? layout.longWord : layout.shortWord,
            FormatDateTime(datePattern, trade.EntryTime, culture),
            FormatFixed(trade.EntryPrice, decimals, culture),
            FormatDateTime(datePattern, trade.ExitTime, culture),
            FormatFixed(trade.ExitPrice, decimals, culture),
            trade.ProfitInPips + u" pips",
            FormatDatePart(datePattern, trade.EntryTime, culture),
            symbol,
        };
        AppendLine(out, FillTemplate(lineFormat, values));
    }
    return out;
}

std::u16string BuildTextsReport(const settings::ReportFormat& format, const std::vector<settings::ChartText>& texts,
                                int32_t captureTextsOnlyLongerThan, const Culture& culture) {
    if (texts.empty()) return {};
    std::u16string out;
    AppendLine(out, u"# TEXTS");
    for (const settings::ChartText& text : texts) {
        if (static_cast<int64_t>(text.Content.size()) <= captureTextsOnlyLongerThan) continue;
        const std::u16string stamp = FormatDateTime(format.DateFormatText(), text.Time, culture);
        if (text.Content.find_first_of(u"\r\n") == std::u16string::npos) {
            AppendLine(out, stamp + u"\t" + text.Content);
        } else {
            AppendLine(out, kSeparatorLine);
            AppendLine(out, stamp);
            AppendLine(out, text.Content);
            AppendLine(out, kSeparatorLine);
        }
    }
    return out;
}

std::u16string CombineReports(const std::u16string& cursorPositionText, const std::u16string& otherText) {
    if (cursorPositionText.empty()) return otherText;
    std::u16string out = cursorPositionText;
    out += kLineEnd;
    out += kLineEnd;
    return out + otherText;
}

}  // namespace ChartCapture

std::u16string CursorText(const settings::ReportFormat& format, const DateTime& cursorTime, const Culture& culture) {
    if (cursorTime == kDefaultDate) return {};
    return ChartCapture::FormatDateTime(format.DateFormatText(), cursorTime, culture);
}

ChartReportDocument::ChartReportDocument(const settings::ReportFormat& format, const Culture& culture,
                                         const settings::ChartCaptureSetting& setting)
    : format_(format), culture_(culture), threshold_(static_cast<int32_t>(setting.CaptureTextOnlyLongerThan)) {
    const std::u16string firstSymbol = setting.Targets.empty() ? std::u16string() : setting.Targets.front().Symbol;
    AppendLine(text_, ChartCapture::BuildTradesReport(format_, firstSymbol, setting.Trades, culture_));
    AppendLine(text_, u"#### TEXTS");
}

void ChartReportDocument::AppendTarget(const settings::ChartCaptureSetting::Target& target) {
    AppendLine(text_, u"==== " + target.Symbol + u" : " + target.TimeframeText);
    AppendLine(text_, ChartCapture::BuildTextsReport(format_, target.Texts, threshold_, culture_));
}

std::u16string TerminalReportDocument(const settings::ReportFormat& format, const Culture& culture,
                                      const settings::TerminalCaptureSetting& setting) {
    std::u16string text;
    AppendLine(text, ChartCapture::BuildTradesReport(format, setting.Symbol, setting.Trades, culture));
    AppendLine(text, u"#### TEXTS");
    AppendLine(text, ChartCapture::BuildTextsReport(format, setting.Texts,
                                                    static_cast<int32_t>(setting.CaptureTextOnlyLongerThan), culture));
    return text;
}

}  // namespace zerka::capture
