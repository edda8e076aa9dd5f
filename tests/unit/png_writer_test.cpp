#include "core/error.h"
#include "core/image/png_writer.h"
#include "png_decode.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using zerka::image::EncodePng;
using zerka::image::Image;
using zerka::image::PngOptions;
using zerka::testing::Colours;
using zerka::testing::DecodeWithLibpng;
using zerka::testing::RowsRepeatingAbove;

namespace {

uint32_t ReadBigEndian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

struct Layout {
    std::vector<std::string> chunks;
    std::vector<uint8_t> inflated;
    int inflateStatus = Z_OK;
    size_t unusedInput = 0;
};

// The chunk sequence of a PNG file, each CRC checked, and the zlib stream of
// its IDAT chunks inflated in one go.
Layout ReadLayout(const std::vector<uint8_t>& png) {
    Layout layout;
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), kSignature, 8), 0);
    std::vector<uint8_t> stream;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = ReadBigEndian(&png[at]);
        const std::string type(png.begin() + static_cast<ptrdiff_t>(at + 4),
                               png.begin() + static_cast<ptrdiff_t>(at + 8));
        EXPECT_LE(at + 12 + length, png.size());
        EXPECT_EQ(crc32(0, &png[at + 4], length + 4), ReadBigEndian(&png[at + 8 + length])) << type;
        if (type == "IDAT") stream.insert(stream.end(), &png[at + 8], &png[at + 8 + length]);
        layout.chunks.push_back(type);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last chunk";

    z_stream z{};
    inflateInit(&z);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<uint8_t> piece(1 << 16);
    do {
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        layout.inflateStatus = inflate(&z, Z_NO_FLUSH);
        layout.inflated.insert(layout.inflated.end(), piece.data(), z.next_out);
    } while (layout.inflateStatus == Z_OK);
    layout.unusedInput = z.avail_in;
    inflateEnd(&z);
    return layout;
}

Image Noise(int32_t width, int32_t height, uint32_t seed) {
    Image picture(width, height);
    std::mt19937 random(seed);
    for (size_t i = 0; i < picture.PixelCount(); ++i) picture.Data()[i] = random();
    return picture;
}

// Text-like top half: a few noisy glyphs stamped all over a flat background,
// which deflate finds again only in unfiltered rows; a smooth, partly
// transparent gradient below, which filters flatten. Strips of both kinds.
Image ChartAndGradient(int32_t width, int32_t height) {
    Image picture(width, height, 0xFFFFFFFFu);
    const Image glyphs = Noise(8, 12 * 4, 7);
    std::mt19937 random(11);
    for (int32_t stamp = 0; stamp < width * height / 400; ++stamp) {
        const int32_t x = static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(1, width - 8)));
        const int32_t y = static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(1, height / 2 - 12)));
        const int32_t glyph = static_cast<int32_t>(random() % 4);
        for (int32_t gy = 0; gy < 12 && y + gy < height / 2; ++gy) {
            for (int32_t gx = 0; gx < 8 && x + gx < width; ++gx) {
                picture.At(x + gx, y + gy) = glyphs.At(gx, glyph * 12 + gy) | 0xFF000000u;
            }
        }
    }
    for (int32_t y = height / 2; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t r = static_cast<uint32_t>((x + y) * 255 / (width + height)) & 0xFF;
            const uint32_t g = static_cast<uint32_t>(x * 255 / width) & 0xFF;
            const uint32_t a = 0x80u + static_cast<uint32_t>(y % 128);
            picture.At(x, y) = a << 24 | r << 16 | g << 8 | (255 - r);
        }
    }
    return picture;
}

void ExpectSamePixels(const Image& decoded, const Image& picture) {
    ASSERT_EQ(decoded.Width(), picture.Width());
    ASSERT_EQ(decoded.Height(), picture.Height());
    for (int32_t y = 0; y < picture.Height(); ++y) {
        ASSERT_EQ(std::memcmp(decoded.Row(y), picture.Row(y), static_cast<size_t>(picture.Width()) * 4), 0)
            << "row " << y;
    }
}

// A grid's look: opaque charts and transparent empty cells.
Image ChartsAndEmptyCells(int32_t width, int32_t height) {
    Image picture = ChartAndGradient(width, height / 2);
    Image grid(width, height);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < width; ++x) grid.At(x, y) = (picture.At(x, y) & 0xFFC0C0C0u) | 0xFF000000u;
    }
    return grid;
}

uint8_t ColourTypeOf(const std::vector<uint8_t>& png) { return png.at(25); }
uint8_t BitDepthOf(const std::vector<uint8_t>& png) { return png.at(24); }

