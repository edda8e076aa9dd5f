#pragma once
// Deflate's Huffman codes: code lengths from symbol counts within a length
// limit, the canonical codes of those lengths, and the run-length coding of
// the lengths a dynamic block's header carries; with the length and distance
// code tables.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerka::image::png::deflate {

constexpr int kLiteralLengthCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kCodeLengthCodes = 19;
// The longest code a literal/length or distance code may have, and the
// longest of the code-length code that lists their lengths.
constexpr int kLongestCode = 15;
constexpr int kLongestCodeLengthCode = 7;
constexpr int kEndOfBlock = 256;
constexpr uint32_t kShortestMatch = 3;
constexpr uint32_t kLongestMatch = 258;
constexpr uint32_t kFarthestDistance = 32768;

// Length codes 257 + i: base length and extra bits.
inline constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kDistanceBase[kDistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t kDistanceExtra[kDistanceCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths' own code lengths.
inline constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

// The index i of the length code 257 + i of a match length of 3 to 258.
int LengthCode(uint32_t length);
// The distance code of a distance of 1 to 32768.
int DistanceCode(uint32_t distance);

// Huffman code lengths of at most `longest` bits for up to
// kLiteralLengthCodes counts; unused
// symbols get 0. Every code gets two used symbols at least, so that it is
// complete, as decoders require of the code lengths' own code.
void BuildLengths(const std::vector<uint32_t>& counts, int longest, uint8_t* lengths);

// Canonical codes for lengths of at most kLongestCode bits, bit-reversed, as
// deflate sends them.
void BuildCodes(const uint8_t* lengths, int n, uint16_t* codes);

// One symbol of the code-length code: a length of 0 to 15, or 16 (repeat the
// previous length 3-6 times), 17 (3-10 zeros), 18 (11-138 zeros) with the
// value of its extra bits.
struct LengthRun {
    uint8_t code;
    uint8_t extra;
};
inline constexpr int kLengthRunExtraBits[3] = {2, 3, 7};

// The code lengths run-length coded, as a dynamic block's header lists them.
std::vector<LengthRun> LengthRuns(const std::vector<uint8_t>& lengths);

}  // namespace zerka::image::png::deflate
