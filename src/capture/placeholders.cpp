#include "capture/placeholders.h"

#include "core/text/ascii_case.h"

#include <string_view>

namespace zerka::capture {

namespace {

constexpr std::u16string_view kDesktop = u"{Desktop}";

bool IsForbiddenInFileName(char16_t c) {
    return c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
}

size_t FindIgnoringCase(const std::u16string& text, std::u16string_view word) {
    if (word.size() > text.size()) return std::u16string::npos;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (text::EqualsIgnoringAsciiCase(std::u16string_view(text).substr(i, word.size()), word)) return i;
    }
    return std::u16string::npos;
}

void ReplaceFirst(std::u16string& text, std::u16string_view word, const std::u16string& value) {
    const size_t at = FindIgnoringCase(text, word);
    if (at != std::u16string::npos) text.replace(at, word.size(), value);
}

bool StartsWithDesktop(const std::u16string& source) {
    if (source.size() < kDesktop.size()) return false;
    if (!text::EqualsIgnoringAsciiCase(std::u16string_view(source).substr(0, kDesktop.size()), kDesktop)) {
        return false;
    }
    return source.size() == kDesktop.size() || source[kDesktop.size()] == u'\\';
}

}  // namespace

std::u16string FileNameSafe(const std::u16string& value) {
    std::u16string safe = value;
    for (char16_t& c : safe) {
        if (IsForbiddenInFileName(c)) c = u'_';
    }
    return safe;
}

std::optional<std::u16string> ReplacePlaceholders(platform::Shell& shell, const std::optional<std::u16string>& source,
                                                  const std::u16string& symbolName,
                                                  const std::u16string& timeframeName) {
    if (!source) return std::nullopt;
    std::u16string result = *source;
    if (StartsWithDesktop(result)) result.replace(0, kDesktop.size(), shell.DesktopFolder());
    ReplaceFirst(result, u"{Symbol}", FileNameSafe(symbolName));
    ReplaceFirst(result, u"{Timeframe}", FileNameSafe(timeframeName));
    return result;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) return name;
    const char16_t last = folder.back();
    if (last == u'\\' || last == u'/' || last == u':') return folder + name;
    return folder + u'\\' + name;
}

}  // namespace zerka::capture
