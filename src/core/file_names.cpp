#include "core/file_names.h"

#include <algorithm>
#include <array>

namespace zerka {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Upper(x) == Upper(y); });
}

}  // namespace

bool NamesDevice(std::u16string_view path) {
    // "NUL:" opens the device as "NUL" does.
    while (!path.empty() && path.back() == u':') path.remove_suffix(1);
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != u':') --start;
    std::u16string_view name = path.substr(start);
    // "nul.txt" and "NUL  " reach the device as well.
    name = name.substr(0, name.find(u'.'));
    while (!name.empty() && name.back() == u' ') name.remove_suffix(1);

    constexpr std::array<std::u16string_view, 6> kPlain = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
    for (std::u16string_view device : kPlain) {
        if (EqualsIgnoringCase(name, device)) return true;
    }
    // The superscript digits count as port numbers too.
    const auto isPortNumber = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
    };
    if (name.size() == 4 && isPortNumber(name[3])) {
        const std::u16string_view stem = name.substr(0, 3);
        return EqualsIgnoringCase(stem, u"COM") || EqualsIgnoringCase(stem, u"LPT");
    }
    return false;
}

bool NamesDeviceNamespace(std::u16string_view path) {
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || !IsSeparator(path[3])) return false;
    if (path[2] == u'.') return true;
    if (path[2] != u'?') return false;
    const std::u16string_view rest = path.substr(4);
    const bool drive = rest.size() >= 2 && rest[1] == u':';
    const bool unc = rest.size() >= 4 && EqualsIgnoringCase(rest.substr(0, 3), u"UNC") && IsSeparator(rest[3]);
    return !drive && !unc;
}

bool ExceedsNameLimits(std::u16string_view path) {
    constexpr size_t kLongestPath = 32767;
    constexpr size_t kLongestComponent = 255;
    if (path.size() > kLongestPath) return true;
    size_t length = 0;
    for (char16_t c : path) {
        length = IsSeparator(c) ? 0 : length + 1;
        if (length > kLongestComponent) return true;
    }
    return false;
}

}  // namespace zerka
