#pragma once
// The regional rules for numbers, dates and times, as a value. Read from the
// calling thread's locale once per command and passed down explicitly.

#include <string>

namespace zerka {

struct Culture {
    std::u16string decimalSeparator = u".";
    std::u16string groupSeparator = u",";
    std::u16string negativeSign = u"-";
    std::u16string positiveSign = u"+";
    std::u16string nanSymbol = u"NaN";
    std::u16string positiveInfinitySymbol = u"Infinity";
    std::u16string negativeInfinitySymbol = u"-Infinity";
    std::u16string dateSeparator = u"/";
    std::u16string timeSeparator = u":";
    std::u16string shortDatePattern = u"MM/dd/yyyy";
    std::u16string longTimePattern = u"HH:mm:ss";
    std::u16string amDesignator = u"AM";
    std::u16string pmDesignator = u"PM";

    // The culture-independent rules of the documents' strict values.
    static const Culture& Invariant() {
        static const Culture invariant;
        return invariant;
    }
};

}  // namespace zerka
