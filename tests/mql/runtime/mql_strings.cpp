// Strings, conversions and Base64 of the MQL runtime.

#include "mql_runtime.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace mql {

namespace {

std::wstring Widened(const char* utf8, uint codepage, int length = -1) {
    if (!utf8 || length == 0) return L"";
    const int units = MultiByteToWideChar(codepage, 0, utf8, length, nullptr, 0);
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codepage, 0, utf8, length, out.data(), units);
    if (length < 0 && !out.empty()) out.pop_back();  // the terminator counted by -1
    return out;
}

}  // namespace

namespace {

std::vector<wchar_t> BufferOf(const std::wstring& text) {
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(L'\0');
    return buffer;
}

}  // namespace

string::string(const char* utf8) : buffer_(BufferOf(Widened(utf8, CP_UTF8))) {}
string::string(const wchar_t* text) : buffer_(BufferOf(text ? text : L"")) {}
string::string(const std::wstring& text) : buffer_(BufferOf(text)) {}
string::string(const string& other) : buffer_(other.Null() ? std::vector<wchar_t>() : BufferOf(other.Text())) {}

string& string::operator=(const string& other) {
    if (this != &other) buffer_ = other.Null() ? std::vector<wchar_t>() : BufferOf(other.Text());
    return *this;
}

std::wstring string::Text() const { return std::wstring(buffer_.data(), static_cast<size_t>(Length())); }

int string::Length() const { return static_cast<int>(wcsnlen(buffer_.data(), buffer_.size())); }

string& string::operator+=(const string& other) {
    buffer_ = BufferOf(Text() + other.Text());
    return *this;
}

string operator+(const string& a, const string& b) { return string(a.Text() + b.Text()); }
bool operator==(const string& a, const string& b) { return a.Text() == b.Text(); }
bool operator!=(const string& a, const string& b) { return !(a == b); }

// https://docs.mql4.com/strings/stringlen: the characters before the terminator.
int StringLen(const string& text) { return text.Length(); }

// https://docs.mql4.com/strings/stringinit: `length` copies of `character`;
// with character 0 a buffer of exactly `length` terminators (StringBufferLen
// gives `length`, StringLen 0); length 0 clears the buffer and zeroes its
// address.
bool StringInit(string& text, int length, ushort character) {
    if (length < 0) return false;
    std::vector<wchar_t>& buffer = text.Buffer();
    buffer.assign(static_cast<size_t>(length), static_cast<wchar_t>(character));
    if (character != 0 && length > 0) buffer.push_back(L'\0');
    return true;
}

// https://docs.mql4.com/strings/stringgetcharacter: 0 outside the string.
ushort StringGetCharacter(const string& text, int position) {
    const std::wstring units = text.Text();
    if (position < 0 || static_cast<size_t>(position) >= units.size()) return 0;
    return static_cast<ushort>(units[static_cast<size_t>(position)]);
}

string ShortToString(ushort character) { return string(std::wstring(1, static_cast<wchar_t>(character))); }

int StringFind(const string& text, const string& match, int start) {
    const size_t found = text.Text().find(match.Text(), static_cast<size_t>(start < 0 ? 0 : start));
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

// https://docs.mql4.com/strings/stringsubstr: -1 or a length past the end
// takes the rest.
string StringSubstr(const string& text, int start, int length) {
    const std::wstring units = text.Text();
    if (start < 0 || static_cast<size_t>(start) >= units.size()) return string(L"");
    return string(units.substr(static_cast<size_t>(start), length < 0 ? std::wstring::npos : size_t(length)));
}

// https://docs.mql4.com/strings/stringreplace: in place; the number replaced.
int StringReplace(string& text, const string& find, const string& replacement) {
    const std::wstring what = find.Text();
    if (what.empty()) return -1;
    std::wstring units = text.Text();
    int count = 0;
    for (size_t at = units.find(what); at != std::wstring::npos; at = units.find(what, at + replacement.Length())) {
        units.replace(at, what.size(), replacement.Text());
        ++count;
    }
    text = string(units);
    return count;
}

string IntegerToString(mql_long number, int width, ushort fill) {
    std::wstring text = std::to_wstring(number);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), fill);
    return string(text);
}

// https://docs.mql4.com/convert/doubletostring: fixed point with `digits`
// (0 to 16) and always a point, whatever the regional settings.
string DoubleToString(double value, int digits) {
    if (digits < 0 || digits > 16) digits = 8;
    wchar_t text[400];
    _snwprintf(text, 400, L"%.*f", digits, value);
    text[399] = 0;
    return string(text);
}