// The bytes of a filtered row as the file's header describes it.
size_t RowBytesOf(const std::vector<uint8_t>& png, int32_t width) {
    const size_t samples = ColourTypeOf(png) == 3 ? 1 : ColourTypeOf(png) == 2 ? 3 : 4;
    return 1 + (size_t(width) * samples * BitDepthOf(png) + 7) / 8;
}

struct PictureCase {
    std::string name;
    Image picture;
};

std::vector<PictureCase> EdgePictures() {
    std::vector<PictureCase> cases;
    cases.push_back({"1x1", Image(1, 1, 0x80FF0102u)});
    cases.push_back({"1x1 transparent", Image(1, 1, 0)});
    cases.push_back({"1x20000 noise", Noise(1, 20000, 1)});
    cases.push_back({"1x20000 few colours", Colours(1, 20000, 5, false)});
    cases.push_back({"odd 257x3 of 256 colours with alpha", Colours(257, 3, 256, true)});
    // indices packed 1, 2 and 4 to a byte, rows ending inside a byte
    cases.push_back({"odd 333x77 of 2 colours with alpha", Colours(333, 77, 2, true)});
    cases.push_back({"odd 333x77 of 3 colours", Colours(333, 77, 3, false)});
    cases.push_back({"odd 335x77 of 4 colours with alpha", Colours(335, 77, 4, true)});
    cases.push_back({"odd 333x77 of 5 colours", Colours(333, 77, 5, false)});
    cases.push_back({"odd 333x77 of 16 colours with alpha", Colours(333, 77, 16, true)});
    cases.push_back({"odd 333x77 of 17 colours", Colours(333, 77, 17, false)});
    cases.push_back({"1x300 of 2 colours", Colours(1, 300, 2, false)});
    cases.push_back({"3x300 of 4 colours", Colours(3, 300, 4, false)});
    cases.push_back({"odd 1001x700 of 12 colours, rows repeating", RowsRepeatingAbove(1001, 700, 12)});
    cases.push_back({"odd 301x211 of 257 opaque colours", Colours(301, 211, 257, false)});
    cases.push_back({"odd 301x211 of 257 colours with alpha", Colours(301, 211, 257, true)});
    cases.push_back({"641x480 charts and empty cells", ChartsAndEmptyCells(641, 480)});
    cases.push_back({"20000x1 noise", Noise(20000, 1, 2)});
    cases.push_back({"20000x3 flat", Image(20000, 3, 0xFF336699u)});
    cases.push_back({"odd 333x257 noise", Noise(333, 257, 3)});
    // more bands of colours than a palette holds than there are threads
    cases.push_back({"odd 1001x999 noise", Noise(1001, 999, 4)});
    cases.push_back({"odd 1001x777 flat", Image(1001, 777, 0xFFFEFDFCu)});
    cases.push_back({"900x1300 chart and gradient", ChartAndGradient(900, 1300)});
    // a row longer than a strip: every strip a single row
    cases.push_back({"70001x5 chart and gradient", ChartAndGradient(70001, 5)});
    return cases;
}

}  // namespace

TEST(PngWriter, DecodesToTheSamePixelsWithEveryThreadCount) {
    for (const PictureCase& c : EdgePictures()) {
        for (const bool reduce : {true, false}) {
            SCOPED_TRACE(c.name + (reduce ? ", smallest form" : ", RGBA"));
            const auto options = [reduce](int threads) {
                PngOptions options;
                options.threads = threads;
                options.reduceColours = reduce;
                return options;
            };
            const std::vector<uint8_t> single = EncodePng(c.picture, options(1));
            ExpectSamePixels(DecodeWithLibpng(single), c.picture);
            if (!reduce) {
                EXPECT_EQ(ColourTypeOf(single), 6);
            }
            const Layout layout = ReadLayout(single);
            EXPECT_EQ(layout.inflated.size(), RowBytesOf(single, c.picture.Width()) * size_t(c.picture.Height()));
            // The strips, their filters and the palette do not depend on how
            // many threads deflate them or count the colours.
            for (int threads : {0, 2, 3, 8, 16}) {
                EXPECT_EQ(EncodePng(c.picture, options(threads)), single) << threads << " threads";
            }
        }
    }
}

// Workers that report a processor count of their own and remember how many
// helpers they were asked for.
class CountedProcessors final : public zerka::concurrency::Workers {
public:
    explicit CountedProcessors(int processors) : processors_(processors) {}
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override {
        mostHelpers = std::max(mostHelpers, count);
        threads_.RunBeside(count, task, local);
    }
    int Processors() const override { return processors_; }
    int mostHelpers = 0;

private:
    int processors_;
    zerka::concurrency::StartedThreads threads_;
};

