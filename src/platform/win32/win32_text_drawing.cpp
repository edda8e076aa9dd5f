#include "platform/win32/win32_text_drawing.h"

#include "core/error.h"
#include "core/image/image.h"
#include "platform/win32/win32_gdiplus.h"
#include "platform/win32/win32_text.h"

#include <cmath>

namespace zerka::win32 {

namespace {

// A font and the family it was made from, which must outlive it.
struct ChosenFont {
    std::unique_ptr<Gdiplus::FontFamily> family;
    std::unique_ptr<Gdiplus::Font> font;
};

ChosenFont MakeFont(const platform::FontSpec& spec) {
    if (!(spec.sizePoints > 0) || std::isinf(spec.sizePoints)) {
        throw ArgumentError("The font size must be a number greater than 0.");
    }
    const INT style = spec.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    ChosenFont chosen;
    chosen.family = FindFontFamily(spec.family, style);
    chosen.font = std::make_unique<Gdiplus::Font>(chosen.family.get(), spec.sizePoints, style, Gdiplus::UnitPoint);
    CheckStatus(chosen.font->GetLastStatus(), "Creating the font");
    return chosen;
}

// A GDI+ bitmap over the picture's pixels: what is drawn lands in the picture.
// Rows of an Image are 0xAARRGGBB values without padding, the layout of 32bppARGB.
std::unique_ptr<Gdiplus::Bitmap> BitmapOver(image::Image& picture) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(picture.Width(), picture.Height(), picture.Width() * 4,
                                                    PixelFormat32bppARGB, reinterpret_cast<BYTE*>(picture.Data()));
    CheckStatus(bitmap->GetLastStatus(), "Opening the picture for drawing");
    return bitmap;
}

}  // namespace

platform::TextSize Win32TextDrawing::Measure(const image::Image& /*surface*/, const platform::FontSpec& font,
                                             const std::u16string& text) {
    GdiplusSession session;
    const ChosenFont chosen = MakeFont(font);
    if (text.empty()) return {};
    // A GDI+ bitmap lays text out by its resolution only, which every memory
    // bitmap shares; a pixel of the picture's format stands in for it, so the
    // caller's picture is never handed to a call that could write to it.
    Gdiplus::Bitmap standIn(1, 1, PixelFormat32bppARGB);
    CheckStatus(standIn.GetLastStatus(), "Creating a surface for measuring");
    Gdiplus::Graphics graphics(&standIn);
    CheckStatus(graphics.GetLastStatus(), "Opening a surface for measuring");
    Gdiplus::RectF box;
    CheckStatus(graphics.MeasureString(Wide(text), static_cast<INT>(text.size()), chosen.font.get(),
                                       Gdiplus::RectF(0, 0, 0, 0), &box),
                "Measuring the text");
    return {box.Width, box.Height};
}

void Win32TextDrawing::Draw(image::Image& surface, const platform::FontSpec& font, uint32_t colour,
                            const std::u16string& text, float x, float y) {
    GdiplusSession session;
    const ChosenFont chosen = MakeFont(font);
    if (text.empty() || surface.Empty()) return;
    const std::unique_ptr<Gdiplus::Bitmap> bitmap = BitmapOver(surface);
    {
        Gdiplus::Graphics graphics(bitmap.get());
        CheckStatus(graphics.GetLastStatus(), "Opening a surface on the picture");
        const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
        CheckStatus(brush.GetLastStatus(), "Creating the brush");
        CheckStatus(graphics.DrawString(Wide(text), static_cast<INT>(text.size()), chosen.font.get(),
                                        Gdiplus::PointF(x, y), &brush),
                    "Drawing the text");
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
}

}  // namespace zerka::win32
