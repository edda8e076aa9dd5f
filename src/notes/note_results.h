#pragma once
// The packed integers through which an accepted note is reported.

#include <cstdint>

namespace zerka::notes {

inline constexpr int32_t kNoteValidFlag = 0x8000;
// What the note commands return when the user deleted the note or accepted
// it empty.
inline constexpr int32_t kNoteDeleted = 0x8000;

// 0x8000, bit 0 bold, bit 1 italic, bits 2-5 the anchor's low four bits.
int32_t NoteFlags(bool bold, bool italic, int32_t anchor);

// (high << 16) | (low & 0xFFFF) in 32-bit arithmetic: only the low 16 bits
// of each half survive, and a high half of 0x8000 or more makes it negative.
int32_t PackHalves(int32_t high, int32_t low);

}  // namespace zerka::notes
