#pragma once
// How a client's reports write dates, prices, directions and trade lines,
// and the process-wide store of one format per client.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zerka::settings {

class ReportFormat {
public:
    // An unconfigured format: every text absent, no report written.
    ReportFormat() = default;

    void Configure(uint8_t dateFormat, uint8_t directionWords, uint8_t splitter, uint8_t tradeFormat, uint8_t digits,
                   bool writeTexts);

    static std::u16string DateFormatString(uint8_t format);
    static std::u16string TradeFormatString(uint8_t format);
    void SetDirectionWords(uint8_t format);
    void SetSplitter(uint8_t splitter);

    const std::optional<std::u16string>& LongWord() const { return longWord_; }
    const std::optional<std::u16string>& ShortWord() const { return shortWord_; }
    const std::optional<std::u16string>& DateFormatText() const { return dateFormatText_; }
    const std::optional<std::u16string>& SplitterText() const { return splitterText_; }
    const std::optional<std::u16string>& PriceFormat() const { return priceFormat_; }
    const std::optional<std::u16string>& TradeLineTemplate() const { return tradeLineTemplate_; }
    bool WriteTexts() const { return writeTexts_; }

    // The template with each TAB replaced by the splitter. Raises
    // InvalidOperationError for an unconfigured format.
    std::u16string TradeLineFormat() const;

private:
    std::optional<std::u16string> longWord_;
    std::optional<std::u16string> shortWord_;
    std::optional<std::u16string> dateFormatText_;
    std::optional<std::u16string> splitterText_;
    std::optional<std::u16string> priceFormat_;
    std::optional<std::u16string> tradeLineTemplate_;
    bool writeTexts_ = false;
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
