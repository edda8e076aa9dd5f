#include "core/culture/number_formatting.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zerka {

namespace {

constexpr int kSignificantDigits = 15;

// The value's first 15 significant digits and the power of ten of the first.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
    // Digits are read around whatever decimal point the C runtime wrote.
    const std::string text(buffer);
    const size_t e = text.find_first_of("eE");
    for (size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits.push_back(text[i]);
    }
    exponent = std::stoi(text.substr(e + 1));
}

}  // namespace

std::u16string FormatFixed(double value, int decimals, const Culture& culture) {
    if (std::isnan(value)) return culture.nanSymbol;
    if (std::isinf(value)) return value > 0 ? culture.positiveInfinitySymbol : culture.negativeInfinitySymbol;
    if (decimals < 0) decimals = 0;

    // Fixed digits: `integerDigits` before the point, `decimals` after it.
    std::string fixed;
    int integerDigits = 1;
    if (value != 0) {
        std::string digits;
        int exponent = 0;
        SignificantDigits(std::fabs(value), digits, exponent);
        integerDigits = exponent >= 0 ? exponent + 1 : 1;
        // Position of each significant digit within the fixed string.
        const int firstPosition = integerDigits - 1 - exponent;
        const int length = integerDigits + decimals;
        fixed.assign(static_cast<size_t>(length) + 1, '0');  // one spare digit for rounding
        for (int k = 0; k < kSignificantDigits; ++k) {
            const int position = firstPosition + k;
            if (position >= 0 && position <= length) fixed[static_cast<size_t>(position)] = digits[k];
        }
        const bool roundUp = fixed[static_cast<size_t>(length)] >= '5';
        fixed.resize(static_cast<size_t>(length));
        if (roundUp) {
            int i = length - 1;
            for (; i >= 0 && fixed[static_cast<size_t>(i)] == '9'; --i) fixed[static_cast<size_t>(i)] = '0';
            if (i >= 0) {
                ++fixed[static_cast<size_t>(i)];
            } else {
                fixed.insert(fixed.begin(), '1');
                ++integerDigits;
            }
        }
        // Leading zeros of the integer part beyond the first are dropped.
        while (integerDigits > 1 && fixed[0] == '0') {
            fixed.erase(fixed.begin());
            --integerDigits;
        }
    } else {
        fixed.assign(static_cast<size_t>(1 + decimals), '0');
    }

    std::u16string out;
    const bool isZero = fixed.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !isZero) out += culture.negativeSign;
    out.append(fixed.begin(), fixed.begin() + integerDigits);
    if (decimals > 0) {
        out += culture.decimalSeparator;
        out.append(fixed.begin() + integerDigits, fixed.end());
    }
    return out;
}

}  // namespace zerka
