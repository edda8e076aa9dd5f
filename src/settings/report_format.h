#pragma once
// How a client's reports write dates, prices, directions and trade lines,
// and the process-wide store of one format per client.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zerka::settings {

// The choices of one "InitializeCaptureSettings", spelled out.
struct ReportLayout {
    std::u16string longWord;
    std::u16string shortWord;
    std::u16string dateFormatText;
    std::u16string splitterText;
    std::u16string tradeLineTemplate;  // TAB where the splitter goes
    int priceDecimals = 0;
    bool writeTexts = false;
};

struct DirectionWords {
    const char16_t* longWord;
    const char16_t* shortWord;
};

class ReportFormat {
public:
    // An unconfigured format: no layout, no report written.
    ReportFormat() = default;

    void Configure(uint8_t dateFormat, uint8_t directionWords, uint8_t splitter, uint8_t tradeFormat, uint8_t digits,
                   bool writeTexts);

    static std::u16string DateFormatString(uint8_t format);
    static std::u16string TradeFormatString(uint8_t format);
    static DirectionWords DirectionWordsOf(uint8_t format);
    static std::u16string SplitterString(uint8_t splitter);

    const std::optional<ReportLayout>& Layout() const { return layout_; }
    // None for an unconfigured format: dates then take the general form.
    std::optional<std::u16string> DateFormatText() const;
    bool WriteTexts() const { return layout_ && layout_->writeTexts; }

    // The template with each TAB replaced by the splitter. Raises
    // InvalidOperationError for an unconfigured format.
    std::u16string TradeLineFormat() const;

private:
    std::optional<ReportLayout> layout_;
};

// One format per client handle, created unconfigured on first use and never
// removed. Commands take a copy for their whole run.
class ReportFormatStore {
public:
    ReportFormat ForClient(int32_t clientHandle);
    void Configure(int32_t clientHandle, uint32_t packedChoices, uint32_t packedDigitsAndFlag);

private:
    std::mutex mutex_;
    std::map<int32_t, ReportFormat> byClient_;
};

}  // namespace zerka::settings
