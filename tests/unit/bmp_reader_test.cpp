#include "core/image/bmp_reader.h"

#include "bmp_file.h"
#include "core/error.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerka::image {
namespace {

using testing::BmpBytes;
using testing::BmpForm;
using testing::PutBmp16;
using testing::PutBmp32;

// Every accepted form, at widths whose rows need 0 to 3 bytes of padding.
TEST(BmpReader, ReadsEveryAcceptedFormPixelForPixelAndOpaque) {
    const BmpForm forms[] = {
        {24, false, 0, 40}, {24, true, 0, 40},  {32, false, 0, 40},  {32, true, 0, 40},
        {32, false, 3, 40}, {32, true, 3, 108}, {32, false, 3, 124}, {24, false, 0, 124},
    };
    for (const BmpForm& form : forms) {
        for (const int32_t width : {1, 2, 3, 5, 8}) {
            for (const int32_t height : {1, 3}) {
                SCOPED_TRACE(std::to_string(form.bitsPerPixel) + " bits, compression " +
                             std::to_string(form.compression) + ", header " + std::to_string(form.headerSize) +
                             (form.topDown ? ", top-down " : ", bottom-up ") + std::to_string(width) + "x" +
                             std::to_string(height));
                const Image source = testing::Colours(width, height, 7, true);
                const std::vector<uint8_t> bytes = BmpBytes(source, form);
                const Image read = ReadBmp(bytes.data(), bytes.size());
                ASSERT_EQ(read.Width(), width);
                ASSERT_EQ(read.Height(), height);
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x)
                        ASSERT_EQ(read.At(x, y), source.At(x, y) | kOpaque) << x << "," << y;
                }
            }
        }
    }
}

// Large pictures are read in bands on several threads; every row lands once, in its place.
TEST(BmpReader, ReadsTheSameOnWorkers) {
    concurrency::StartedThreads workers;
    for (const BmpForm& form : {BmpForm{24, false, 0, 40}, BmpForm{32, true, 0, 40}}) {
        const Image source = testing::Colours(601, 523, 251, false);
        const std::vector<uint8_t> bytes = BmpBytes(source, form);
        const Image read = ReadBmp(bytes.data(), bytes.size(), &workers);
        ASSERT_EQ(read.Height(), source.Height());
        EXPECT_EQ(std::memcmp(read.Data(), source.Data(), source.PixelCount() * 4), 0) << form.bitsPerPixel;
    }
}

struct Refusal {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* message;  // the start of what the error says
};