// https://docs.mql4.com/convert/timetostring: "yyyy.mm.dd", " hh:mi", ":ss".
string TimeToString(datetime value, int mode) {
    const time_t seconds = static_cast<time_t>(value);
    std::tm parts{};
    if (gmtime_s(&parts, &seconds) != 0) return string(L"");
    wchar_t text[40] = L"";
    std::wstring out;
    if (mode & TIME_DATE) {
        _snwprintf(text, 40, L"%04d.%02d.%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
        out += text;
    }
    if (mode & (TIME_MINUTES | TIME_SECONDS)) {
        if (!out.empty()) out += L' ';
        _snwprintf(text, 40, L"%02d:%02d", parts.tm_hour, parts.tm_min);
        out += text;
        if (mode & TIME_SECONDS) {
            _snwprintf(text, 40, L":%02d", parts.tm_sec);
            out += text;
        }
    }
    return string(out);
}

// https://docs.mql4.com/convert/stringtochararray and
// https://www.mql5.com/en/docs/convert/stringtochararray: count is the number
// of the string's characters to convert, -1 alone meaning "to the end,
// terminator included" (the dynamic array then grows to fit). Any other
// count is taken as it is: 0 converts nothing. Gives the elements written.
int StringToCharArray(const string& text, array<uchar>& bytes, int start, int count, uint codepage) {
    const std::wstring units = text.Text();
    if (start < 0) return 0;
    const bool toTheEnd = count == -1;
    const size_t taken = toTheEnd ? units.size() : std::min(units.size(), static_cast<size_t>(count < 0 ? 0 : count));
    std::string converted;
    if (taken > 0) {
        const int size =
            WideCharToMultiByte(codepage, 0, units.data(), static_cast<int>(taken), nullptr, 0, nullptr, nullptr);
        converted.resize(static_cast<size_t>(size));
        WideCharToMultiByte(codepage, 0, units.data(), static_cast<int>(taken), converted.data(), size, nullptr,
                            nullptr);
    }
    if (toTheEnd) converted.push_back('\0');
    const size_t needed = static_cast<size_t>(start) + converted.size();
    if (static_cast<size_t>(bytes.Size()) < needed) {
        if (bytes.Fixed())
            converted.resize(bytes.Size() > start ? static_cast<size_t>(bytes.Size() - start) : 0);
        else
            bytes.Items().resize(needed);
    }
    for (size_t i = 0; i < converted.size(); ++i) bytes[start + static_cast<int>(i)] = static_cast<uchar>(converted[i]);
    return static_cast<int>(converted.size());
}

// https://docs.mql4.com/convert/chararraytostring: `count` elements from
// `start`, -1 meaning to the end of the array; a 0 element ends the text.
string CharArrayToString(const array<uchar>& bytes, int start, int count, uint codepage) {
    if (start < 0 || start >= bytes.Size()) return string(L"");
    const int available = bytes.Size() - start;
    int length = count == -1 ? available : std::min(std::max(count, 0), available);
    const auto* first = reinterpret_cast<const char*>(bytes.data() + start);
    for (int i = 0; i < length; ++i) {
        if (first[i] == 0) {
            length = i;
            break;
        }
    }
    return string(Widened(first, codepage, length));
}

// https://docs.mql4.com/convert/enumtostring: the member's name. For a value
// that is no member the reference says nothing; the runtime gives its number,
// as an MQL4 offline chart's period (e.g. 120 for H2) is no member.
string EnumToString(ENUM_TIMEFRAMES period) {
    struct Name {
        ENUM_TIMEFRAMES value;
        const char* text;
    };
    static const Name names[] = {
        {PERIOD_CURRENT, "PERIOD_CURRENT"}, {PERIOD_M1, "PERIOD_M1"},   {PERIOD_M5, "PERIOD_M5"},
        {PERIOD_M15, "PERIOD_M15"},         {PERIOD_M30, "PERIOD_M30"}, {PERIOD_H1, "PERIOD_H1"},
        {PERIOD_H4, "PERIOD_H4"},           {PERIOD_D1, "PERIOD_D1"},   {PERIOD_W1, "PERIOD_W1"},
        {PERIOD_MN1, "PERIOD_MN1"},
#ifdef __MQL5__
        {PERIOD_M2, "PERIOD_M2"},           {PERIOD_M3, "PERIOD_M3"},   {PERIOD_M4, "PERIOD_M4"},
        {PERIOD_M6, "PERIOD_M6"},           {PERIOD_M10, "PERIOD_M10"}, {PERIOD_M12, "PERIOD_M12"},
        {PERIOD_M20, "PERIOD_M20"},         {PERIOD_H2, "PERIOD_H2"},   {PERIOD_H3, "PERIOD_H3"},
        {PERIOD_H6, "PERIOD_H6"},           {PERIOD_H8, "PERIOD_H8"},   {PERIOD_H12, "PERIOD_H12"},
#endif
    };
    for (const Name& name : names) {
        if (name.value == period) return string(name.text);
    }
    return IntegerToString(static_cast<int>(period));
}

bool MathIsValidNumber(double value) { return std::isfinite(value); }

// https://docs.mql4.com/common/cryptencode: CRYPT_BASE64 ignores the key and
// gives the encoded bytes' count (0 on failure); the result is resized.
int CryptEncode(ENUM_CRYPT_METHOD method, const array<uchar>& data, const array<uchar>& key, array<uchar>& result) {
    (void)key;
    if (method != CRYPT_BASE64) return 0;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const std::vector<uchar>& in = data.Items();
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t chunk = static_cast<uint32_t>(in[i]) << 16;
        if (i + 1 < in.size()) chunk |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) chunk |= in[i + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < in.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < in.size() ? alphabet[chunk & 63] : '=';
    }
    if (result.Fixed()) return 0;
    result.Items().assign(out.begin(), out.end());
    return static_cast<int>(out.size());
}

}  // namespace mql
