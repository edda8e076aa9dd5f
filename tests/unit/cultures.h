#pragma once
// Regional settings as Windows reports them, for tests.

#include "core/culture/culture.h"

namespace zerka::testing {

inline Culture EnUs() {
    Culture c;
    c.shortDatePattern = u"M/d/yyyy";
    c.longTimePattern = u"h:mm:ss tt";
    return c;
}

inline Culture EnGb() {
    Culture c;
    c.shortDatePattern = u"dd/MM/yyyy";
    c.longTimePattern = u"HH:mm:ss";
    c.amDesignator = u"am";
    c.pmDesignator = u"pm";
    return c;
}

inline Culture DeDe() {
    Culture c;
    c.decimalSeparator = u",";
    c.groupSeparator = u".";
    c.dateSeparator = u".";
    c.shortDatePattern = u"dd.MM.yyyy";
    c.longTimePattern = u"HH:mm:ss";
    c.amDesignator = u"";
    c.pmDesignator = u"";
    return c;
}

inline Culture FrFr() {
    Culture c = DeDe();
    c.groupSeparator = u"\u00A0";
    c.dateSeparator = u"/";
    c.shortDatePattern = u"dd/MM/yyyy";
    return c;
}

inline Culture JaJp() {
    Culture c;
    c.shortDatePattern = u"yyyy/MM/dd";
    c.longTimePattern = u"H:mm:ss";
    c.amDesignator = u"\u5348\u524D";
    c.pmDesignator = u"\u5348\u5F8C";
    return c;
}

}  // namespace zerka::testing