// A process narrowed to fewer processors (taskset, "start /affinity") gets
// no more threads than it has processors, and the same bytes.
TEST(PngWriter, AdaptsItsThreadsToTheProcessorsTheWorkersReport) {
    const Image picture = ChartAndGradient(900, 1300);
    const std::vector<uint8_t> oneThread = EncodePng(picture, PngOptions{1});
    const struct {
        int processors;
        int helpers;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {64, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.processors << " processors");
        CountedProcessors workers(c.processors);
        PngOptions options;
        options.workers = &workers;
        EXPECT_EQ(EncodePng(picture, options), oneThread);
        EXPECT_EQ(workers.mostHelpers, c.helpers);
    }
}

// Workers whose threads all start at once, so that each takes one of the
// first pieces of work: as many threads as bands share the bands out.
class StartingTogether final : public zerka::concurrency::Workers {
public:
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override {
        std::atomic<int> waiting{count + 1};
        const auto together = [&waiting](const std::function<void()>& body) {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            body();
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) threads.emplace_back([&] { together(task); });
        together(local);
        for (std::thread& thread : threads) thread.join();
    }
    int Processors() const override { return 8; }
};

// Each band of rows has few enough colours for a palette, and each thread
// sees too few to fill one, but all the bands together have too many: the
// threads' counts joined must say so, as one thread's count does.
TEST(PngWriter, ColoursOfSeveralThreadsTogetherCanBeTooManyForAPalette) {
    constexpr int32_t kWidth = 1024, kBandRows = 64, kBands = 8;  // 64 K pixels a band
    constexpr uint32_t kColoursPerBand = 60;
    Image picture(kWidth, kBandRows * kBands);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t colour = uint32_t(y / kBandRows) * kColoursPerBand + uint32_t(x + y) % kColoursPerBand;
            picture.At(x, y) = 0xFF000000u | colour * 0x010305u;
        }
    }
    const std::vector<uint8_t> oneThread = EncodePng(picture, PngOptions{1});
    ASSERT_EQ(ColourTypeOf(oneThread), 2) << "RGB: 480 colours";
    StartingTogether workers;
    for (const int threads : {2, 4, 8}) {
        for (int round = 0; round < 5; ++round) {
            PngOptions options;
            options.threads = threads;
            options.workers = &workers;
            ASSERT_EQ(EncodePng(picture, options), oneThread) << threads << " threads, round " << round;
        }
    }
}

TEST(PngWriter, WritesTheSmallestExactForm) {
    struct Case {
        const char* name;
        Image picture;
        uint8_t colourType;
        uint8_t bitDepth;
        size_t translucentEntries;  // the length of tRNS; 0: none
    };
    const Case cases[] = {
        {"one opaque colour", Image(7, 5, 0xFF123456u), 3, 1, 0},
        {"one transparent colour", Image(7, 5, 0), 3, 1, 1},
        {"2 colours", Colours(9, 5, 2, false), 3, 1, 0},
        {"3 colours with alpha", Colours(9, 5, 3, true), 3, 2, 3},
        {"4 colours", Colours(9, 5, 4, false), 3, 2, 0},
        {"5 colours", Colours(9, 5, 5, false), 3, 4, 0},
        {"16 colours with alpha", Colours(9, 5, 16, true), 3, 4, 16},
        {"17 colours", Colours(9, 5, 17, false), 3, 8, 0},
        {"256 opaque colours", Colours(128, 128, 256, false), 3, 8, 0},
        {"256 colours with alpha", Colours(128, 128, 256, true), 3, 8, 255},
        {"257 opaque colours", Colours(128, 128, 257, false), 2, 8, 0},
        // The first row of a band (of many rows here), whose opacity the
        // rows after it must not hide.
        {"257 colours, one translucent pixel",
         [] {
             Image picture = Colours(128, 128, 257, false);
             picture.At(5, 0) = 0x7F000000u;
             return picture;
         }(),
         6, 8, 0},
        {"charts and empty cells", ChartsAndEmptyCells(640, 480), 3, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int threads : {1, 4}) {
            const std::vector<uint8_t> png = EncodePng(c.picture, PngOptions{threads});
            ExpectSamePixels(DecodeWithLibpng(png), c.picture);
            ASSERT_EQ(ColourTypeOf(png), c.colourType);
            EXPECT_EQ(BitDepthOf(png), c.bitDepth);
            const Layout layout = ReadLayout(png);
            const bool hasPalette = std::count(layout.chunks.begin(), layout.chunks.end(), "PLTE") == 1;
            EXPECT_EQ(hasPalette, c.colourType == 3);
            const auto trns = std::find(layout.chunks.begin(), layout.chunks.end(), "tRNS");
            EXPECT_EQ(trns != layout.chunks.end(), c.translucentEntries > 0);
            if (c.colourType == 3) {
                // IHDR, PLTE, then tRNS where some entry is not opaque.
                EXPECT_EQ(layout.chunks[1], "PLTE");
                if (c.translucentEntries > 0) {
                    EXPECT_EQ(layout.chunks[2], "tRNS");
                }
            }
        }
    }
}

