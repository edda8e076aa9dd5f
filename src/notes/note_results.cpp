#include "notes/note_results.h"

namespace zerka::notes {

int32_t NoteFlags(bool bold, bool italic, int32_t anchor) {
    return kNoteValidFlag | (bold ? 1 : 0) | (italic ? 2 : 0) | ((anchor & 15) << 2);
}

int32_t PackHalves(int32_t high, int32_t low) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

}  // namespace zerka::notes
