#pragma once
// A deflate encoder made for filtered picture rows, whose best matches lie at
// a few distances known in advance: the pixel before, the row above and the
// row above shifted by a pixel (a diagonal gradient). It looks there first and
// then in a short hash chain. On such rows zlib spends most of its time
// walking long chains of a colour run's own positions before it reaches the
// row above.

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
    // A literal has distance 0.
    struct Symbol {
        uint16_t value;
        uint16_t distance;
    };

    void Insert(size_t position);
    Match BestMatch(size_t position) const;
    void Parse(size_t start, bool last, std::vector<uint8_t>& out);
    // One block of the symbols so far, with Huffman codes of its own.
    void WriteBlock(bool final, std::vector<uint8_t>& out);
    // Deflate packs bits from the lowest place of each byte up.
    void PutBits(uint32_t value, int count, std::vector<uint8_t>& out);
    void AlignToByte(std::vector<uint8_t>& out);

    std::array<size_t, 11> known_;  // distances where rows match most often
    std::vector<uint8_t> window_;  // the dictionary, then the data
    std::vector<int32_t> head_;
    std::vector<int32_t> previous_;
    std::vector<Symbol> symbols_;
    uint64_t bits_ = 0;  // not yet in `out`; blocks need not end on a byte
    int bitCount_ = 0;
};

}  // namespace zerka::image::png
