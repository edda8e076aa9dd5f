// The PNG writer against GDI+'s PNG encoder on chart pictures drawn with GDI+
// here: a typical chart (also in the light scheme), the same on a gradient
// with a smooth curve, a busy chart of five panes, and four charts stacked;
// and on pictures of at most 256 colours: the demo's candle chart and its
// grid of three charts with an empty cell. The writer draws its threads from
// the system's thread pool, as the DLL does. Both encoders run in the same
// process; each figure is the median of several rounds. The writer's output
// is also read back by GDI+ pixel for pixel. With a folder as its argument it
// also leaves the writer's files there, for tools/bench to compare with what
// a PNG optimiser makes of them.

#include "bench_timing.h"
#include "candle_chart.h"
#include "core/image/composition.h"
#include "core/image/png_writer.h"
#include "gdiplus_png_encoder.h"
#include "platform/win32/win32_gdiplus.h"
#include "platform/win32/win32_pool_workers.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using zerka::bench::Median;
using zerka::bench::Milliseconds;
using zerka::image::Image;

namespace {

constexpr int kRounds = 11;
// Time against GDI+ on the processors the process has; a picture of at most
// 256 colours, written with a palette, has the tighter target.
constexpr double kFewColoursTimeTarget = 0.15;
constexpr double kTimeTarget = 0.25;
constexpr double kTwoCoresTimeTarget = 0.60;
constexpr double kOneThreadTimeTarget = 1.0;
constexpr double kFewColoursSizeTarget = 0.60;
constexpr double kSizeTarget = 0.90;
constexpr size_t kMostPaletteColours = 256;

zerka::win32::Win32PoolWorkers poolWorkers;
// Where the writer's files go; empty: nowhere.
std::string outputFolder;
int pictureNumber = 0;

void Keep(const char* name, const std::vector<uint8_t>& png) {
    ++pictureNumber;
    if (outputFolder.empty()) return;
    std::string file = outputFolder + "/" + std::to_string(pictureNumber) + "-";
    for (const char* c = name; *c; ++c) file += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
    file += ".png";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(png.data(), 1, png.size(), out) != png.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        std::exit(1);
    }
}

// Distinct 0xAARRGGBB values, counted up to `limit` + 1.
size_t ColourCount(const Image& picture, size_t limit) {
    std::unordered_set<uint32_t> seen;
    for (size_t i = 0; i < picture.PixelCount() && seen.size() <= limit; ++i) seen.insert(picture.Data()[i]);
    return seen.size();
}

// The demo's candle chart painted by GDI, made opaque as a capture makes it.
Image CandleChart(const wchar_t* symbol, COLORREF background) {
    constexpr SIZE kSize{1920, 1080};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSize.cx;
    info.bmiHeader.biHeight = -kSize.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    zerka::e2e::ChartSpec spec;
    spec.look = zerka::e2e::ChartLook::Candles;
    spec.colour = background;
    spec.symbol = symbol;
    zerka::e2e::PaintCandleChart(dc, kSize, spec);
    GdiFlush();
    Image picture(kSize.cx, kSize.cy);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < picture.PixelCount(); ++i) picture.Data()[i] = pixels[i] | 0xFF000000u;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

struct Candle {
    double open, high, low, close;
};

std::vector<Candle> RandomWalk(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<Candle> candles;
    double price = 100;
    for (size_t i = 0; i < count; ++i) {
        Candle c;
        c.open = price;
        price += step(random) * 0.8;
        c.close = price;
        c.high = std::max(c.open, c.close) + std::abs(step(random)) * 0.5;
        c.low = std::min(c.open, c.close) - std::abs(step(random)) * 0.5;
        candles.push_back(c);
    }
    return candles;
}

// One pane of a chart: a price range mapped onto a rectangle of the bitmap.
struct Pane {
    Gdiplus::Graphics& graphics;
    Gdiplus::Font& font;
    Gdiplus::RectF area;
    double low, high;

    float Y(double price) const { return area.Y + static_cast<float>((high - price) / (high - low)) * area.Height; }

