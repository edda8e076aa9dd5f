/*
 * Checks how code lengths are built, turned into bit patterns and packed into runs, and how match
 * lengths and distances map to codes. The tests call these steps directly, with no bit stream or
 * inflater between, so a failure points at the step itself. Some results are held against fixed
 * tables, others against rules such as Kraft's sum or expanding back to the input.
 */
#include "core/image/deflate_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace zerka::image::png::deflate;

namespace {

// Gives 1, 1, 2, 3, 5 and so on; b takes the sum first, and b - a then recovers the old b. Each
// merge in the Huffman tree of such counts adds one leaf to the same branch, so 30 counts go 29
// deep.
std::vector<uint32_t> Fibonacci(size_t n) {
    std::vector<uint32_t> counts;
    for (uint32_t a = 1, b = 1; counts.size() < n; b = a + b, a = b - a) counts.push_back(a);
    return counts;
}

int Deepest(const std::vector<uint8_t>& lengths) { return *std::max_element(lengths.begin(), lengths.end()); }

// Kraft's sum of the used codes, in units of 2^-64: a complete code gives 2^64, here wrapped to 0.
uint64_t KraftSum(const std::vector<uint8_t>& lengths, uint64_t& usedCodes) {
    uint64_t sum = 0;
    usedCodes = 0;
    for (uint8_t length : lengths) {
        // An unused symbol must be skipped, as a shift by 64 is undefined. Two 1-bit codes add
        // 2^63 each and wrap to 0, but so does an empty code, hence the separate count.
        if (length == 0) continue;
        ++usedCodes;
        sum += uint64_t{1} << (64 - length);
    }
    return sum;
}

}  // namespace

// Counts whose Huffman tree is deeper than the limit must still give a
// complete code within it; so must the trees with fewer than two used symbols.
TEST(DeflateCodes, LengthsStayWithinTheLimitAndMakeACompleteCode) {
    const struct Case {
        std::string name;
        std::vector<uint32_t> counts;
        int limit;
        int unlimitedDepth;  // the tree's depth without a limit
    } cases[] = {
        {"Fibonacci x30, literal/length limit", Fibonacci(30), 15, 29},
        {"Fibonacci x19, code-length code limit", Fibonacci(19), 7, 18},
        {"Fibonacci x17, one bit over the limit", Fibonacci(17), 15, 16},
        {"one used symbol",
         [] {
             std::vector<uint32_t> c(30);
             c[7] = 9;
             return c;
         }(),
         15, 1},
        {"no used symbol", std::vector<uint32_t>(30), 15, 1},
        {"all equal", std::vector<uint32_t>(kLiteralLengthCodes, 5), 15, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> unlimited(c.counts.size());
        // No case comes near a limit of 255, so this shows the natural depth and proves that the
        // Fibonacci cases really do exceed their limits.
        BuildLengths(c.counts, 255, unlimited.data());
        EXPECT_EQ(Deepest(unlimited), c.unlimitedDepth);

        std::vector<uint8_t> lengths(c.counts.size());
        BuildLengths(c.counts, c.limit, lengths.data());
        EXPECT_LE(Deepest(lengths), c.limit);
        uint64_t used = 0;
        EXPECT_EQ(KraftSum(lengths, used), 0u) << "Kraft sum 1";
        // Rules out the empty code. With fewer than two counted symbols, uncounted ones must get
        // lengths too, so the loop below does not ask for theirs to be 0.
        EXPECT_GE(used, 2u);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            if (c.counts[i] != 0) {
                EXPECT_NE(lengths[i], 0) << "symbol " << i << " is used";
            }
        }
    }
}

// The example of the deflate format's own description: lengths
// (3, 3, 3, 3, 3, 2, 4, 4) give 010, 011, 100, 101, 110, 00, 1110, 1111.
TEST(DeflateCodes, CanonicalCodesAreThoseOfTheFormatsExample) {
    const uint8_t lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
    const uint16_t msbFirst[8] = {0b010, 0b011, 0b100, 0b101, 0b110, 0b00, 0b1110, 0b1111};
    uint16_t codes[8] = {};
    BuildCodes(lengths, 8, codes);
    for (int i = 0; i < 8; ++i) {
        uint16_t reversed = 0;
        // BuildCodes stores each code with its bits reversed, and this turns them back. Symbol 6
        // is stored as 0111; read from the low end it grows as 1, 11, 111, 1110.
        for (int b = 0; b < lengths[i]; ++b) reversed = static_cast<uint16_t>(reversed << 1 | (codes[i] >> b & 1));
        EXPECT_EQ(reversed, msbFirst[i]) << "symbol " << i;
    }
}

