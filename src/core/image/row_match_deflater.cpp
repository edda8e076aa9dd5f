#include "core/image/row_match_deflater.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace zerka::image::png {
namespace {

constexpr size_t kWindow = 32768;
constexpr uint32_t kShortestMatch = 3;
constexpr uint32_t kLongestMatch = 258;
// Chain candidates must give at least this many bytes: three-byte matches
// far back cost more than the literals.
constexpr uint32_t kShortestChainMatch = 4;
constexpr int kChainDepth = 16;
// A match at least this long is taken without looking one byte further.
constexpr uint32_t kLazyLimit = 32;
constexpr int kHashBits = 15;
constexpr size_t kSymbolsPerBlock = 16384;

constexpr int kLiteralLengthCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
constexpr int kLongestCode = 15;
constexpr int kLongestCodeLengthCode = 7;
constexpr int kEndOfBlock = 256;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths' own code lengths.
constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The codes of every match length and distance, looked up as zlib does:
// distances past 256 by their value over 128.
struct CodeTables {
    uint8_t length[kLongestMatch + 1] = {};
    uint8_t distance[512] = {};

    constexpr CodeTables() {
        for (int code = 0; code < 29; ++code) {
            for (uint32_t n = 0; n < (1u << kLengthExtra[code]) && kLengthBase[code] + n <= kLongestMatch; ++n) {
                length[kLengthBase[code] + n] = static_cast<uint8_t>(code);
            }
        }
        for (int code = 0; code < 30; ++code) {
            for (uint32_t n = 0; n < (1u << kDistanceExtra[code]); ++n) {
                const uint32_t d = kDistanceBase[code] - 1u + n;
                distance[d < 256 ? d : 256 + (d >> 7)] = static_cast<uint8_t>(code);
            }
        }
    }
};

// Made while compiling: a table made on first use would be made under a
// guard, and workers meeting at that guard leave a handle behind at each
// unload of the DLL under MinGW.
constexpr CodeTables kCodes;

int LengthCode(uint32_t length) { return kCodes.length[length]; }

int DistanceCode(uint32_t distance) {
    const uint32_t d = distance - 1;
    return kCodes.distance[d < 256 ? d : 256 + (d >> 7)];
}

uint32_t Read32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

size_t HashAt(const uint8_t* p) { return (Read32(p) * 2654435761u) >> (32 - kHashBits); }

// How many bytes from `a` equal those from `b`, up to `limit`.
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y) / 8);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

// Huffman code lengths of at most `longest` bits for the frequencies; unused
// symbols get 0. Every tree gets two used symbols at least, so that each code
// is complete, as decoders require of the code lengths' own code.
void BuildLengths(std::vector<uint32_t> frequencies, int longest, uint8_t* lengths) {
    const int n = static_cast<int>(frequencies.size());
    int used = 0;
    for (uint32_t f : frequencies) used += f != 0;
    for (int i = 0; used < 2 && i < n; ++i) {
        if (frequencies[i] == 0) {
            frequencies[i] = 1;
            ++used;
        }
    }
    for (;;) {
        // Nodes 0..n-1 are the symbols, the rest are joined pairs.
        std::vector<int> parent(2 * n, -1);
        using Entry = std::pair<uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int i = 0; i < n; ++i) {
            if (frequencies[i] != 0) queue.emplace(frequencies[i], i);
        }
        int next = n;
        while (queue.size() > 1) {
            const Entry a = queue.top();
            queue.pop();
            const Entry b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.emplace(a.first + b.first, next++);
        }
        int deepest = 0;
        for (int i = 0; i < n; ++i) {
            int depth = 0;
            if (frequencies[i] != 0) {
                for (int node = i; parent[node] >= 0; node = parent[node]) ++depth;
            }
            lengths[i] = static_cast<uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= longest) return;
        // Flatter frequencies give a shallower tree; this ends at a balanced one.
        for (uint32_t& f : frequencies) {
            if (f != 0) f = (f >> 1) | 1;
        }
    }
}

// Canonical codes for the lengths, bit-reversed, as deflate sends them.
void BuildCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[kLongestCode + 1] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    uint32_t next[kLongestCode + 2] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= kLongestCode; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int length = lengths[i];
        if (length == 0) continue;
        uint32_t value = next[length]++;
        uint32_t reversed = 0;
        for (int b = 0; b < length; ++b, value >>= 1) reversed = (reversed << 1) | (value & 1);
        codes[i] = static_cast<uint16_t>(reversed);
    }
}

}  // namespace