    void Grid(int rows, int columns, Gdiplus::Color colour) {
        Gdiplus::Pen pen(colour, 1);
        pen.SetDashStyle(Gdiplus::DashStyleDot);
        for (int i = 1; i < rows; ++i) {
            const float y = std::floor(area.Y + area.Height * i / rows);
            graphics.DrawLine(&pen, area.X, y, area.X + area.Width, y);
        }
        for (int i = 1; i < columns; ++i) {
            const float x = std::floor(area.X + area.Width * i / columns);
            graphics.DrawLine(&pen, x, area.Y, x, area.Y + area.Height);
        }
    }

    void PriceAxis(int labels, Gdiplus::Color colour) {
        Gdiplus::SolidBrush brush(colour);
        Gdiplus::Pen pen(colour, 1);
        const float x = area.X + area.Width;
        graphics.DrawLine(&pen, x, area.Y, x, area.Y + area.Height);
        for (int i = 0; i <= labels; ++i) {
            const double price = low + (high - low) * i / labels;
            const float y = Y(price);
            graphics.DrawLine(&pen, x, y, x + 4, y);
            wchar_t text[32];
            std::swprintf(text, 32, L"%.5f", price);
            graphics.DrawString(text, -1, &font, Gdiplus::PointF(x + 6, y - 7), &brush);
        }
    }

    void Candles(const std::vector<Candle>& candles, float step, float body, Gdiplus::Color up, Gdiplus::Color down,
                 Gdiplus::Color outline) {
        Gdiplus::Pen pen(outline, 1);
        Gdiplus::SolidBrush upBrush(up), downBrush(down);
        for (size_t i = 0; i < candles.size(); ++i) {
            const Candle& c = candles[i];
            const float x = std::floor(area.X + step * static_cast<float>(i) + step / 2);
            graphics.DrawLine(&pen, x, Y(c.high), x, Y(c.low));
            const float top = std::floor(Y(std::max(c.open, c.close)));
            const float height = std::max(1.0f, std::floor(Y(std::min(c.open, c.close))) - top);
            graphics.FillRectangle(c.close >= c.open ? &upBrush : &downBrush, x - body / 2, top, body, height);
            graphics.DrawRectangle(&pen, x - body / 2, top, body, height);
        }
    }

    void Line(const std::vector<double>& values, float step, Gdiplus::Color colour, float width) {
        std::vector<Gdiplus::PointF> points;
        for (size_t i = 0; i < values.size(); ++i) points.emplace_back(area.X + step * i + step / 2, Y(values[i]));
        Gdiplus::Pen pen(colour, width);
        graphics.DrawLines(&pen, points.data(), static_cast<INT>(points.size()));
    }

    void Histogram(const std::vector<double>& values, float step, Gdiplus::Color colour) {
        Gdiplus::SolidBrush brush(colour);
        const float zero = Y(0);
        for (size_t i = 0; i < values.size(); ++i) {
            const float y = Y(values[i]);
            graphics.FillRectangle(&brush, area.X + step * i + 1, std::min(y, zero), std::max(1.0f, step - 2),
                                   std::abs(y - zero));
        }
    }
};

std::vector<double> MovingAverage(const std::vector<Candle>& candles, size_t period) {
    std::vector<double> values;
    double sum = 0;
    for (size_t i = 0; i < candles.size(); ++i) {
        sum += candles[i].close;
        if (i >= period) sum -= candles[i - period].close;
        values.push_back(sum / static_cast<double>(std::min(i + 1, period)));
    }
    return values;
}

void PriceRange(const std::vector<Candle>& candles, double& low, double& high) {
    low = 1e300;
    high = -1e300;
    for (const Candle& c : candles) {
        low = std::min(low, c.low);
        high = std::max(high, c.high);
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
}

void TimeAxis(Gdiplus::Graphics& graphics, Gdiplus::Font& font, float left, float right, float y, int labels,
              Gdiplus::Color colour) {
    Gdiplus::SolidBrush brush(colour);
    for (int i = 0; i < labels; ++i) {
        wchar_t text[32];
        std::swprintf(text, 32, L"%d Mar 2024 %02d:%02d", 1 + i / 6, (i * 4) % 24, (i * 15) % 60);
        graphics.DrawString(text, -1, &font, Gdiplus::PointF(left + (right - left) * i / labels, y), &brush);
    }
}

Image ToImage(Gdiplus::Bitmap& bitmap) {
    Image picture(static_cast<int32_t>(bitmap.GetWidth()), static_cast<int32_t>(bitmap.GetHeight()));
    Gdiplus::Rect all(0, 0, picture.Width(), picture.Height());
    Gdiplus::BitmapData data;
    bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        std::memcpy(picture.Row(y), static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                    static_cast<size_t>(picture.Width()) * 4);
    }
    bitmap.UnlockBits(&data);
    return picture;
}

