#pragma once
// Writing date-times with custom patterns and a culture's separators.

#include "core/culture/culture.h"
#include "core/date_time.h"

#include <string>
#include <string_view>

namespace zerka {

// Custom pattern letters y, M, d, H, h, m, s, t in runs ("yyyy", "MM", ...),
// "/" and ":" as the culture's separators, quoted text and "\" escapes kept
// literally, every other character as it stands. The one-letter pattern "d"
// is the culture's short date.
std::u16string FormatDate(std::u16string_view pattern, const DateTime& t, const Culture& culture);

// The general form used where no pattern is set: short date, space, long time.
std::u16string FormatGeneralDate(const DateTime& t, const Culture& culture);

}  // namespace zerka
