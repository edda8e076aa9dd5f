#pragma once
// What a capture delivers beside its picture, and how it goes on the
// clipboard.

#include <string>

namespace zerka::capture {

struct ReportOutput {
    const std::u16string& cursorText;
    const std::u16string& document;
    bool writeTexts = false;
};

struct ClipboardOutput {
    bool horizontal = false;
    bool showCopiedMessage = false;
};

}  // namespace zerka::capture
