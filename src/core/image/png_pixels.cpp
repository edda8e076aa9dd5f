#include "core/image/png_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <tmmintrin.h>
#define ZERKA_RGB_BY_SHUFFLE 1
#endif

namespace zerka::image::png {

namespace {

// `count` indices of kBits each into bytes, the leftmost in the highest bits
// and the last byte filled with zeros; returns the end of what was written.
template <int kBits>
uint8_t* Pack(const uint8_t* indices, size_t count, uint8_t* out) {
    constexpr size_t kPerByte = 8 / kBits;
    for (size_t i = 0; i < count; i += kPerByte) {
        uint8_t packed = 0;
        for (size_t k = 0; k < kPerByte; ++k) {
            packed = static_cast<uint8_t>(packed << kBits | (i + k < count ? indices[i + k] : 0));
        }
        *out++ = packed;
    }
    return out;
}

void RgbRow(const uint32_t* argb, size_t width, uint8_t* out) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = argb[x];
        out[3 * x] = static_cast<uint8_t>(p >> 16);
        out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        out[3 * x + 2] = static_cast<uint8_t>(p);
    }
}

#if defined(ZERKA_RGB_BY_SHUFFLE)
// Four pixels a step, each reversed to R, G, B and its alpha dropped. Each
// store writes 16 bytes of which the next overwrites the last 4, so the
// steps stop while those 4 still lie within the row.
__attribute__((target("ssse3"))) void RgbRowByShuffle(const uint32_t* argb, size_t width, uint8_t* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    RgbRow(argb + x, width - x, out + 3 * x);
}

// A processor without SSSE3 (Intel's before 2006, AMD's before 2011) takes
// the plain loop. Asked when the module loads, maybe before the compiler's
// own start-up code has asked.
bool HasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
const auto kRgbRow = HasSsse3() ? &RgbRowByShuffle : &RgbRow;
#else
const auto kRgbRow = &RgbRow;
#endif

}  // namespace

size_t RunEnd(const uint32_t* argb, size_t from, size_t width) {
    const uint32_t colour = argb[from];
    size_t end = from + 1;
#if defined(__SSE2__)
    const __m128i run = _mm_set1_epi32(static_cast<int>(colour));
    for (; end + 4 <= width; end += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + end));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(pixels, run)));
        if (same != 0xFFFF) return end + static_cast<size_t>(__builtin_ctz(~same)) / 4;
    }
#endif
    while (end < width && argb[end] == colour) ++end;
    return end;
}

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

// A run's index is looked up once.
void PixelFormat::Indices(const uint32_t* argb, size_t width, uint8_t* out) const {
    for (size_t x = 0; x < width;) {
        const size_t end = RunEnd(argb, x, width);
        std::memset(out + x, IndexOf(argb[x]), end - x);
        x = end;
    }
}

void PixelFormat::Convert(const uint32_t* argb, size_t width, uint8_t* out) const {
    switch (type_) {
        case ColourType::Palette: {
            if (bitDepth_ == 8) {
                Indices(argb, width, out);
                return;
            }
            // Indices a piece of the row at a time, then packed.
            uint8_t indices[1024];
            for (size_t x = 0; x < width; x += sizeof indices) {
                const size_t count = std::min(sizeof indices, width - x);
                Indices(argb + x, count, indices);
                switch (bitDepth_) {
                    case 1: out = Pack<1>(indices, count, out); break;
                    case 2: out = Pack<2>(indices, count, out); break;
                    default: out = Pack<4>(indices, count, out); break;
                }
            }
            return;
        }
        case ColourType::Rgb: kRgbRow(argb, width, out); return;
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
