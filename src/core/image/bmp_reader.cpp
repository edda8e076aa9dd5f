/*
 * Turns the bytes of a BMP file into an opaque picture. ReadBmp first has ReadLayout check the
 * header fields against the buffer and the size limits, and then copies rows by the Layout it
 * returns. The copying does no bounds checks of its own, so whatever it relies on must be
 * established in ReadLayout. Large pictures are copied in bands by several threads, which share
 * nothing but a counter of the next band.
 */
#include "core/image/bmp_reader.h"

#include "core/concurrency/run_on_workers.h"
#include "core/error.h"

#include <algorithm>
#include <atomic>

#include <cstring>
#include <string>

namespace zerka::image {

namespace {

constexpr uint32_t kRgb = 0;        // BI_RGB
constexpr uint32_t kBitFields = 3;  // BI_BITFIELDS
constexpr uint32_t kInfoHeader = 40, kV4Header = 108, kV5Header = 124;
// A picture from this size on is read on this many threads, where as many
// processors are there.
constexpr size_t kPixelsWorthThreads = size_t{1} << 18;
constexpr int kMostReadingThreads = 4;
constexpr int32_t kBandRows = 64;
constexpr uint32_t kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF;

// Put together byte by byte, so header fields may lie at odd addresses.
uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

[[noreturn]] void Refuse(const std::string& problem) { throw FormatError(problem); }

[[noreturn]] void NotSupported(const std::string& detail) {
    Refuse("is not a BMP of 24 or 32 bits per pixel: " + detail);
}

std::string Text(uint64_t number) { return std::to_string(number); }

// What is there of the file could be the start of a BMP.
bool StartsAsBmp(const uint8_t* bytes, size_t size) {
    // An empty buffer and a lone "B" pass, so a file of which too little has arrived is not
    // mistaken for one of another kind.
    return (size < 1 || bytes[0] == 'B') && (size < 2 || bytes[1] == 'M');
}

struct Layout {
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;
    uint32_t bytesPerPixel = 0;
    uint32_t pixelsAt = 0;
    uint64_t stride = 0;
};

// The masks of a 32-bit BI_BITFIELDS file: in the header from V4 on, else in
// the 12 bytes after it. Alpha is either unused or the top byte.
void CheckMasks(const uint8_t* masks, bool hasAlphaMask) {
    const uint32_t red = Read32(masks), green = Read32(masks + 4), blue = Read32(masks + 8);
    // The 12 bytes after a 40-byte header hold no alpha mask; it then counts as 0, which the test
    // below accepts.
    const uint32_t alpha = hasAlphaMask ? Read32(masks + 12) : 0;
    if (red != kRedMask || green != kGreenMask || blue != kBlueMask || (alpha != 0 && alpha != 0xFF000000u)) {
        NotSupported("its colour masks are not the standard 8 bits each of red, green and blue");
    }
}

// The order of the checks matters: each field is read only after the size is known to cover it,
// and later sums rely on limits tested earlier.
Layout ReadLayout(const uint8_t* bytes, size_t size) {
    if (!StartsAsBmp(bytes, size)) NotSupported("it does not start as one");
    if (size < kBmpFileHeaderBytes) {
        Refuse("is cut short: " + Text(size) + " bytes present, too few for a BMP header");
    }
    const uint32_t declared = Read32(bytes + 2);
    // Past these two tests the declared size equals the real one, so bounds checked against either
    // hold for the buffer.
    if (declared > size) Refuse("is cut short: " + Text(declared) + " bytes declared, " + Text(size) + " present");
    if (declared < size) {
        Refuse("is inconsistent: " + Text(declared) + " bytes declared, " + Text(size) + " present");
    }
    if (size < kBmpFileHeaderBytes + 4) Refuse("is inconsistent: its header ends after " + Text(size) + " bytes");
    const uint32_t headerSize = Read32(bytes + kBmpFileHeaderBytes);
    if (headerSize != kInfoHeader && headerSize != kV4Header && headerSize != kV5Header) {
        NotSupported("its header of " + Text(headerSize) + " bytes is none of 40, 108 and 124");
    }
    const uint8_t* header = bytes + kBmpFileHeaderBytes;
    const uint64_t headerEnd = uint64_t{kBmpFileHeaderBytes} + headerSize;
    if (headerEnd > size) Refuse("is inconsistent: its header ends after " + Text(size) + " bytes");

    const int32_t width = static_cast<int32_t>(Read32(header + 4));
    const int32_t height = static_cast<int32_t>(Read32(header + 8));
    const uint16_t planes = Read16(header + 12), bits = Read16(header + 14);
    const uint32_t compression = Read32(header + 16);
    if (planes != 1) NotSupported(Text(planes) + " planes");
    if (bits != 24 && bits != 32) NotSupported("it has " + Text(bits) + " bits per pixel");
    uint64_t masksEnd = headerEnd;
    // Bit fields with 24 bits per pixel fall through to the refusal below, as does any other
    // compression but kRgb.
    if (compression == kBitFields && bits == 32) {
        if (headerSize == kInfoHeader) {
            // The masks then end at byte 14 + 40 + 12 = 66, and the pixels may not start before
            // that.
            masksEnd += 12;
            if (masksEnd > size) Refuse("is inconsistent: its colour masks end after " + Text(size) + " bytes");
            CheckMasks(bytes + headerEnd, false);
        } else {
            // In the longer headers the four masks take header bytes 40 to 55, already covered by
            // the check of headerEnd.
            CheckMasks(header + 40, true);
        }
    } else if (compression != kRgb) {
        NotSupported("compression " + Text(compression) + " with " + Text(bits) + " bits per pixel");
    }

    // Widened before the sign is changed, because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
    if (width < 1 || width > kMostBmpSide || rows < 1 || rows > kMostBmpSide) {
        Refuse("has a size of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; each side must be 1 to " + Text(kMostBmpSide));
    }
    if (uint64_t(width) * uint64_t(rows) > kMostBmpPixels) {
        Refuse("has " + Text(uint64_t(width)) + " x " + Text(uint64_t(rows)) + " pixels, more than the " +
               Text(kMostBmpPixels) + " a picture may have");
    }

    Layout layout;
    layout.width = width;
    layout.height = static_cast<int32_t>(rows);
    layout.topDown = height < 0;
    layout.bytesPerPixel = bits / 8u;
    // Rounds a row up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, plus 3 is 18, and
    // clearing the two lowest bits gives 16.
    layout.stride = (uint64_t(width) * layout.bytesPerPixel + 3) & ~uint64_t{3};
    const uint32_t pixelsAt = Read32(bytes + 10);
    // Summed in 64 bits, so a huge pixel offset cannot wrap round and seem to fit.
    const uint64_t pixelsEnd = uint64_t{pixelsAt} + layout.stride * uint64_t(rows);
    // A gap between the header and the pixels is allowed, and so are bytes after the last row.
    if (pixelsAt < masksEnd || pixelsEnd > declared) {
        Refuse("is inconsistent: its pixels would lie at bytes " + Text(pixelsAt) + " to " + Text(pixelsEnd) + " of " +
               Text(declared));
    }
    const uint32_t imageSize = Read32(header + 20);
    // A size of 0 is accepted as not stated. The subtraction cannot wrap, since the check above
    // has put pixelsAt within the declared size.
    if (imageSize != 0 && (imageSize < layout.stride * uint64_t(rows) || imageSize > declared - pixelsAt)) {
        Refuse("is inconsistent: its pixels take " + Text(layout.stride * uint64_t(rows)) + " bytes, its header says " +
               Text(imageSize));
    }
    layout.pixelsAt = pixelsAt;
    return layout;
}

void CopyRow32(const uint8_t* source, uint32_t* target, int32_t width) {
    // The bytes blue, green, red and a fourth become 0x..RRGGBB in memory only on a little-endian
    // machine. The fourth byte may hold anything, so the loop sets the opaque bits over it.
    std::memcpy(target, source, size_t(width) * 4);
    for (int32_t x = 0; x < width; ++x) target[x] |= kOpaque;
}

void CopyRow24(const uint8_t* source, uint32_t* target, int32_t width) {
    int32_t x = 0;
    // Four pixels from three little-endian words.
    for (; x + 4 <= width; x += 4, source += 12) {
        // The words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, lowest byte first. Pixel 1
        // therefore takes its blue from the top of a and its green and red from the bottom of b.
        // Exactly 12 bytes are read, so the last group never reaches past the row's pixels.
        const uint32_t a = Read32(source), b = Read32(source + 4), c = Read32(source + 8);
        target[x] = kOpaque | (a & 0xFFFFFF);
        target[x + 1] = kOpaque | (a >> 24) | (b & 0xFFFF) << 8;
        target[x + 2] = kOpaque | (b >> 16) | (c & 0xFF) << 16;
        target[x + 3] = kOpaque | (c >> 8);
    }
    // The one to three pixels left over go byte by byte, as a whole word could run past the end of
    // the buffer.
    for (; x < width; ++x, source += 3) {
        target[x] = kOpaque | uint32_t(source[0]) | uint32_t(source[1]) << 8 | uint32_t(source[2]) << 16;
    }
}

}  // namespace

bool BmpComplete(const uint8_t* bytes, size_t size) {
    // Other kinds of file count as complete here and are left for ReadLayout to refuse.
    if (!StartsAsBmp(bytes, size)) return true;
    return size >= kBmpFileHeaderBytes && Read32(bytes + 2) <= size;
}

Image ReadBmp(const uint8_t* bytes, size_t size, concurrency::Workers* workers) {
    // Raises before the picture is allocated, so a bad header costs no memory for pixels.
    const Layout layout = ReadLayout(bytes, size);
    Image picture(layout.width, layout.height);
    const auto copyRow = layout.bytesPerPixel == 4 ? CopyRow32 : CopyRow24;
    const auto copyRows = [&](int32_t first, int32_t end) {
        for (int32_t row = first; row < end; ++row) {
            // File row 0 is the bottom line unless the height was negative: with 100 rows it goes
            // to y = 99.
            const int32_t y = layout.topDown ? row : layout.height - 1 - row;
            copyRow(bytes + layout.pixelsAt + layout.stride * uint64_t(row), picture.Row(y), layout.width);
        }
    };
    // Without workers the count is 1, which leads to the plain copy below, so the pointer is not
    // dereferenced further down.
    const int processors = workers ? workers->Processors() : 1;
    const int threads = std::min(processors, kMostReadingThreads);
    if (threads <= 1 || picture.PixelCount() < kPixelsWorthThreads) {
        copyRows(0, layout.height);
        return picture;
    }
    // Bands taken in turn: most of the time goes to the first touch of fresh
    // pages, of the file's mapping and of the picture, which threads share out.
    std::atomic<int32_t> nextBand{0};
    concurrency::RunOnWorkers(*workers, threads, [&] {
        // Each fetch_add hands out a band once, so no two threads write the same row and no lock
        // is needed. With 200 rows the bands start at 0, 64, 128 and 192; the last is cut to 8
        // rows, and a thread that draws 256 stops.
        for (int32_t first; (first = nextBand.fetch_add(kBandRows)) < layout.height;) {
            copyRows(first, std::min(layout.height, first + kBandRows));
        }
    });
    return picture;
}

}  // namespace zerka::image
