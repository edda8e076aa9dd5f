// Every form the PNG writer chooses (palette of 1, 2, 4 or 8 bits an index,
// with and without alpha entries, its strips unfiltered or Up; RGB, RGBA) read back by GDI+ as the terminal's users'
// tools read it: each pixel must come back exactly.

#include "core/image/png_writer.h"
#include "platform/win32/win32_gdiplus.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zerka::image::Image;
using zerka::testing::Colours;
using zerka::testing::RowsRepeatingAbove;

// GDI+ gives fully transparent pixels no colour of their own.
uint32_t Comparable(uint32_t argb) { return (argb >> 24) == 0 ? 0 : argb; }

// What GDI+ decodes from the bytes, as 0xAARRGGBB, or an empty picture.
Image DecodeWithGdiplus(const std::vector<uint8_t>& png) {
    Image decoded;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
    if (!memory) return decoded;
    std::memcpy(GlobalLock(memory), png.data(), png.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return decoded;
    }
    {
        Gdiplus::Bitmap bitmap(stream);
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
            Gdiplus::BitmapData data{};
            if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                decoded = Image(all.Width, all.Height);
                for (int32_t y = 0; y < all.Height; ++y) {
                    std::memcpy(decoded.Row(y), static_cast<const uint8_t*>(data.Scan0) + y * data.Stride,
                                static_cast<size_t>(all.Width) * 4);
                }
                bitmap.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return decoded;
}

TEST(PngForms, GdiplusDecodesEveryFormPixelExactly) {
    struct Case {
        const char* name;
        Image picture;
        uint8_t colourType;
        uint8_t bitDepth;
    };
    Image cells(641, 301);
    const Image chart = Colours(641, 150, 77, false);
    for (int32_t y = 0; y < chart.Height(); ++y) std::memcpy(cells.Row(y), chart.Row(y), 641 * 4);
    const Case cases[] = {
        {"1x1 translucent", Image(1, 1, 0x80FF0102u), 3, 1},
        {"odd 333x17 of 2 colours with alpha", Colours(333, 17, 2, true), 3, 1},
        {"odd 335x17 of 4 colours", Colours(335, 17, 4, false), 3, 2},
        {"odd 333x17 of 16 colours with alpha", Colours(333, 17, 16, true), 3, 4},
        {"odd 1001x700 of 12 colours, rows repeating: Up", RowsRepeatingAbove(1001, 700, 12), 3, 4},
        {"odd 257x9 of 256 colours with alpha", Colours(257, 9, 256, true), 3, 8},
        {"chart over transparent cells", cells, 3, 8},
        {"1x2000 of 5 colours", Colours(1, 2000, 5, false), 3, 4},
        {"odd 301x211 of 257 opaque colours", Colours(301, 211, 257, false), 2, 8},
        {"odd 301x211 of 257 colours with alpha", Colours(301, 211, 257, true), 6, 8},
    };
    zerka::win32::GdiplusSession gdiplus;
    for (const Case& c : cases) {
        for (const bool reduce : {true, false}) {
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(std::string(c.name) + (reduce ? ", smallest form, " : ", RGBA, ") +
                             std::to_string(threads) + " threads");
                zerka::image::PngOptions options;
                options.threads = threads;
                options.reduceColours = reduce;
                const std::vector<uint8_t> png = zerka::image::EncodePng(c.picture, options);
                ASSERT_EQ(png.at(25), reduce ? c.colourType : 6);
                ASSERT_EQ(png.at(24), reduce ? c.bitDepth : 8);
                const Image decoded = DecodeWithGdiplus(png);
                ASSERT_EQ(decoded.Width(), c.picture.Width());
                ASSERT_EQ(decoded.Height(), c.picture.Height());
                for (size_t i = 0; i < c.picture.PixelCount(); ++i) {
                    ASSERT_EQ(Comparable(decoded.Data()[i]), Comparable(c.picture.Data()[i])) << "pixel " << i;
                }
            }
        }
    }
}

}  // namespace
