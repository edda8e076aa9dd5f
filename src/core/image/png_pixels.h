#pragma once
// How a PNG file stores a picture's pixels: palette indices (with the
// palette's alpha values in tRNS) packed 8, 4, 2 or 1 to a byte as the
// palette's size allows, or RGB or RGBA bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image::png {

// PNG's colour type codes.
enum class ColourType : uint8_t { Rgb = 2, Palette = 3, Rgba = 6 };

class PixelFormat {
public:
    static constexpr size_t kMostColours = 256;

    static PixelFormat Rgba() { return PixelFormat(ColourType::Rgba); }
    static PixelFormat Rgb() { return PixelFormat(ColourType::Rgb); }
    // At most kMostColours distinct 0xAARRGGBB values, in any order.
    static PixelFormat Palette(std::vector<uint32_t> colours);

    ColourType Type() const { return type_; }
    // Bits of one palette index (1, 2, 4 or 8), or of one sample.
    int BitDepth() const { return bitDepth_; }
    // The distance between a byte and the one a filter predicts it from: a
    // pixel's bytes, and 1 when pixels share bytes.
    size_t BytesPerPixel() const;
    // The bytes of a row of `width` pixels, the last one filled with zeros.
    size_t RowBytes(size_t width) const;
    // The palette: the entries that are not opaque come first, so that tRNS
    // lists only those; each part is in ascending order.
    const std::vector<uint32_t>& Colours() const { return colours_; }
    size_t TranslucentEntries() const { return translucent_; }

    // A row of 0xAARRGGBB pixels to the file's RowBytes(width) bytes. Every
    // pixel of a palette picture must be in the palette.
    void Convert(const uint32_t* argb, size_t width, uint8_t* out) const;

private:
    explicit PixelFormat(ColourType type) : type_(type) {}
    uint8_t IndexOf(uint32_t colour) const;
    // Each pixel's palette index, a byte each.
    void Indices(const uint32_t* argb, size_t width, uint8_t* out) const;

    // Open addressing over four times the most colours: short probes.
    static constexpr size_t kSlots = 2 * kMostColours * 2;

    ColourType type_;
    int bitDepth_ = 8;
    std::vector<uint32_t> colours_;
    size_t translucent_ = 0;
    std::array<uint32_t, kSlots> keys_{};
    std::array<int16_t, kSlots> indices_{};
};

// Where the run of argb[from]'s colour ends: the first pixel after `from`
// of another colour, or `width`. Chart rows are long runs of a colour.
size_t RunEnd(const uint32_t* argb, size_t from, size_t width);

// The slot a colour's search starts at in a table of `slots` (a power of two).
inline size_t ColourSlot(uint32_t colour, size_t slots) {
    return static_cast<size_t>((colour * 0x9E3779B1u) >> 16) & (slots - 1);
}

}  // namespace zerka::image::png
