#pragma once
// A calendar date with a time of day to the second and no time zone: the
// wall-clock time the caller meant.

#include <cstdint>

namespace zerka {

struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // A number that orders date-times as time does (for valid fields).
    int64_t OrderKey() const {
        return ((((int64_t(year) * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second;
    }

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.OrderKey() == b.OrderKey(); }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.OrderKey() < b.OrderKey(); }
};

// 1970-01-01 00:00:00, what every absent or unreadable date reads as.
inline constexpr DateTime kDefaultDate{};

inline bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace zerka
