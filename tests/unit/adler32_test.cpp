#include "core/image/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using zerka::image::Adler32;

// Lengths around the 16-byte steps and the points where the sums are
// reduced; all-0xFF bytes make the sums as large as they get.
TEST(Adler32, MatchesZlibAtEveryStepAndReductionBoundary) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(40000), ones(40000, 0xFF), zeros(40000, 0);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const uint32_t carried = static_cast<uint32_t>(adler32_z(1, ones.data(), 12345));
    for (const std::vector<uint8_t>* bytes : {&noise, &ones, &zeros}) {
        for (const size_t size : {0, 1, 15, 16, 17, 31, 5535, 5536, 5537, 5552, 5553, 11072, 11088, 40000}) {
            for (const uint32_t start : {zerka::image::kAdler32Start, carried, 0xFFF0FFF0u}) {
                const uint32_t expected = static_cast<uint32_t>(adler32_z(start, bytes->data(), size));
                EXPECT_EQ(Adler32(start, bytes->data(), size), expected) << size << " bytes from " << start;
            }
        }
    }
}

TEST(Adler32, CarriesOnAcrossUnevenPieces) {
    std::vector<uint8_t> bytes(9000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 7);
    uint32_t adler = zerka::image::kAdler32Start;
    for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 % 1000 + 1) {
        const size_t size = std::min(piece, bytes.size() - at);
        adler = Adler32(adler, bytes.data() + at, size);
    }
    EXPECT_EQ(adler, static_cast<uint32_t>(adler32_z(1, bytes.data(), bytes.size())));
}

}  // namespace