RowMatchDeflater::RowMatchDeflater(size_t rowBytes, size_t bytesPerPixel)
    : head_(size_t{1} << kHashBits), previous_(kWindow) {
    // The pixel before, then the two rows above, straight and shifted by one
    // or two pixels either way: the nearest first, as ties keep the first.
    // On pictures a pixel or two wide some lie before the start: never reached.
    const size_t pixel = bytesPerPixel;
    known_ = {pixel, rowBytes, rowBytes - pixel, rowBytes + pixel, rowBytes - 2 * pixel, rowBytes + 2 * pixel,
              2 * rowBytes, 2 * rowBytes - pixel, 2 * rowBytes + pixel, 2 * rowBytes - 2 * pixel, 2 * rowBytes + 2 * pixel};
}

void RowMatchDeflater::Insert(size_t position) {
    int32_t& head = head_[HashAt(window_.data() + position)];
    previous_[position & (kWindow - 1)] = head;
    head = static_cast<int32_t>(position);
}

RowMatchDeflater::Match RowMatchDeflater::BestMatch(size_t position) const {
    const uint8_t* here = window_.data() + position;
    const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kLongestMatch, window_.size() - position));
    Match best;
    if (limit < kShortestMatch) return best;
    const auto consider = [&](size_t distance, uint32_t shortest) {
        const uint8_t* there = here - distance;
        if (best.length < limit && there[best.length] != here[best.length]) return;
        const uint32_t length = CommonLength(here, there, limit);
        if (length >= shortest && length > best.length) best = {length, static_cast<uint32_t>(distance)};
    };
    const size_t reach = std::min(position, kWindow);
    for (size_t distance : known_) {
        if (distance >= 1 && distance <= reach) consider(distance, kShortestMatch);
        if (best.length == limit) return best;
    }
    if (window_.size() - position < 4) return best;
    int32_t candidate = head_[HashAt(here)];
    for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
        const size_t distance = position - static_cast<size_t>(candidate);
        if (distance == 0 || distance > reach) break;
        consider(distance, kShortestChainMatch);
        if (best.length == limit) break;
        candidate = previous_[static_cast<size_t>(candidate) & (kWindow - 1)];
    }
    return best;
}

void RowMatchDeflater::Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                               std::vector<uint8_t>& out) {
    out.clear();
    bits_ = 0;
    bitCount_ = 0;
    const size_t kept = std::min(dictionary.size(), kWindow);
    window_.assign(dictionary.end() - static_cast<ptrdiff_t>(kept), dictionary.end());
    window_.insert(window_.end(), data, data + size);
    std::fill(head_.begin(), head_.end(), -1);
    for (size_t p = 0; p < kept && p + 4 <= window_.size(); ++p) Insert(p);
    Parse(kept, last, out);
}

void RowMatchDeflater::Parse(size_t start, bool last, std::vector<uint8_t>& out) {
    symbols_.clear();
    const size_t end = window_.size();
    const auto insertUpTo = [&](size_t from, size_t to) {
        for (size_t p = from; p < to && p + 4 <= end; ++p) Insert(p);
    };
    const auto emit = [&](Symbol symbol) {
        symbols_.push_back(symbol);
        if (symbols_.size() == kSymbolsPerBlock) WriteBlock(false, out);
    };
    size_t p = start;
    Match current = p < end ? BestMatch(p) : Match{};
    while (p < end) {
        if (current.length >= kShortestMatch && current.length < kLazyLimit && p + 1 < end) {
            insertUpTo(p, p + 1);
            const Match next = BestMatch(p + 1);
            if (next.length > current.length) {
                emit({window_[p], 0});
                ++p;
                current = next;
                continue;
            }
            emit({static_cast<uint16_t>(current.length), static_cast<uint16_t>(current.distance)});
            insertUpTo(p + 1, p + current.length);
        } else if (current.length >= kShortestMatch) {
            emit({static_cast<uint16_t>(current.length), static_cast<uint16_t>(current.distance)});
            insertUpTo(p, p + current.length);
        } else {
            emit({window_[p], 0});
            insertUpTo(p, p + 1);
            current.length = 1;
        }
        p += current.length;
        current = p < end ? BestMatch(p) : Match{};
    }
    WriteBlock(last, out);
    if (!last) {
        // A sync flush: an empty stored block, whose length fields start on a
        // byte boundary.
        PutBits(0, 3, out);
        AlignToByte(out);
        const uint8_t emptyStored[] = {0x00, 0x00, 0xFF, 0xFF};
        out.insert(out.end(), std::begin(emptyStored), std::end(emptyStored));
        return;
    }
    AlignToByte(out);
}