// Palette strips are unfiltered or all Up, whichever deflates smaller: Up
// where rows repeat the row above with few changes, none where glyphs repeat
// along the rows. Either way the bytes do not depend on the thread count.
TEST(PngWriter, FiltersPaletteStripsWithUpWhereThatIsSmaller) {
    Image glyphs = Image(1200, 600, 0xFFFFFFFFu);
    const Image stamps = Colours(8, 48, 9, false);
    std::mt19937 random(17);
    for (int stamp = 0; stamp < 1200 * 600 / 300; ++stamp) {
        const int32_t x = int32_t(random() % (1200 - 8)), y = int32_t(random() % (600 - 12)),
                      glyph = int32_t(random() % 4);
        for (int32_t gy = 0; gy < 12; ++gy) {
            for (int32_t gx = 0; gx < 8; ++gx) glyphs.At(x + gx, y + gy) = stamps.At(gx, glyph * 12 + gy);
        }
    }
    const struct {
        const char* name;
        Image picture;
        uint8_t filter;
    } cases[] = {
        {"rows repeating with a few changes", RowsRepeatingAbove(1001, 700, 12), 2},
        {"glyphs stamped all over", glyphs, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = EncodePng(c.picture, PngOptions{1});
        ASSERT_EQ(ColourTypeOf(png), 3);
        ASSERT_EQ(BitDepthOf(png), 4);
        const Layout layout = ReadLayout(png);
        const size_t rowBytes = RowBytesOf(png, c.picture.Width());
        ASSERT_EQ(layout.inflated.size(), rowBytes * size_t(c.picture.Height()));
        for (size_t y = 0; y < size_t(c.picture.Height()); ++y) {
            ASSERT_EQ(layout.inflated[y * rowBytes], c.filter) << "row " << y;
        }
        ExpectSamePixels(DecodeWithLibpng(png), c.picture);
        EXPECT_EQ(EncodePng(c.picture, PngOptions{4}), png);
    }
}

TEST(PngWriter, WritesOneZlibStreamOfEightBitRgba) {
    const Image picture = ChartAndGradient(1280, 900);
    PngOptions options;
    options.threads = 4;
    options.reduceColours = false;
    const std::vector<uint8_t> png = EncodePng(picture, options);
    const Layout layout = ReadLayout(png);

    ASSERT_GE(layout.chunks.size(), 3u);
    EXPECT_EQ(layout.chunks.front(), "IHDR");
    EXPECT_EQ(layout.chunks.back(), "IEND");
    for (size_t i = 1; i + 1 < layout.chunks.size(); ++i) EXPECT_EQ(layout.chunks[i], "IDAT");
    EXPECT_EQ(ReadBigEndian(&png[16]), 1280u);
    EXPECT_EQ(ReadBigEndian(&png[20]), 900u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    EXPECT_EQ(png[28], 0) << "not interlaced";

    // inflate checks the Adler-32 itself; nothing may follow the stream's end.
    EXPECT_EQ(layout.inflateStatus, Z_STREAM_END);
    EXPECT_EQ(layout.unusedInput, 0u);
    const size_t rowBytes = 1280 * 4 + 1;
    ASSERT_EQ(layout.inflated.size(), rowBytes * 900);

    // Both halves must be told apart: unfiltered rows on the chart, filtered
    // ones on the gradient, with the strips still joining up.
    size_t unfiltered[2] = {0, 0};
    for (size_t y = 0; y < 900; ++y) {
        const uint8_t type = layout.inflated[y * rowBytes];
        ASSERT_LE(type, 4) << "filter type of row " << y;
        if (type == 0) ++unfiltered[y < 450 ? 0 : 1];
    }

    EXPECT_GT(unfiltered[0], 400u) << "chart rows unfiltered";
    EXPECT_LT(unfiltered[1], 50u) << "gradient rows unfiltered";
}

TEST(PngWriter, CompressesFlatPicturesWell) {
    const Image flat(1920, 1080, 0xFFFFFFFFu);
    EXPECT_LT(EncodePng(flat).size(), 20000u);
}

TEST(PngWriter, RefusesAnEmptyPicture) {
    EXPECT_THROW(EncodePng(Image()), zerka::ArgumentError);
    EXPECT_THROW(EncodePng(Image(0, 10)), zerka::ArgumentError);
}
