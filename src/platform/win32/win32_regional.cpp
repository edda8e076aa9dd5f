#include "platform/win32/win32_regional.h"

#include "platform/win32/win32_text.h"

namespace zerka::win32 {

namespace {

// The locale's value, or the fallback when the locale has none.
std::u16string LocaleText(LCTYPE type, const char16_t* fallback) {
    wchar_t buffer[128];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    if (length <= 1) return fallback;
    return std::u16string(Utf16(buffer), static_cast<size_t>(length - 1));
}

}  // namespace

Culture ReadUserCulture() {
    Culture culture;
    culture.decimalSeparator = LocaleText(LOCALE_SDECIMAL, u".");
    culture.groupSeparator = LocaleText(LOCALE_STHOUSAND, u",");
    culture.negativeSign = LocaleText(LOCALE_SNEGATIVESIGN, u"-");
    // Most locales leave the positive sign empty; "+" is still read as one.
    culture.positiveSign = LocaleText(LOCALE_SPOSITIVESIGN, u"+");
    culture.nanSymbol = LocaleText(LOCALE_SNAN, u"NaN");
    // NOTE: Wine answers an empty text for the infinity symbols.
    culture.positiveInfinitySymbol = LocaleText(LOCALE_SPOSINFINITY, u"Infinity");
    culture.negativeInfinitySymbol = LocaleText(LOCALE_SNEGINFINITY, u"-Infinity");
    culture.dateSeparator = LocaleText(LOCALE_SDATE, u"/");
    culture.timeSeparator = LocaleText(LOCALE_STIME, u":");
    culture.shortDatePattern = LocaleText(LOCALE_SSHORTDATE, u"MM/dd/yyyy");
    culture.longTimePattern = LocaleText(LOCALE_STIMEFORMAT, u"HH:mm:ss");
    culture.amDesignator = LocaleText(LOCALE_S1159, u"");
    culture.pmDesignator = LocaleText(LOCALE_S2359, u"");
    return culture;
}

}  // namespace zerka::win32