// Light is the typical chart in the light scheme with smoothed text: shown
// beside the others, as smoothed text leaves filtering less to gain.
enum class Style { Typical, Light, Gradient, Busy };

std::unique_ptr<Gdiplus::Bitmap> DrawChart(Style style, unsigned seed) {
    constexpr int kWidth = 1920, kHeight = 1080;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap.get());
    // The typical chart wears the terminal's default dark scheme with plain
    // (not smoothed) text, as GDI draws it; the others are light with smoothed text.
    const bool dark = style == Style::Typical;
    graphics.SetTextRenderingHint(dark ? Gdiplus::TextRenderingHintSingleBitPerPixelGridFit
                                       : Gdiplus::TextRenderingHintAntiAliasGridFit);
    auto family = zerka::win32::FindFontFamily(u"Arial", Gdiplus::FontStyleRegular);
    Gdiplus::Font font(family.get(), 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Font title(family.get(), 13, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);

    const Gdiplus::Color ink = dark ? Gdiplus::Color(255, 255, 255, 255) : Gdiplus::Color(255, 0, 0, 0);
    const Gdiplus::Color paper = dark ? Gdiplus::Color(255, 0, 0, 0) : Gdiplus::Color(255, 255, 255, 255);
    const Gdiplus::Color grid = dark ? Gdiplus::Color(255, 119, 136, 153) : Gdiplus::Color(255, 192, 192, 192);
    const Gdiplus::Color bar = dark ? Gdiplus::Color(255, 0, 255, 0) : ink;
    if (style == Style::Gradient) {
        Gdiplus::LinearGradientBrush background(Gdiplus::Point(0, 0), Gdiplus::Point(kWidth, kHeight),
                                                Gdiplus::Color(255, 225, 235, 255), Gdiplus::Color(255, 255, 248, 225));
        graphics.FillRectangle(&background, 0, 0, kWidth, kHeight);
    } else {
        graphics.Clear(paper);
    }

    const float plotRight = kWidth - 90.0f;
    const size_t count = style == Style::Busy ? 450 : 180;
    const float step = (plotRight - 4) / static_cast<float>(count);
    const auto candles = RandomWalk(count, seed);
    double low, high;
    PriceRange(candles, low, high);

    const float mainBottom = style == Style::Busy ? 560.0f : kHeight - 24.0f;
    Pane main{graphics, font, Gdiplus::RectF(4, 24, plotRight - 4, mainBottom - 24), low, high};
    main.Grid(style == Style::Busy ? 8 : 12, 16, grid);
    main.Candles(candles, step, std::max(1.0f, std::floor(step * 0.6f)), paper, ink, bar);
    main.PriceAxis(style == Style::Busy ? 12 : 20, ink);
    main.Line(MovingAverage(candles, 20), step, Gdiplus::Color(255, 220, 30, 30), 1);
    graphics.DrawString(L"EURUSD,H1  1.08512 1.08590 1.08470 1.08555", -1, &title, Gdiplus::PointF(6, 4),
                        &*std::make_unique<Gdiplus::SolidBrush>(ink));

    if (style == Style::Gradient) {
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        std::vector<Gdiplus::PointF> curve;
        const auto slow = MovingAverage(candles, 45);
        for (size_t i = 0; i < slow.size(); i += 6) curve.emplace_back(main.area.X + step * i, main.Y(slow[i]));
        Gdiplus::Pen pen(Gdiplus::Color(255, 40, 90, 200), 3);
        graphics.DrawCurve(&pen, curve.data(), static_cast<INT>(curve.size()));
    }

    if (style == Style::Busy) {
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, 250, 250, 250));
        main.Line(MovingAverage(candles, 50), step, Gdiplus::Color(255, 30, 120, 30), 1);
        main.Line(MovingAverage(candles, 9), step, Gdiplus::Color(255, 200, 120, 0), 1);
        std::mt19937 random(seed + 1);
        std::uniform_real_distribution<double> noise(-1, 1);
        const float paneHeight = (kHeight - 24.0f - mainBottom) / 4;
        const Gdiplus::Color colours[] = {Gdiplus::Color(255, 20, 20, 200), Gdiplus::Color(255, 200, 20, 120),
                                          Gdiplus::Color(255, 20, 150, 150), Gdiplus::Color(255, 90, 90, 90)};
        for (int p = 0; p < 4; ++p) {
            const float top = mainBottom + paneHeight * p + 4;
            Pane pane{graphics, font, Gdiplus::RectF(4, top, plotRight - 4, paneHeight - 8), -1.2, 1.2};
            Gdiplus::Pen border(ink, 1);
            graphics.DrawRectangle(&border, pane.area);
            pane.Grid(3, 16, grid);
            std::vector<double> a, b;
            double x = 0, y = 0;
            for (size_t i = 0; i < count; ++i) {
                x = 0.85 * x + 0.3 * noise(random);
                y = 0.7 * y + 0.3 * x;
                a.push_back(x);
                b.push_back(y);
            }
            if (p % 2 == 0)
                pane.Histogram(a, step, colours[p]);
            else
                pane.Line(a, step, colours[p], 1);
            pane.Line(b, step, Gdiplus::Color(255, 220, 30, 30), 1);
            pane.PriceAxis(4, ink);
            wchar_t label[64];
            std::swprintf(label, 64, L"Indicator %d (12, 26, 9)  %.4f  %.4f", p + 1, a.back(), b.back());
            graphics.DrawString(label, -1, &font, Gdiplus::PointF(8, top + 2),
                                &*std::make_unique<Gdiplus::SolidBrush>(ink));
        }
    }
    TimeAxis(graphics, font, 4, plotRight, kHeight - 18.0f, 12, ink);
    return bitmap;
}

