/*
 * Writes one deflate block from a list of literals and matches. WriteDynamicBlock goes over the
 * symbols twice: first to count how often each code occurs, from which the Huffman codes are
 * built, and then to write them. Between the two passes it writes the code lengths a decoder needs
 * to rebuild the same codes. All output goes through the caller's BitWriter, which holds back an
 * incomplete word, so AlignToByte must follow the last block or its end is lost.
 */
#include "core/image/deflate_block.h"

#include "core/image/deflate_codes.h"

#include <algorithm>

namespace zerka::image::png::deflate {

void BitWriter::PutWord() {
    const uint32_t word = static_cast<uint32_t>(bits_);
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    out_.insert(out_.end(), bytes, bytes + 4);
    // Bits past the 32 written stay for the next word: at 37 bits, 5 remain.
    bits_ >>= 32;
    bitCount_ -= 32;
}

void BitWriter::AlignToByte() {
    // With 11 bits held, two bytes go out, the second with 3 bits and zeros above them.
    for (; bitCount_ > 0; bitCount_ -= std::min(bitCount_, 8)) {
        out_.push_back(static_cast<uint8_t>(bits_));
        bits_ >>= 8;
    }
    bits_ = 0;
    bitCount_ = 0;
}

void WriteDynamicBlock(const std::vector<Symbol>& symbols, bool final, BitWriter& bits) {
    std::vector<uint32_t> literalFrequencies(kLiteralLengthCodes), distanceFrequencies(kDistanceCodes);
    for (const Symbol& s : symbols) {
        if (s.distance == 0) {
            ++literalFrequencies[s.value];
        } else {
            ++literalFrequencies[257 + LengthCode(s.value)];
            ++distanceFrequencies[DistanceCode(s.distance)];
        }
    }
    // Counted although it is no symbol of the list, since it must have a code to be written at the
    // end.
    ++literalFrequencies[kEndOfBlock];
    uint8_t literalLengths[kLiteralLengthCodes], distanceLengths[kDistanceCodes];
    BuildLengths(literalFrequencies, kLongestCode, literalLengths);
    // BuildLengths gives at least two entries a code, so a block without matches still has a valid
    // distance tree, with codes 0 and 1 of one bit each.
    BuildLengths(distanceFrequencies, kLongestCode, distanceLengths);
    uint16_t literalCodes[kLiteralLengthCodes] = {}, distanceCodes[kDistanceCodes] = {};
    BuildCodes(literalLengths, kLiteralLengthCodes, literalCodes);
    BuildCodes(distanceLengths, kDistanceCodes, distanceCodes);

    // Unused codes at the end are not sent. The floors of 257 and 1 are the smallest counts the
    // header can express, as it stores the counts less those numbers.
    int literals = kLiteralLengthCodes, distances = kDistanceCodes;
    while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
    while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

    // The code lengths of both trees, run-length coded.
    std::vector<uint8_t> all(literalLengths, literalLengths + literals);
    // One sequence for both trees, so a run may cross from the first into the second.
    all.insert(all.end(), distanceLengths, distanceLengths + distances);
    const std::vector<LengthRun> runs = LengthRuns(all);
    std::vector<uint32_t> lengthFrequencies(kCodeLengthCodes);
    for (const LengthRun& r : runs) ++lengthFrequencies[r.code];
    uint8_t lengthLengths[kCodeLengthCodes];
    BuildLengths(lengthFrequencies, kLongestCodeLengthCode, lengthLengths);
    uint16_t lengthCodes[kCodeLengthCodes] = {};
    BuildCodes(lengthLengths, kCodeLengthCodes, lengthCodes);
    // The lengths are sent in the order of kCodeLengthOrder, so trimming must follow that order
    // too, not the code numbers.
    int listed = kCodeLengthCodes;
    while (listed > 4 && lengthLengths[kCodeLengthOrder[listed - 1]] == 0) --listed;

    const auto put = [&bits](uint32_t value, int count) { bits.Put(value, count); };
    put(final ? 1 : 0, 1);
    put(2, 2);  // dynamic Huffman codes
    put(static_cast<uint32_t>(literals - 257), 5);
    put(static_cast<uint32_t>(distances - 1), 5);
    put(static_cast<uint32_t>(listed - 4), 4);
    for (int i = 0; i < listed; ++i) put(lengthLengths[kCodeLengthOrder[i]], 3);
    for (const LengthRun& r : runs) {
        put(lengthCodes[r.code], lengthLengths[r.code]);
        // Codes 16 to 18 stand for repeats and carry the repeat count in extra bits; lower codes
        // are lengths themselves.
        if (r.code >= 16) put(r.extra, kLengthRunExtraBits[r.code - 16]);
    }
    for (const Symbol& s : symbols) {
        if (s.distance == 0) {
            put(literalCodes[s.value], literalLengths[s.value]);
            continue;
        }
        const int length = LengthCode(s.value);
        put(literalCodes[257 + length], literalLengths[257 + length]);
        // The extra bits tell apart lengths that share a code: 13 and 14 share code 266 with base
        // 13, so 14 is sent as that code and a 1 bit.
        put(s.value - kLengthBase[length], kLengthExtra[length]);
        const int distance = DistanceCode(s.distance);
        put(distanceCodes[distance], distanceLengths[distance]);
        put(s.distance - kDistanceBase[distance], kDistanceExtra[distance]);
    }
    put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
}

}  // namespace zerka::image::png::deflate
