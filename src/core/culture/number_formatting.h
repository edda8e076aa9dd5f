#pragma once
// Writing numbers with a culture's symbols.

#include "core/culture/culture.h"

#include <string>

namespace zerka {

// Fixed-point with exactly `decimals` decimals and no grouping, rounded half
// away from zero on the value's 15-significant-digit decimal form (so 2.675
// with two decimals is 2.68). A result that rounds to zero has no minus sign;
// NaN and the infinities are the culture's texts.
std::u16string FormatFixed(double value, int decimals, const Culture& culture);

}  // namespace zerka