void RowMatchDeflater::PutBits(uint32_t value, int count, std::vector<uint8_t>& out) {
    bits_ |= uint64_t{value} << bitCount_;
    bitCount_ += count;
    if (bitCount_ < 32) return;
    const uint32_t word = static_cast<uint32_t>(bits_);
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
    bits_ >>= 32;
    bitCount_ -= 32;
}

void RowMatchDeflater::AlignToByte(std::vector<uint8_t>& out) {
    for (; bitCount_ > 0; bitCount_ -= std::min(bitCount_, 8)) {
        out.push_back(static_cast<uint8_t>(bits_));
        bits_ >>= 8;
    }
    bits_ = 0;
    bitCount_ = 0;
}

void RowMatchDeflater::WriteBlock(bool final, std::vector<uint8_t>& out) {
    std::vector<uint32_t> literalFrequencies(kLiteralLengthCodes), distanceFrequencies(kDistanceCodes);
    for (const Symbol& s : symbols_) {
        if (s.distance == 0) {
            ++literalFrequencies[s.value];
        } else {
            ++literalFrequencies[257 + LengthCode(s.value)];
            ++distanceFrequencies[DistanceCode(s.distance)];
        }
    }
    ++literalFrequencies[kEndOfBlock];
    uint8_t literalLengths[kLiteralLengthCodes], distanceLengths[kDistanceCodes];
    BuildLengths(literalFrequencies, kLongestCode, literalLengths);
    BuildLengths(distanceFrequencies, kLongestCode, distanceLengths);
    uint16_t literalCodes[kLiteralLengthCodes] = {}, distanceCodes[kDistanceCodes] = {};
    BuildCodes(literalLengths, kLiteralLengthCodes, literalCodes);
    BuildCodes(distanceLengths, kDistanceCodes, distanceCodes);

    int literals = kLiteralLengthCodes, distances = kDistanceCodes;
    while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
    while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

    // The code lengths of both trees, run-length coded: 16 repeats the
    // previous length 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
    std::vector<uint8_t> all(literalLengths, literalLengths + literals);
    all.insert(all.end(), distanceLengths, distanceLengths + distances);
    struct LengthSymbol {
        uint8_t code;
        uint8_t extra;
    };
    std::vector<LengthSymbol> runs;
    for (size_t i = 0; i < all.size();) {
        const uint8_t value = all[i];
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138)) {
                runs.push_back({18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11)});
            }
            if (run >= 3) {
                runs.push_back({17, static_cast<uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            runs.push_back({value, 0});
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6)) {
                runs.push_back({16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3)});
            }
        }
        for (; run > 0; --run) runs.push_back({value, 0});
    }
    std::vector<uint32_t> lengthFrequencies(kCodeLengthCodes);
    for (const LengthSymbol& r : runs) ++lengthFrequencies[r.code];
    uint8_t lengthLengths[kCodeLengthCodes];
    BuildLengths(lengthFrequencies, kLongestCodeLengthCode, lengthLengths);
    uint16_t lengthCodes[kCodeLengthCodes] = {};
    BuildCodes(lengthLengths, kCodeLengthCodes, lengthCodes);
    int listed = kCodeLengthCodes;
    while (listed > 4 && lengthLengths[kCodeLengthOrder[listed - 1]] == 0) --listed;

    const auto put = [&](uint32_t value, int count) { PutBits(value, count, out); };
    put(final ? 1 : 0, 1);
    put(2, 2);  // dynamic Huffman codes
    put(static_cast<uint32_t>(literals - 257), 5);
    put(static_cast<uint32_t>(distances - 1), 5);
    put(static_cast<uint32_t>(listed - 4), 4);
    for (int i = 0; i < listed; ++i) put(lengthLengths[kCodeLengthOrder[i]], 3);
    static constexpr int kRunExtraBits[3] = {2, 3, 7};
    for (const LengthSymbol& r : runs) {
        put(lengthCodes[r.code], lengthLengths[r.code]);
        if (r.code >= 16) put(r.extra, kRunExtraBits[r.code - 16]);
    }
    for (const Symbol& s : symbols_) {
        if (s.distance == 0) {
            put(literalCodes[s.value], literalLengths[s.value]);
            continue;
        }
        const int length = LengthCode(s.value);
        put(literalCodes[257 + length], literalLengths[257 + length]);
        put(s.value - kLengthBase[length], kLengthExtra[length]);
        const int distance = DistanceCode(s.distance);
        put(distanceCodes[distance], distanceLengths[distance]);
        put(s.distance - kDistanceBase[distance], kDistanceExtra[distance]);
    }
    put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    symbols_.clear();
}

}  // namespace zerka::image::png