size_t SaveWithGdiplus(Gdiplus::Bitmap& bitmap, const CLSID& encoder) {
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (bitmap.Save(stream, &encoder, nullptr) != Gdiplus::Ok) {
        std::fprintf(stderr, "GDI+ could not save the PNG\n");
        std::exit(1);
    }
    STATSTG stat;
    stream->Stat(&stat, STATFLAG_NONAME);
    stream->Release();
    return static_cast<size_t>(stat.cbSize.QuadPart);
}

bool GdiplusDecodesExactly(const std::vector<uint8_t>& png, const Image& picture) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::memcpy(GlobalLock(memory), png.data(), png.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(memory, TRUE, &stream);
    bool same = false;
    {
        Gdiplus::Bitmap decoded(stream);
        if (decoded.GetLastStatus() == Gdiplus::Ok) {
            const Image pixels = ToImage(decoded);
            same = pixels.Width() == picture.Width() && pixels.Height() == picture.Height() &&
                   std::memcmp(pixels.Data(), picture.Data(), picture.PixelCount() * 4) == 0;
        }
    }
    stream->Release();
    return same;
}

// Prints the figures of one picture; false when GDI+ reads back other pixels.
bool Measure(const char* name, Gdiplus::Bitmap& bitmap, const Image& picture, const CLSID& encoder) {
    const size_t colours = ColourCount(picture, kMostPaletteColours);
    const double sizeTarget = colours <= kMostPaletteColours ? kFewColoursSizeTarget : kSizeTarget;
    const double timeTarget = colours <= kMostPaletteColours ? kFewColoursTimeTarget : kTimeTarget;
    zerka::image::PngOptions options;
    options.workers = &poolWorkers;
    zerka::image::PngOptions oneThread = options;
    oneThread.threads = 1;
    // Rounds take turns, so a busy moment of the machine hits every encoder alike.
    size_t referenceSize = 0;
    std::vector<uint8_t> parallel, single;
    std::vector<double> referenceTimes, parallelTimes, singleTimes;
    for (int round = 0; round < kRounds; ++round) {
        referenceTimes.push_back(Milliseconds([&] { referenceSize = SaveWithGdiplus(bitmap, encoder); }));
        parallelTimes.push_back(Milliseconds([&] { parallel = zerka::image::EncodePng(picture, options); }));
        singleTimes.push_back(Milliseconds([&] { single = zerka::image::EncodePng(picture, oneThread); }));
    }
    const double referenceTime = Median(referenceTimes);
    const double parallelTime = Median(parallelTimes);
    const double singleTime = Median(singleTimes);
    const bool exact = GdiplusDecodesExactly(parallel, picture) && GdiplusDecodesExactly(single, picture);

    if (colours > kMostPaletteColours) {
        std::printf("%s (%dx%d, more than %zu colours)\n", name, picture.Width(), picture.Height(),
                    kMostPaletteColours);
    } else {
        std::printf("%s (%dx%d, %zu colours)\n", name, picture.Width(), picture.Height(), colours);
    }
    std::printf("  GDI+ %.1f ms %.1f KB; writer %.1f ms %.1f KB; writer on 1 thread %.1f ms %.1f KB\n", referenceTime,
                referenceSize / 1024.0, parallelTime, parallel.size() / 1024.0, singleTime, single.size() / 1024.0);
    std::printf("  time ratio %.2f (target <= %.2f; <= %.2f on 2 cores)\n", parallelTime / referenceTime, timeTarget,
                kTwoCoresTimeTarget);
    std::printf("  size ratio %.2f (target <= %.2f)\n", double(parallel.size()) / referenceSize, sizeTarget);
    std::printf("  1 thread: time ratio %.2f (target <= %.2f), size ratio %.2f (target <= %.2f)\n",
                singleTime / referenceTime, kOneThreadTimeTarget, double(single.size()) / referenceSize, sizeTarget);
    std::printf("  GDI+ reads the writer's output back pixel-exactly: %s\n", exact ? "yes" : "NO");
    Keep(name, parallel);
    return exact;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) outputFolder = argv[1];
    const zerka::win32::GdiplusSession gdiplus;
    bool exact = true;
    {
        const std::optional<CLSID> found = zerka::e2e::GdiplusPngEncoder();
        if (!found) {
            std::fprintf(stderr, "GDI+ has no PNG encoder\n");
            return 1;
        }
        const CLSID encoder = *found;
        std::printf("%d processors for the writer (the process's affinity mask)\n", poolWorkers.Processors());

        auto typical = DrawChart(Style::Typical, 1);
        exact &= Measure("typical chart", *typical, ToImage(*typical), encoder);
        auto light = DrawChart(Style::Light, 1);
        exact &= Measure("typical chart, light scheme", *light, ToImage(*light), encoder);
        auto gradient = DrawChart(Style::Gradient, 2);
        exact &= Measure("chart on a gradient with a smooth curve", *gradient, ToImage(*gradient), encoder);
        auto busy = DrawChart(Style::Busy, 3);
        exact &= Measure("busy chart of five panes", *busy, ToImage(*busy), encoder);

        std::vector<Image> charts;
        for (unsigned seed = 4; seed < 8; ++seed) charts.push_back(ToImage(*DrawChart(Style::Typical, seed)));
        const Image stacked = zerka::image::StackVertically(charts);
        Gdiplus::Bitmap stackedBitmap(stacked.Width(), stacked.Height(), stacked.Width() * 4, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE*>(const_cast<uint32_t*>(stacked.Data())));
        exact &= Measure("four charts stacked", stackedBitmap, stacked, encoder);

        const Image candles = CandleChart(L"EURUSD", RGB(0, 0, 0));
        Gdiplus::Bitmap candlesBitmap(candles.Width(), candles.Height(), candles.Width() * 4, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE*>(const_cast<uint32_t*>(candles.Data())));
        exact &= Measure("the demo's candle chart", candlesBitmap, candles, encoder);
        const Image grid = zerka::image::ComposeGrid(
            {candles, CandleChart(L"GBPUSD", RGB(255, 255, 255)), CandleChart(L"USDJPY", RGB(0, 0, 64))});
        Gdiplus::Bitmap gridBitmap(grid.Width(), grid.Height(), grid.Width() * 4, PixelFormat32bppARGB,
                                   reinterpret_cast<BYTE*>(const_cast<uint32_t*>(grid.Data())));
        exact &= Measure("the demo's grid of three charts and an empty cell", gridBitmap, grid, encoder);
    }
    return exact ? 0 : 1;
}
