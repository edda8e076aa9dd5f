#include "core/image/row_match_deflater.h"

#include "core/image/deflate_codes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zerka::image::png {

using namespace deflate;

namespace {

constexpr size_t kWindow = 32768;
// Chain candidates must give at least this many bytes: three-byte matches
// far back cost more than the literals.
constexpr uint32_t kShortestChainMatch = 4;
constexpr int kHashBits = 15;
constexpr size_t kSymbolsPerBlock = 16384;

uint32_t Read32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

size_t HashAt(const uint8_t* p) { return (Read32(p) * 2654435761u) >> (32 - kHashBits); }

// How many bytes from `a` equal those from `b`, up to `limit`.
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t n = 0;
#if defined(__SSE2__)
    // Most matches run on for a row or more: 16 bytes a step.
    for (; n + 16 <= limit; n += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        if (same != 0xFFFF) return n + static_cast<uint32_t>(__builtin_ctz(~same));
    }
#endif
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

}  // namespace

RowMatchDeflater::RowMatchDeflater(size_t rowBytes, size_t bytesPerPixel, MatchEffort effort, Buffers buffers)
    : rowBytes_(rowBytes),
      defaultEffort_(effort),
      effort_(effort),
      buffers_(std::move(buffers)),
      window_(buffers_.window),
      head_(buffers_.head),
      previous_(buffers_.previous),
      symbols_(buffers_.symbols) {
    // A chain reaches only positions inserted in it, so what `previous` held
    // does not matter; heads from elsewhere must lie below every base.
    if (head_.size() != size_t{1} << kHashBits) {
        head_.assign(size_t{1} << kHashBits, -1);
        buffers_.nextBase = 0;
    }
    previous_.resize(kWindow);
    // The pixel before, then the two rows above, straight and shifted by one
    // or two pixels either way: the nearest first, as ties keep the first.
    // On pictures a pixel or two wide some lie before the start: never reached.
    const size_t pixel = bytesPerPixel;
    known_ = {pixel,
              rowBytes,
              rowBytes - pixel,
              rowBytes + pixel,
              rowBytes - 2 * pixel,
              rowBytes + 2 * pixel,
              2 * rowBytes,
              2 * rowBytes - pixel,
              2 * rowBytes + pixel,
              2 * rowBytes - 2 * pixel,
              2 * rowBytes + 2 * pixel};
}

void RowMatchDeflater::Reserve(size_t size) {
    window_.reserve(kWindow + size);
    symbols_.reserve(kSymbolsPerBlock);
}

void RowMatchDeflater::Insert(size_t position) {
    int32_t& head = head_[HashAt(window_.data() + position)];
    previous_[position & (kWindow - 1)] = head;
    head = base_ + static_cast<int32_t>(position);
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
    if (window_.size() - position < 4 || best.length >= effort_.niceLength) return best;
    int32_t stored = head_[HashAt(here)];
    for (int depth = 0; depth < effort_.chainDepth && stored >= base_; ++depth) {
        const size_t candidate = static_cast<size_t>(stored - base_);
        const size_t distance = position - candidate;
        if (distance == 0 || distance > reach) break;
        consider(distance, kShortestChainMatch);
        if (best.length == limit) break;
        stored = previous_[candidate & (kWindow - 1)];
    }
    return best;
}

void RowMatchDeflater::Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                               std::vector<uint8_t>& out) {
    uint8_t* input = Input(dictionary, size);
    if (size > 0) std::memcpy(input, data, size);
    DeflateInput(last, out);
}

uint8_t* RowMatchDeflater::Input(const std::vector<uint8_t>& dictionary, size_t size) {
    kept_ = std::min(dictionary.size(), kWindow);
    window_.assign(dictionary.end() - static_cast<ptrdiff_t>(kept_), dictionary.end());
    window_.resize(kept_ + size);
    return window_.data() + kept_;
}

void RowMatchDeflater::DeflateInput(bool last, std::vector<uint8_t>& out, const MatchEffort& effort) {
    effort_ = effort;
    out.clear();
    const int32_t size = static_cast<int32_t>(window_.size());
    if (buffers_.nextBase > std::numeric_limits<int32_t>::max() - size) {
        std::fill(head_.begin(), head_.end(), -1);
        buffers_.nextBase = 0;
    }
    base_ = buffers_.nextBase;
    buffers_.nextBase += size;
    const size_t rows = effort_.chainedDictionaryRows;
    const size_t chained = rows == 0 ? kept_ : std::min(kept_, rows * rowBytes_);
    for (size_t p = kept_ - chained; p < kept_ && p + 4 <= window_.size(); ++p) Insert(p);
    deflate::BitWriter bits(out);
    Parse(kept_, last, bits);
}

void RowMatchDeflater::Parse(size_t start, bool last, deflate::BitWriter& bits) {
    symbols_.clear();
    const size_t end = window_.size();
    const auto insertUpTo = [&](size_t from, size_t to) {
        const size_t ends = effort_.chainedEnds;
        if (to - from > 2 * ends) {
            for (size_t p = from; p < from + ends && p + 4 <= end; ++p) Insert(p);
            from = to - ends;
        }
        for (size_t p = from; p < to && p + 4 <= end; ++p) Insert(p);
    };
    const auto emit = [&](Symbol symbol) {
        symbols_.push_back(symbol);
        if (symbols_.size() == kSymbolsPerBlock) {
            WriteDynamicBlock(symbols_, false, bits);
            symbols_.clear();
        }
    };
    size_t p = start;
    Match current = p < end ? BestMatch(p) : Match{};
    while (p < end) {
        if (current.length >= kShortestMatch && current.length < effort_.lazyLimit && p + 1 < end) {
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
    WriteDynamicBlock(symbols_, last, bits);
    if (!last) {
        // A sync flush: an empty stored block, whose length fields start on a
        // byte boundary.
        bits.Put(0, 3);
        bits.AlignToByte();
        for (const uint8_t byte : {0x00, 0x00, 0xFF, 0xFF}) bits.Put(byte, 8);
        return;
    }
    bits.AlignToByte();
}

}  // namespace zerka::image::png
