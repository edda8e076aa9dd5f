#pragma once
// The pixels of the last accepted or rendered note, shared by every client
// of the process. Its lock is held only while pixels move in or out, never
// while a note window is open.

#include "platform/platform.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zerka::notes {

// Bytes 0-2 of the caller's key are red, green, blue; byte 3 switches it on.
// The opaque 0xAARRGGBB colour the key names, or none when it is off.
std::optional<uint32_t> TransparentKeyColour(int32_t key);

class PixelStore {
public:
    // Drops what was kept and keeps the image's pixels instead.
    void Replace(platform::NotePixels&& image);

    // Copies the first min(capacity, kept) values into `buffer`, clearing the
    // alpha byte of each copied value equal to `key`; values past the copied
    // ones are left alone. Empties the store after when asked. False, with
    // nothing touched, when nothing is kept.
    bool CopyOut(uint32_t* buffer, int32_t capacity, bool emptyAfter, std::optional<uint32_t> key);

    bool IsEmpty() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<uint32_t>> pixels_;
};

}  // namespace zerka::notes
