#pragma once
// The plain-text report of a capture: the trades section, the texts
// sections and the cursor line, each line ended by CR LF.

#include "core/culture/culture.h"
#include "settings/capture_settings.h"
#include "settings/report_format.h"

#include <optional>
#include <string>
#include <vector>

namespace zerka::capture {

namespace ChartCapture {

// The date with the pattern (the general date-and-time form when absent),
// then the time as "-HH:mm:ss": the report's time stamp.
std::u16string FormatDateTime(const std::optional<std::u16string>& datePattern, const DateTime& t,
                              const Culture& culture);

// "#### TRADES" and one line per trade in the client's layout, sorted by
// entry time, equal times in the given order; empty for no trades.
// Raises InvalidOperationError for an unconfigured format when there are trades.
std::u16string BuildTradesReport(const settings::ReportFormat& format, const std::u16string& symbol,
                                 const std::vector<settings::TradeRecord>& trades, const Culture& culture);

// "# TEXTS" and the texts longer than the threshold (UTF-16 units), one line
// each, or a block between "=" lines for a text with line breaks; empty for
// no texts.
std::u16string BuildTextsReport(const settings::ReportFormat& format, const std::vector<settings::ChartText>& texts,
                                int32_t captureTextsOnlyLongerThan, const Culture& culture);

// The cursor line, an empty line and the report; the report alone when the
// cursor text is empty.
std::u16string CombineReports(const std::u16string& cursorPositionText, const std::u16string& otherText);

}  // namespace ChartCapture

// The cursor text: the time stamp of the cursor time, empty when the
// document gave none.
std::u16string CursorText(const settings::ReportFormat& format, const DateTime& cursorTime, const Culture& culture);

// The report document of a chart capture, built while the charts are
// captured: the trades and the "#### TEXTS" line first, then one part per chart.
class ChartReportDocument {
public:
    ChartReportDocument(const settings::ReportFormat& format, const Culture& culture,
                        const settings::ChartCaptureSetting& setting);
    void AppendTarget(const settings::ChartCaptureSetting::Target& target);
    const std::u16string& Text() const { return text_; }

private:
    settings::ReportFormat format_;
    Culture culture_;
    int32_t threshold_;
    std::u16string text_;
};

// The whole report document of a terminal capture.
std::u16string TerminalReportDocument(const settings::ReportFormat& format, const Culture& culture,
                                      const settings::TerminalCaptureSetting& setting);

}  // namespace zerka::capture
