#pragma once
// The picture entry that the clipboard tests put and read back, shared with
// clipboard_putter.exe, which puts it from a process of its own.

#include "core/image/image.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::e2e {

struct ClipboardSample {
    ClipboardSample() : picture(5, 3) {
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                picture.At(x, y) = image::kOpaque | static_cast<uint32_t>(x * 0x330000 + y * 0x004400 + 0x11);
            }
        }
        picture.At(4, 2) = 0;  // a transparent corner, as a grid leaves
        for (int i = 0; i < 300; ++i) png.push_back(static_cast<uint8_t>(i * 13));
    }

    platform::ClipboardEntry Entry() const { return platform::ClipboardEntry{&picture, &png, text}; }

    image::Image picture;
    std::vector<uint8_t> png;
    std::u16string text = u"CURSOR = 2024.03.05 14:07\r\n\r\n#### TRADES\r\n\u5186";
};

}  // namespace zerka::e2e
