#include "png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace zerka::e2e {
namespace {

uint32_t BigEndian(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

DecodedPng Failure(std::string why) {
    DecodedPng png;
    png.error = std::move(why);
    return png;
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

bool Inflate(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool whole = status == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return Failure("no PNG signature");

    DecodedPng png;
    std::vector<uint8_t> compressed;
    std::vector<uint32_t> palette;
    int bitDepth = 8;
    bool sawHeader = false, sawEnd = false;
    for (size_t at = 8; at < bytes.size() && !sawEnd;) {
        if (bytes.size() - at < 12) return Failure("truncated chunk");
        const uint32_t length = BigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) return Failure("chunk runs past the end");
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = type + 4;
        const uint32_t crc = BigEndian(data + length);
        if (crc32(crc32(0, nullptr, 0), type, length + 4) != crc) return Failure("bad CRC");
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (length != 13) return Failure("bad IHDR");
            png.width = static_cast<int>(BigEndian(data));
            png.height = static_cast<int>(BigEndian(data + 4));
            png.colourType = data[9];
            bitDepth = data[8];
            if (png.colourType != 2 && png.colourType != 3 && png.colourType != 6) {
                return Failure("colour type is not RGB, palette or RGBA");
            }
            const bool packed = bitDepth == 1 || bitDepth == 2 || bitDepth == 4;
            if (bitDepth != 8 && !(packed && png.colourType == 3)) {
                return Failure("bit depth is not 8, nor 1, 2 or 4 for a palette");
            }
            if (data[12] != 0) return Failure("interlaced");
            sawHeader = true;
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length > 3 * 256) return Failure("bad PLTE");
            for (uint32_t i = 0; i < length; i += 3) {
                palette.push_back(0xFF000000u | uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2]);
            }
        } else if (name == "tRNS") {
            if (length > palette.size()) return Failure("tRNS longer than PLTE");
            for (uint32_t i = 0; i < length; ++i) palette[i] = (palette[i] & 0xFFFFFFu) | uint32_t{data[i]} << 24;
        } else if (name == "IDAT") {
            if (!sawHeader) return Failure("IDAT before IHDR");
            compressed.insert(compressed.end(), data, data + length);
        } else if (name == "IEND") {
            sawEnd = true;
        }
        at += 12 + length;
    }
    if (!sawHeader || !sawEnd) return Failure("IHDR or IEND missing");
    if (png.width <= 0 || png.height <= 0) return Failure("empty picture");
    if (png.colourType == 3 && palette.empty()) return Failure("palette picture without PLTE");

    // Filters work on bytes, a pixel's or (packed indices) one byte apart.
    const size_t channels = png.colourType == 6 ? 4 : png.colourType == 3 ? 1 : 3;
    const size_t stride = (channels * png.width * bitDepth + 7) / 8;
    std::vector<uint8_t> raw((stride + 1) * png.height);
    if (!Inflate(compressed, raw)) return Failure("image data does not inflate to the picture's size");

    png.pixels.resize(static_cast<size_t>(png.width) * png.height);
    std::vector<uint8_t> previous(stride, 0), row(stride);
    for (int y = 0; y < png.height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= channels ? previous[i - channels] : 0;
            uint8_t predicted;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = static_cast<uint8_t>(a); break;
                case 2: predicted = static_cast<uint8_t>(b); break;
                case 3: predicted = static_cast<uint8_t>((a + b) / 2); break;
                case 4: predicted = Paeth(a, b, c); break;
                default: return Failure("unknown filter type");
            }
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        for (int x = 0; x < png.width; ++x) {
            if (channels == 1) {
                // The leftmost pixel in the highest bits.
                const size_t bit = static_cast<size_t>(x) * bitDepth;
                const uint8_t index =
                    static_cast<uint8_t>(row[bit / 8] >> (8 - bitDepth - bit % 8) & ((1 << bitDepth) - 1));
                if (index >= palette.size()) return Failure("palette index out of range");
                png.pixels[static_cast<size_t>(y) * png.width + x] = palette[index];
                continue;
            }
            const uint8_t* p = &row[x * channels];
            const uint32_t alpha = channels == 4 ? p[3] : 0xFF;
            png.pixels[static_cast<size_t>(y) * png.width + x] =
                (alpha << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        previous.swap(row);
    }
    png.ok = true;
    return png;
}

}  // namespace zerka::e2e
