#pragma once
// A deflate encoder made for filtered picture rows, whose best matches lie at
// a few distances known in advance: the pixel before, the row above and the
// row above shifted by a pixel (a diagonal gradient). It looks there first and
// then in a short hash chain. On such rows zlib spends most of its time
// walking long chains of a colour run's own positions before it reaches the
// row above.

#include "core/image/deflate_block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zerka::image::png {

// How hard the parse looks beyond the known distances.
struct MatchEffort {
    int chainDepth;  // hash chain candidates tried at each position
    // A match at least this long is taken without looking one byte further.
    uint32_t lazyLimit;
    // Of a match longer than twice this, only this many positions at either
    // end go into the hash chains: the middle of a row matched on the row
    // above is found again at the known distances.
    uint32_t chainedEnds;
    // A match at least this long at the known distances ends the search
    // there: the chains are not walked.
    uint32_t niceLength;
    // Of the dictionary, only the positions in its last this many rows go
    // into the hash chains; 0: all of it.
    uint32_t chainedDictionaryRows;
};

class RowMatchDeflater {
public:
    // The effort for rows of 3 or 4 bytes a pixel. Palette rows hold a
    // quarter of the bytes or fewer, and their runs of an index hide the row
    // above's matches behind more candidates: a longer search costs about as
    // much per picture and finds them. A strip's dictionary spans under six
    // rows of a chart's pixels: the rows above the two the known distances
    // reach rarely match at other distances, and chaining them all cost 5 to
    // 7 % of a chart's encoding.
    static constexpr MatchEffort kUsualEffort{8, 32, 32, 258, 2};
    static constexpr MatchEffort kPaletteEffort{32, 258, 32, 128, 0};
    // Indices packed 2 to 8 to a byte, whose long matches hide shorter ones
    // a chain finds in their middle: twice as much of each end goes in.
    static constexpr MatchEffort kPackedPaletteEffort{64, 258, 64, 64, 0};
    // The known distances alone, for a quick trial: nothing goes into the chains.
    static constexpr MatchEffort kKnownDistancesOnly{0, 8, 0, 0, 0};

    // The memory a deflater works in, which a later one may take over.
    struct Buffers {
        std::vector<uint8_t> window;
        // Chains of positions, each stored as its input's base plus the
        // position: every input starts above what earlier ones stored, which
        // then ends every chain, so the heads need no clearing.
        std::vector<int32_t> head;
        std::vector<int32_t> previous;
        int32_t nextBase = 0;
        std::vector<deflate::Symbol> symbols;
    };

    // `rowBytes` includes the filter byte; `bytesPerPixel` is 1, 3 or 4.
    // Works in `buffers`, whatever they hold.
    RowMatchDeflater(size_t rowBytes, size_t bytesPerPixel, MatchEffort effort = kUsualEffort)
        : RowMatchDeflater(rowBytes, bytesPerPixel, effort, Buffers{}) {}
    RowMatchDeflater(size_t rowBytes, size_t bytesPerPixel, MatchEffort effort, Buffers buffers);
    RowMatchDeflater(const RowMatchDeflater&) = delete;
    RowMatchDeflater& operator=(const RowMatchDeflater&) = delete;

    // Hands the memory over; the deflater is not used afterwards.
    Buffers Release() { return std::move(buffers_); }

    // Makes room for inputs of up to `size` bytes, so that they need no more memory.
    void Reserve(size_t size);

    // Raw deflate data of `size` bytes at `data` into `out` (replacing what it
    // held), referring back into `dictionary` as if it came just before. Ends
    // on a sync flush (byte-aligned, the stream stays open) or, when `last`,
    // finishes the stream.
    void Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                 std::vector<uint8_t>& out);
    // The same in two steps, for input made in place: room for `size` bytes
    // after `dictionary`, valid until the next call; then their deflate data.
    uint8_t* Input(const std::vector<uint8_t>& dictionary, size_t size);
    void DeflateInput(bool last, std::vector<uint8_t>& out) { DeflateInput(last, out, defaultEffort_); }
    // With another effort for this input alone.
    void DeflateInput(bool last, std::vector<uint8_t>& out, const MatchEffort& effort);

private:
    struct Match {
        uint32_t length = 0;
        uint32_t distance = 0;
    };
    void Insert(size_t position);
    Match BestMatch(size_t position) const;
    void Parse(size_t start, bool last, deflate::BitWriter& bits);

    const size_t rowBytes_;
    const MatchEffort defaultEffort_;
    MatchEffort effort_;  // of the input being deflated
    std::array<size_t, 11> known_;  // distances where rows match most often
    Buffers buffers_;
    // References into buffers_: the window holds the dictionary, then the data.
    std::vector<uint8_t>& window_;
    std::vector<int32_t>& head_;
    std::vector<int32_t>& previous_;
    std::vector<deflate::Symbol>& symbols_;
    size_t kept_ = 0;  // how many of window_'s bytes are dictionary
    int32_t base_ = 0;  // of the input being deflated
};

}  // namespace zerka::image::png
