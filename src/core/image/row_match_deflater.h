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
#include <vector>

namespace zerka::image::png {

class RowMatchDeflater {
public:
    // `rowBytes` includes the filter byte; `bytesPerPixel` is 1, 3 or 4.
    RowMatchDeflater(size_t rowBytes, size_t bytesPerPixel);

    // Raw deflate data of `size` bytes at `data` into `out` (replacing what it
    // held), referring back into `dictionary` as if it came just before. Ends
    // on a sync flush (byte-aligned, the stream stays open) or, when `last`,
    // finishes the stream.
    void Deflate(const std::vector<uint8_t>& dictionary, const uint8_t* data, size_t size, bool last,
                 std::vector<uint8_t>& out);

private:
    struct Match {
        uint32_t length = 0;
        uint32_t distance = 0;
    };
    void Insert(size_t position);
    Match BestMatch(size_t position) const;
    void Parse(size_t start, bool last, deflate::BitWriter& bits);

    std::array<size_t, 11> known_;  // distances where rows match most often
    std::vector<uint8_t> window_;   // the dictionary, then the data
    std::vector<int32_t> head_;
    std::vector<int32_t> previous_;
    std::vector<deflate::Symbol> symbols_;
};

}  // namespace zerka::image::png
