#include "core/culture/date_formatting.h"

namespace zerka {

namespace {

void AppendNumber(std::u16string& out, int value, size_t minimumDigits) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>('0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (digits.size() < minimumDigits) out.append(minimumDigits - digits.size(), u'0');
    out += digits;
}

}  // namespace

std::u16string FormatDate(std::u16string_view pattern, const DateTime& t, const Culture& culture) {
    if (pattern == u"d") pattern = culture.shortDatePattern;
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const size_t width = run >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                if (run <= 2) {
                    AppendNumber(out, t.year % 100, run);
                } else {
                    AppendNumber(out, t.year, run);
                }
                break;
            case 'M': AppendNumber(out, t.month, width); break;
            case 'd': AppendNumber(out, t.day, width); break;
            case 'H': AppendNumber(out, t.hour, width); break;
            case 'h': AppendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, width); break;
            case 'm': AppendNumber(out, t.minute, width); break;
            case 's': AppendNumber(out, t.second, width); break;
            case 't': {
                const std::u16string& designator = t.hour < 12 ? culture.amDesignator : culture.pmDesignator;
                out += run == 1 ? designator.substr(0, 1) : designator;
                break;
            }
            case '/':
            case ':':
                for (size_t k = 0; k < run; ++k) out += c == '/' ? culture.dateSeparator : culture.timeSeparator;
                break;
            case '\'':
            case '"': {
                const size_t close = pattern.find(c, i + 1);
                const size_t end = close == std::u16string_view::npos ? pattern.size() : close;
                out.append(pattern.substr(i + 1, end - i - 1));
                i = end == pattern.size() ? end : end + 1;
                continue;
            }
            case '\\':
                if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
                i += 2;
                continue;
            case '%': i += 1; continue;
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

std::u16string FormatGeneralDate(const DateTime& t, const Culture& culture) {
    return FormatDate(culture.shortDatePattern, t, culture) + u" " + FormatDate(culture.longTimePattern, t, culture);
}

}  // namespace zerka
