#pragma once
// Timing helpers of the benchmarks: one measured call, and the median of
// several, which other work on a shared machine moves least.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace zerka::bench {

inline double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median milliseconds of `runs` calls.
inline double MedianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(Milliseconds(work));
    return Median(times);
}

}  // namespace zerka::bench
