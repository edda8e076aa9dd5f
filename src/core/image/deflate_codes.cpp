#include "core/image/deflate_codes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace zerka::image::png::deflate {
namespace {

// The codes of every match length and distance, looked up as zlib does:
// distances past 256 by their value over 128.
struct CodeTables {
    uint8_t length[kLongestMatch + 1] = {};
    uint8_t distance[512] = {};

    constexpr CodeTables() {
        for (int code = 0; code < 29; ++code) {
            for (uint32_t n = 0; n < (1u << kLengthExtra[code]) && kLengthBase[code] + n <= kLongestMatch; ++n) {
                length[kLengthBase[code] + n] = static_cast<uint8_t>(code);
            }
        }
        for (int code = 0; code < kDistanceCodes; ++code) {
            for (uint32_t n = 0; n < (1u << kDistanceExtra[code]); ++n) {
                const uint32_t d = kDistanceBase[code] - 1u + n;
                distance[d < 256 ? d : 256 + (d >> 7)] = static_cast<uint8_t>(code);
            }
        }
    }
};

// Made while compiling: a table made on first use would be made under a
// guard, and workers meeting at that guard leave a handle behind at each
// unload of the DLL under MinGW.
constexpr CodeTables kTables;

}  // namespace

int LengthCode(uint32_t length) { return kTables.length[length]; }

int DistanceCode(uint32_t distance) {
    const uint32_t d = distance - 1;
    return kTables.distance[d < 256 ? d : 256 + (d >> 7)];
}

// On the stack: workers building a block's codes at once would otherwise
// meet at the heap's lock a few dozen times a block.
void BuildLengths(const std::vector<uint32_t>& frequencies, int longest, uint8_t* lengths) {
    const int n = static_cast<int>(frequencies.size());
    std::array<uint32_t, kLiteralLengthCodes> counts;
    std::copy(frequencies.begin(), frequencies.end(), counts.begin());
    int used = 0;
    for (int i = 0; i < n; ++i) used += counts[i] != 0;
    for (int i = 0; used < 2 && i < n; ++i) {
        if (counts[i] == 0) {
            counts[i] = 1;
            ++used;
        }
    }
    using Entry = std::pair<uint64_t, int>;
    const std::greater<Entry> later;
    std::array<Entry, kLiteralLengthCodes> queue;
    std::array<int, 2 * kLiteralLengthCodes> parent;
    for (;;) {
        // Nodes 0..n-1 are the symbols, the rest are joined pairs; the queue
        // is a heap with the smallest count on top.
        std::fill(parent.begin(), parent.begin() + 2 * n, -1);
        size_t queued = 0;
        for (int i = 0; i < n; ++i) {
            if (counts[i] == 0) continue;
            queue[queued++] = {counts[i], i};
            std::push_heap(queue.begin(), queue.begin() + queued, later);
        }
        const auto pop = [&] {
            std::pop_heap(queue.begin(), queue.begin() + queued, later);
            return queue[--queued];
        };
        int next = n;
        while (queued > 1) {
            const Entry a = pop();
            const Entry b = pop();
            parent[a.second] = parent[b.second] = next;
            queue[queued++] = {a.first + b.first, next++};
            std::push_heap(queue.begin(), queue.begin() + queued, later);
        }
        int deepest = 0;
        for (int i = 0; i < n; ++i) {
            int depth = 0;
            if (counts[i] != 0) {
                for (int node = i; parent[node] >= 0; node = parent[node]) ++depth;
            }
            lengths[i] = static_cast<uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= longest) return;
        // Flatter counts give a shallower tree; this ends at a balanced one.
        for (int i = 0; i < n; ++i) {
            if (counts[i] != 0) counts[i] = (counts[i] >> 1) | 1;
        }
    }
}

void BuildCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[kLongestCode + 1] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    uint32_t next[kLongestCode + 1] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= kLongestCode; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int length = lengths[i];
        if (length == 0) continue;
        uint32_t value = next[length]++;
        uint32_t reversed = 0;
        for (int b = 0; b < length; ++b, value >>= 1) reversed = (reversed << 1) | (value & 1);
        codes[i] = static_cast<uint16_t>(reversed);
    }
}

std::vector<LengthRun> LengthRuns(const std::vector<uint8_t>& lengths) {
    std::vector<LengthRun> runs;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t value = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138)) {
                runs.push_back({18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11)});
            }
            if (run >= 3) {
                runs.push_back({17, static_cast<uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            runs.push_back({value, 0});
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6)) {
                runs.push_back({16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3)});
            }
        }
        for (; run > 0; --run) runs.push_back({value, 0});
    }
    return runs;
}

}  // namespace zerka::image::png::deflate
