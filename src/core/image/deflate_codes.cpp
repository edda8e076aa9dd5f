#include "core/image/deflate_codes.h"

#include <algorithm>
#include <array>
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
    // Two queues in place of a heap: the symbols sorted by count, and the
    // joined pairs, which come out in order of count. Taking the smaller
    // front, a symbol on a tie, joins the same pairs a heap ordered by
    // (count, node) would.
    struct Node {
        uint64_t count;
        int id;
    };
    std::array<Node, kLiteralLengthCodes> leaves, joined;
    std::array<int, 2 * kLiteralLengthCodes> parent;
    std::array<uint8_t, 2 * kLiteralLengthCodes> depth;
    for (;;) {
        int leafCount = 0;
        for (int i = 0; i < n; ++i) {
            if (counts[i] != 0) leaves[leafCount++] = {counts[i], i};
        }
        std::sort(leaves.begin(), leaves.begin() + leafCount,
                  [](const Node& a, const Node& b) { return a.count != b.count ? a.count < b.count : a.id < b.id; });
        int leafAt = 0, joinedAt = 0, joinedCount = 0;
        const auto take = [&] {
            if (leafAt < leafCount && (joinedAt == joinedCount || leaves[leafAt].count <= joined[joinedAt].count)) {
                return leaves[leafAt++];
            }
            return joined[joinedAt++];
        };
        // Nodes 0..n-1 are the symbols, n onwards the joined pairs.
        for (int next = n; leafCount - leafAt + joinedCount - joinedAt > 1; ++next) {
            const Node a = take();
            const Node b = take();
            parent[a.id] = parent[b.id] = next;
            joined[joinedCount++] = {a.count + b.count, next};
        }
        // The root is the last pair; each node lies one deeper than its parent,
        // which was made after it.
        const int root = n + joinedCount - 1;
        depth[root] = 0;
        for (int node = root - 1; node >= n; --node) depth[node] = depth[parent[node]] + 1;
        int deepest = 0;
        for (int i = 0; i < n; ++i) {
            lengths[i] = counts[i] == 0 ? 0 : static_cast<uint8_t>(depth[parent[i]] + 1);
            deepest = std::max<int>(deepest, lengths[i]);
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
