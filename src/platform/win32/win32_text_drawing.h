#pragma once

#include "platform/platform.h"

namespace zerka::win32 {

// GDI+ text in one line with the default string format, on a GDI+ bitmap
// that works on the picture's own pixels.
class Win32TextDrawing : public platform::TextDrawing {
public:
    platform::TextSize Measure(const image::Image& surface, const platform::FontSpec& font,
                               const std::u16string& text) override;
    void Draw(image::Image& surface, const platform::FontSpec& font, uint32_t colour, const std::u16string& text,
              float x, float y) override;
};

}  // namespace zerka::win32
