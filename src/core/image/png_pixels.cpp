#include "core/image/png_pixels.h"

#include <algorithm>
#include <cstring>

namespace zerka::image::png {

PixelFormat PixelFormat::Palette(std::vector<uint32_t> colours) {
    PixelFormat format(ColourType::Palette);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    // Opaque colours are the largest values: the translucent ones lead already.
    format.translucent_ = static_cast<size_t>(
        std::find_if(colours.begin(), colours.end(), [](uint32_t c) { return c >= 0xFF000000u; }) - colours.begin());
    format.colours_ = std::move(colours);
    const size_t count = format.colours_.size();
    format.bitDepth_ = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    format.indices_.fill(-1);
    for (size_t i = 0; i < format.colours_.size(); ++i) {
        const uint32_t colour = format.colours_[i];
        size_t slot = ColourSlot(colour, kSlots);
        while (format.indices_[slot] >= 0) slot = (slot + 1) & (kSlots - 1);
        format.keys_[slot] = colour;
        format.indices_[slot] = static_cast<int16_t>(i);
    }
    return format;
}

size_t PixelFormat::BytesPerPixel() const {
    switch (type_) {
        case ColourType::Palette: return 1;
        case ColourType::Rgb: return 3;
        case ColourType::Rgba: break;
    }
    return 4;
}

size_t PixelFormat::RowBytes(size_t width) const {
    if (type_ != ColourType::Palette) return width * BytesPerPixel();
    return (width * static_cast<size_t>(bitDepth_) + 7) / 8;
}

uint8_t PixelFormat::IndexOf(uint32_t colour) const {
    size_t slot = ColourSlot(colour, kSlots);
    while (indices_[slot] >= 0 && keys_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
    return static_cast<uint8_t>(indices_[slot]);
}

void PixelFormat::Convert(const uint32_t* argb, size_t width, uint8_t* out) const {
    switch (type_) {
        case ColourType::Palette: {
            // Chart rows are long runs of one colour.
            uint32_t last = 0;
            uint8_t lastIndex = 0;
            bool known = false;
            const auto index = [&](size_t x) {
                if (!known || argb[x] != last) {
                    last = argb[x];
                    lastIndex = IndexOf(last);
                    known = true;
                }
                return lastIndex;
            };
            if (bitDepth_ == 8) {
                for (size_t x = 0; x < width; ++x) out[x] = index(x);
                return;
            }
            // The leftmost pixel in the highest bits.
            const size_t perByte = static_cast<size_t>(8 / bitDepth_);
            for (size_t x = 0; x < width; x += perByte) {
                uint8_t packed = 0;
                for (size_t i = 0; i < perByte; ++i) {
                    packed = static_cast<uint8_t>(packed << bitDepth_ | (x + i < width ? index(x + i) : 0));
                }
                *out++ = packed;
            }
            return;
        }
        case ColourType::Rgb:
            for (size_t x = 0; x < width; ++x) {
                const uint32_t p = argb[x];
                out[3 * x] = static_cast<uint8_t>(p >> 16);
                out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
                out[3 * x + 2] = static_cast<uint8_t>(p);
            }
            return;
        case ColourType::Rgba:
            for (size_t x = 0; x < width; ++x) {
                const uint32_t p = argb[x];
                // Little-endian store of R, G, B, A.
                const uint32_t swapped = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
                std::memcpy(out + 4 * x, &swapped, 4);
            }
            return;
    }
}

}  // namespace zerka::image::png
