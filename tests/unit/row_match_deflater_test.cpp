#include "core/image/row_match_deflater.h"
#include "raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using zerka::image::png::RowMatchDeflater;
using zerka::test::Inflated;
using zerka::test::InflateRaw;

namespace {

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Rows of `rowBytes` whose pixels of three bytes run in colours that shift
// a pixel every other row, as a diagonal gradient's do.
std::vector<uint8_t> ShiftingRows(size_t rowBytes, size_t rows) {
    std::vector<uint8_t> bytes;
    for (size_t y = 0; y < rows; ++y) {
        bytes.push_back(0);
        for (size_t x = 0; x + 1 < rowBytes; ++x)
            bytes.push_back(static_cast<uint8_t>((x / 3 + y / 2) / 40 * 7 + x % 3));
    }
    return bytes;
}

// Rows of four-byte pixels in a diagonal gradient: each row is the one above
// shifted by a pixel, to the left or (`rightwards`) to the right.
std::vector<uint8_t> DiagonalRows(size_t width, size_t rows, bool rightwards) {
    std::vector<uint8_t> bytes;
    for (size_t y = 0; y < rows; ++y) {
        bytes.push_back(0);
        for (size_t x = 0; x < width; ++x) {
            const uint8_t level = static_cast<uint8_t>((rightwards ? x + 1000 - y : x + y) / 3);
            for (uint8_t b :
                 {level, static_cast<uint8_t>(level / 2), static_cast<uint8_t>(255 - level), uint8_t{255}}) {
                bytes.push_back(b);
            }
        }
    }
    return bytes;
}

size_t ZlibSize(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

}  // namespace

// Every stream inflates back to its bytes: ended or left open on a sync
// flush, with and without a dictionary to refer into, over several blocks.
TEST(RowMatchDeflater, InflatesBackToTheBytes) {
    const std::vector<uint8_t> noise = Noise(200000, 1);
    std::vector<uint8_t> twiceAWindow = Noise(32768, 2);
    twiceAWindow.insert(twiceAWindow.end(), twiceAWindow.begin(), twiceAWindow.end());
    const std::vector<uint8_t> dictionary = Noise(32768, 3);
    const std::vector<uint8_t> dictionaryEnd(dictionary.end() - 20000, dictionary.end());
    const struct Case {
        std::string name;
        std::vector<uint8_t> dictionary;
        std::vector<uint8_t> data;
        size_t rowBytes;
        size_t pixelBytes;
    } cases[] = {
        {"nothing", {}, {}, 4, 3},
        {"one byte", {}, {7}, 4, 3},
        {"three bytes", {}, {1, 2, 3}, 4, 3},
        {"one colour for 100 KB, longest matches", {}, std::vector<uint8_t>(100000, 0xAB), 5761, 3},
        {"noise: only literals, several blocks", {}, noise, 5761, 3},
        {"matches exactly a window back", {}, twiceAWindow, 5761, 3},
        {"the dictionary's end again", dictionary, dictionaryEnd, 1921, 1},
        {"shifting rows", Noise(5761 * 3, 4), ShiftingRows(5761, 60), 5761, 3},
        {"rows one pixel wide", {}, ShiftingRows(4, 500), 4, 3},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t>& data = c.data;
        RowMatchDeflater deflater(c.rowBytes, c.pixelBytes);
        for (const bool last : {true, false}) {
            SCOPED_TRACE(c.name + (last ? ", ended" : ", sync flush"));
            std::vector<uint8_t> deflated;
            deflater.Deflate(c.dictionary, data.data(), data.size(), last, deflated);
            const Inflated inflated = InflateRaw(deflated, data.size(), c.dictionary, last);
            EXPECT_EQ(inflated.status, last ? Z_STREAM_END : Z_OK);
            EXPECT_EQ(inflated.bytes, data);
            if (!last) {
                ASSERT_GE(deflated.size(), 4u);
                EXPECT_EQ(std::vector<uint8_t>(deflated.end() - 4, deflated.end()),
                          (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}))
                    << "ends on an empty stored block";
            }
        }
    }
}

// Chains left in buffers taken over, from another input or from so many
// inputs that the bases start over, never lead into the new input: its
// bytes are the same as a fresh deflater's.
TEST(RowMatchDeflater, BuffersTakenOverGiveTheSameBytesAsFreshOnes) {
    const std::vector<uint8_t> dictionary = Noise(5761 * 6, 8);
    const std::vector<uint8_t> rows = ShiftingRows(5761, 60);
    std::vector<uint8_t> fresh, again;
    RowMatchDeflater(5761, 3).Deflate(dictionary, rows.data(), rows.size(), false, fresh);

    RowMatchDeflater other(5761, 3);
    const std::vector<uint8_t> noise = Noise(100000, 9);
    other.Deflate(dictionary, noise.data(), noise.size(), false, again);
    RowMatchDeflater::Buffers used = other.Release();
    RowMatchDeflater reused(5761, 3, RowMatchDeflater::kUsualEffort, std::move(used));
    reused.Deflate(dictionary, rows.data(), rows.size(), false, again);
    EXPECT_EQ(again, fresh) << "after another input";

    used = reused.Release();
    used.nextBase = std::numeric_limits<int32_t>::max() - 1000;
    RowMatchDeflater startingOver(5761, 3, RowMatchDeflater::kUsualEffort, std::move(used));
    startingOver.Deflate(dictionary, rows.data(), rows.size(), false, again);
    EXPECT_EQ(again, fresh) << "with the bases starting over";
}

// The rows above, shifted, are what it is made to find: they come out much
// smaller than the rows themselves, at most a little larger than zlib's
// default level makes them, and a window repeated costs next to nothing.
TEST(RowMatchDeflater, FindsTheRowsAboveAndRepeatsAWindowBack) {
    RowMatchDeflater deflater(5761, 3);
    std::vector<uint8_t> deflated;
    const std::vector<uint8_t> rows = ShiftingRows(5761, 60);
    deflater.Deflate({}, rows.data(), rows.size(), true, deflated);
    EXPECT_LT(deflated.size(), rows.size() / 50);
    EXPECT_LE(deflated.size() * 100, ZlibSize(rows) * 102) << "a pixel's shift every other row";
    for (const bool rightwards : {false, true}) {
        const std::vector<uint8_t> diagonal = DiagonalRows(1200, 200, rightwards);
        RowMatchDeflater fourBytes(1200 * 4 + 1, 4);
        fourBytes.Deflate({}, diagonal.data(), diagonal.size(), true, deflated);
        EXPECT_LE(deflated.size() * 100, ZlibSize(diagonal) * 102)
            << "a pixel's shift every row, " << (rightwards ? "rightwards" : "leftwards");
    }

    std::vector<uint8_t> twice = Noise(32768, 5);
    twice.insert(twice.end(), twice.begin(), twice.end());
    deflater.Deflate({}, twice.data(), twice.size(), true, deflated);
    EXPECT_LT(deflated.size(), 32768 + 32768 / 50);
}
