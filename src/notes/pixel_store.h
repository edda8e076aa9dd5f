#pragma once
// The pixels of the last accepted or rendered note of each client. A client
// that has never rendered one sees the process's last instead, so a caller
// that renders with one client and fetches with another still gets it. Each
// client keeps at most one image; clients are never closed, so that image
// lives until the client renders the next one or fetches it with emptying.
// The lock is held only while pixels move in or out, never while a note
// window is open.

#include "host/handler_args.h"
#include "platform/platform.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zerka::notes {

// Bytes 0-2 of the caller's key are red, green, blue; byte 3 switches it on.
// The opaque 0xAARRGGBB colour the key names, or none when it is off.
std::optional<uint32_t> TransparentKeyColour(int32_t key);

class PixelStore {
public:
    // Drops what the client kept and keeps the image's pixels instead; they
    // become the process's last too.
    void Replace(host::ClientHandle client, platform::NotePixels&& image);

    // Copies the first min(capacity, kept) values of the image the client
    // sees into `buffer`, clearing the alpha byte of each copied value equal
    // to `key`; values past the copied ones are left alone. Empties that
    // image after when asked. False, with nothing touched, when the client
    // sees none.
    bool CopyOut(host::ClientHandle client, uint32_t* buffer, int32_t capacity, bool emptyAfter,
                 std::optional<uint32_t> key);

    bool IsEmpty(host::ClientHandle client) const;

private:
    using Kept = std::optional<std::vector<uint32_t>>;

    mutable std::mutex mutex_;
    // One entry for every client that has rendered, emptied or not.
    std::map<host::ClientHandle, Kept> byClient_;
    std::optional<host::ClientHandle> lastClient_;
};

}  // namespace zerka::notes
