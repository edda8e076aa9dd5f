#pragma once
// A calendar date with a time of day to the second and no time zone: the
// wall-clock time the caller meant.

#include <tuple>

namespace zerka {

struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.Key() == b.Key(); }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.Key() < b.Key(); }

private:
    std::tuple<int, int, int, int, int, int> Key() const { return {year, month, day, hour, minute, second}; }
};

// 1970-01-01 00:00:00, what every absent or unreadable date reads as.
inline constexpr DateTime kDefaultDate{};

inline bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace zerka