// Code 16 repeats the length before it 3 to 6 times, 17 stands for 3 to 10 zeros and 18 for 11 to
// 138, with extra counting up from the smallest. Nine fives become one literal, a repeat of six
// and two more literals, since two are too few for a repeat.
TEST(DeflateCodes, LengthRunsUseTheRepeatCodesWithinTheirRanges) {
    const struct Case {
        std::string name;
        std::vector<uint8_t> lengths;
        std::vector<LengthRun> runs;
    } cases[] = {
        {"two zeros stay literal", {0, 0}, {{0, 0}, {0, 0}}},
        {"3 zeros", std::vector<uint8_t>(3), {{17, 0}}},
        {"10 zeros", std::vector<uint8_t>(10), {{17, 7}}},
        {"11 zeros", std::vector<uint8_t>(11), {{18, 0}}},
        {"138 zeros", std::vector<uint8_t>(138), {{18, 127}}},
        {"139 zeros", std::vector<uint8_t>(139), {{18, 127}, {0, 0}}},
        {"141 zeros", std::vector<uint8_t>(141), {{18, 127}, {17, 0}}},
        {"a length thrice", {5, 5, 5}, {{5, 0}, {5, 0}, {5, 0}}},
        {"a length 4 times", {5, 5, 5, 5}, {{5, 0}, {16, 0}}},
        {"a length 7 times", std::vector<uint8_t>(7, 5), {{5, 0}, {16, 3}}},
        {"a length 9 times", std::vector<uint8_t>(9, 5), {{5, 0}, {16, 3}, {5, 0}, {5, 0}}},
        {"a length 10 times", std::vector<uint8_t>(10, 5), {{5, 0}, {16, 3}, {16, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LengthRun> runs = LengthRuns(c.lengths);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].code, c.runs[i].code) << "run " << i;
            EXPECT_EQ(runs[i].extra, c.runs[i].extra) << "run " << i;
        }
    }

    // Random lengths with long runs: the runs expand back to them.
    std::mt19937 random(5);
    std::vector<uint8_t> lengths;
    // Runs of 1 to 160 pass the 138 that one code can hold, and the second factor makes more than
    // half of them zeros, so all three repeat codes get used.
    while (lengths.size() < 20000)
        lengths.insert(lengths.end(), 1 + random() % 160, static_cast<uint8_t>(random() % 16 * (random() % 2)));
    std::vector<uint8_t> expanded;
    for (const LengthRun& r : LengthRuns(lengths)) {
        ASSERT_LE(r.code, 18);
        if (r.code < 16) {
            expanded.push_back(r.code);
            continue;
        }
        ASSERT_LT(r.extra, 1u << kLengthRunExtraBits[r.code - 16]);
        if (r.code == 16) {
            // A repeat needs a length before it, and back() on an empty vector is undefined.
            ASSERT_FALSE(expanded.empty());
            expanded.insert(expanded.end(), 3 + r.extra, expanded.back());
        } else {
            expanded.insert(expanded.end(), (r.code == 17 ? 3 : 11) + r.extra, 0);
        }
    }
    EXPECT_EQ(expanded, lengths);
}

// Every match length and distance falls in the range of its code, and the
// ranges follow each other without a gap.
TEST(DeflateCodes, EveryLengthAndDistanceHasTheCodeWhoseRangeHoldsIt) {
    for (uint32_t length = kShortestMatch; length <= kLongestMatch; ++length) {
        const int code = LengthCode(length);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, 29);
        EXPECT_GE(length, kLengthBase[code]) << length;
        EXPECT_LT(length, kLengthBase[code] + (1u << kLengthExtra[code])) << length;
    }
    EXPECT_EQ(LengthCode(258), 28) << "258 has code 285 of its own";
    EXPECT_EQ(LengthCode(257), 27);
    for (uint32_t distance = 1; distance <= kFarthestDistance; ++distance) {
        const int code = DistanceCode(distance);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, kDistanceCodes);
        EXPECT_GE(distance, kDistanceBase[code]) << distance;
        EXPECT_LT(distance, kDistanceBase[code] + (1u << kDistanceExtra[code])) << distance;
    }
    EXPECT_EQ(DistanceCode(kFarthestDistance), 29);
    for (int code = 0; code + 1 < kDistanceCodes; ++code) {
        EXPECT_EQ(kDistanceBase[code] + (1u << kDistanceExtra[code]), kDistanceBase[code + 1]) << code;
    }
    // Stops one pair earlier than the distance loop: code 27's range reaches 258 as well, so it
    // overlaps code 28 instead of ending where that begins. That overlap is also why 258 is
    // checked by itself above.
    for (int code = 0; code + 2 < 29; ++code) {
        EXPECT_EQ(kLengthBase[code] + (1u << kLengthExtra[code]), kLengthBase[code + 1]) << code;
    }
}