TEST(BmpReader, RefusesWhatItDoesNotReadWithWhatIsWrong) {
    const Refusal rows[] = {
        {"no BMP at all", [](auto& b) { b[0] = 'P'; }, "is not a BMP of 24 or 32 bits per pixel: it does not start"},
        {"empty", [](auto& b) { b.clear(); }, "is cut short: 0 bytes present, too few for a BMP header"},
        {"only part of the file header", [](auto& b) { b.resize(9); }, "is cut short: 9 bytes present"},
        {"cut short", [](auto& b) { b.resize(4096); }, "is cut short: 6220854 bytes declared, 4096 present"},
        {"longer than declared", [](auto& b) { b.push_back(0); }, "is inconsistent: 6220854 bytes declared, 6220855"},
        {"16 bits", [](auto& b) { PutBmp16(b, testing::kBmpBitsAt, 16); },
         "is not a BMP of 24 or 32 bits per pixel: it has 16"},
        {"8 bits", [](auto& b) { PutBmp16(b, testing::kBmpBitsAt, 8); }, "is not a BMP of 24 or 32 bits per pixel"},
        {"RLE", [](auto& b) { PutBmp32(b, testing::kBmpCompressionAt, 1); },
         "is not a BMP of 24 or 32 bits per pixel: compression 1"},
        {"bit fields at 24 bits", [](auto& b) { PutBmp32(b, testing::kBmpCompressionAt, 3); },
         "is not a BMP of 24 or 32 bits per pixel: compression 3 with 24"},
        {"PNG inside", [](auto& b) { PutBmp32(b, testing::kBmpCompressionAt, 5); },
         "is not a BMP of 24 or 32 bits per pixel"},
        {"two planes", [](auto& b) { PutBmp16(b, testing::kBmpPlanesAt, 2); },
         "is not a BMP of 24 or 32 bits per pixel: 2 planes"},
        {"OS/2 header", [](auto& b) { PutBmp32(b, 14, 12); },
         "is not a BMP of 24 or 32 bits per pixel: its header of 12"},
        {"width 0", [](auto& b) { PutBmp32(b, testing::kBmpWidthAt, 0); }, "has a size of 0 x 1080 pixels"},
        {"width negative", [](auto& b) { PutBmp32(b, testing::kBmpWidthAt, uint32_t(-5)); }, "has a size of -5 x 1080"},
        {"height 0", [](auto& b) { PutBmp32(b, testing::kBmpHeightAt, 0); }, "has a size of 1920 x 0 pixels"},
        {"height beyond 32767", [](auto& b) { PutBmp32(b, testing::kBmpHeightAt, 32768); },
         "has a size of 1920 x 32768"},
        {"the most negative height", [](auto& b) { PutBmp32(b, testing::kBmpHeightAt, 0x80000000u); },
         "has a size of 1920 x -2147483648"},
        {"too many pixels",
         [](auto& b) {
             PutBmp32(b, testing::kBmpHeightAt, 32767);
             PutBmp32(b, testing::kBmpWidthAt, 32767);
         },
         "has 32767 x 32767 pixels, more than the 67108864"},
        {"pixels past the end", [](auto& b) { PutBmp32(b, testing::kBmpHeightAt, 1081); },
         "is inconsistent: its pixels would lie at bytes 54 to 6226614"},
        {"pixels inside the header", [](auto& b) { PutBmp32(b, testing::kBmpPixelsAtAt, 20); },
         "is inconsistent: its pixels would lie"},
        {"pixels start far out", [](auto& b) { PutBmp32(b, testing::kBmpPixelsAtAt, 0xFFFFFFF0u); },
         "is inconsistent: its pixels would lie"},
        {"image size too small", [](auto& b) { PutBmp32(b, testing::kBmpImageSizeAt, 100); },
         "is inconsistent: its pixels take 6220800"},
        {"declared huge, file small", [](auto& b) { PutBmp32(b, testing::kBmpDeclaredLengthAt, 0xFFFFFFFFu); },
         "is cut short: 4294967295 bytes declared, 6220854 present"},
    };
    const std::vector<uint8_t> good = BmpBytes(Image(1920, 1080, 0xFF112233u));
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = good;
        row.spoil(bytes);
        try {
            ReadBmp(bytes.data(), bytes.size());
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(row.message, 0), 0u) << error.what();
        }
    }
}

TEST(BmpReader, RefusesMasksOtherThanTheStandardOnes) {
    for (const size_t maskAt : {size_t(54), size_t(58), size_t(62)}) {
        std::vector<uint8_t> bytes = BmpBytes(Image(4, 2), BmpForm{32, false, 3, 40});
        PutBmp32(bytes, maskAt, 0xFF000000);
        EXPECT_THROW(ReadBmp(bytes.data(), bytes.size()), FormatError) << maskAt;
    }
    std::vector<uint8_t> masksCut = BmpBytes(Image(1, 1), BmpForm{32, false, 3, 40});
    masksCut.resize(60);
    PutBmp32(masksCut, testing::kBmpDeclaredLengthAt, 60);
    EXPECT_THROW(ReadBmp(masksCut.data(), masksCut.size()), FormatError);
    std::vector<uint8_t> oddAlpha = BmpBytes(Image(1, 1), BmpForm{32, false, 3, 108});
    PutBmp32(oddAlpha, 14 + 52, 0x0000FF00);
    EXPECT_THROW(ReadBmp(oddAlpha.data(), oddAlpha.size()), FormatError);
}

TEST(BmpReader, IsCompleteOnceItHoldsWhatItsHeaderDeclares) {
    const std::vector<uint8_t> bytes = BmpBytes(Image(3, 2));
    EXPECT_TRUE(BmpComplete(bytes.data(), bytes.size()));
    EXPECT_FALSE(BmpComplete(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(BmpComplete(bytes.data(), 13));
    EXPECT_FALSE(BmpComplete(bytes.data(), 1));
    EXPECT_FALSE(BmpComplete(nullptr, 0));
    const uint8_t png[16] = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(BmpComplete(png, 1)) << "no more bytes make it a BMP";
}

}  // namespace
}  // namespace zerka::image
