#pragma once
// What the tests of both capture commands share.

#include "settings/report_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::testing {

// A configured report format: the first date form, splitter and trade line,
// direction words 2, five decimals, and the report's texts as asked.
inline settings::ReportFormat Configured(bool writeTexts) {
    settings::ReportFormat format;
    format.Configure(0, 2, 0, 0, 5, writeTexts);
    return format;
}

// A written file's bytes as text.
inline std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace zerka::testing
