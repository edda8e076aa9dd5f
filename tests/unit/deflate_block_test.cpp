#include "core/image/deflate_block.h"
#include "core/image/deflate_codes.h"
#include "raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace zerka::image::png::deflate;
using zerka::test::Inflated;
using zerka::test::InflateRaw;

// Counts that follow the Fibonacci numbers make the deepest tree for their
// total: literals counted 1, 2, 3, 5, ... beside the end-of-block code's 1,
// n of them, would need codes of n bits. Blocks past the 15-bit limit must
// still inflate, as must a block of matches whose distance codes are as
// skewed. (A tree far past the limit is flattened well below it; one just
// past it is what a limit one too high lets through.)
TEST(DeflateBlock, BlocksWhoseCodesWouldBeTooLongInflate) {
    const auto fibonacciLiterals = [](int symbols) {
        std::vector<uint8_t> bytes;
        for (uint32_t a = 1, b = 2, i = 0; i < static_cast<uint32_t>(symbols); ++i, b = a + b, a = b - a) {
            bytes.insert(bytes.end(), a, static_cast<uint8_t>(i * 7));
        }
        std::shuffle(bytes.begin(), bytes.end(), std::mt19937(static_cast<unsigned>(symbols)));
        return bytes;
    };
    const struct Case {
        std::string name;
        std::vector<uint8_t> literals;
    } cases[] = {
        {"15 bits unlimited", fibonacciLiterals(15)},
        {"16 bits unlimited", fibonacciLiterals(16)},
        {"17 bits unlimited", fibonacciLiterals(17)},
        {"19 bits unlimited", fibonacciLiterals(19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Symbol> symbols;
        for (uint8_t byte : c.literals) symbols.push_back({byte, 0});
        std::vector<uint8_t> deflated;
        BitWriter bits(deflated);
        WriteDynamicBlock(symbols, true, bits);
        bits.AlignToByte();
        const Inflated inflated = InflateRaw(deflated, c.literals.size());
        EXPECT_EQ(inflated.bytes, c.literals);
        EXPECT_EQ(inflated.status, Z_STREAM_END);
    }

    // Matches of 3 bytes at one distance of each of the last 17 codes, counted
    // 1, 1, 2, 3, ...: 16 bits unlimited. 32 KB of literals come first for
    // them to reach into.
    std::mt19937 random(9);
    std::vector<uint8_t> expected(32768);
    for (uint8_t& b : expected) b = static_cast<uint8_t>(random());
    std::vector<Symbol> symbols;
    for (uint8_t b : expected) symbols.push_back({b, 0});
    std::vector<uint16_t> distances;
    for (uint32_t a = 1, b = 1, code = 13; code < kDistanceCodes; ++code, b = a + b, a = b - a) {
        distances.insert(distances.end(), a, kDistanceBase[code]);
    }
    std::shuffle(distances.begin(), distances.end(), random);
    for (uint16_t distance : distances) {
        symbols.push_back({3, distance});
        for (int i = 0; i < 3; ++i) expected.push_back(expected[expected.size() - distance]);
    }
    std::vector<uint8_t> deflated;
    BitWriter bits(deflated);
    WriteDynamicBlock(symbols, true, bits);
    bits.AlignToByte();
    const Inflated inflated = InflateRaw(deflated, expected.size());
    EXPECT_EQ(inflated.bytes, expected) << "skewed distance codes";
    EXPECT_EQ(inflated.status, Z_STREAM_END);
}
