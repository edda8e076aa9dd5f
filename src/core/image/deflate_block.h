#pragma once
// A deflate block with Huffman codes of its own, made from the literals and
// matches a parse found, and the bit packing every block shares.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image::png::deflate {

// A literal byte (distance 0) or a match of `value` bytes `distance` back.
struct Symbol {
    uint16_t value;
    uint16_t distance;
};

// Packs bits into `out` from the lowest place of each byte up, as deflate
// does; blocks need not end on a byte.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    // Inline: a block puts several codes for each symbol.
    void Put(uint32_t value, int count) {
        bits_ |= uint64_t{value} << bitCount_;
        bitCount_ += count;
        if (bitCount_ >= 32) PutWord();
    }
    // Fills the last byte with zeros.
    void AlignToByte();

private:
    void PutWord();

    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;  // not yet in `out_`
    int bitCount_ = 0;
};

// One block of `symbols` and the end-of-block code, with dynamic Huffman
// codes; `final` marks the stream's last block.
void WriteDynamicBlock(const std::vector<Symbol>& symbols, bool final, BitWriter& bits);

}  // namespace zerka::image::png::deflate
