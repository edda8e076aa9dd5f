#include "notes/pixel_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zerka::notes {

std::optional<uint32_t> TransparentKeyColour(int32_t key) {
    const uint32_t bits = static_cast<uint32_t>(key);
    if ((bits >> 24) == 0) return std::nullopt;
    const uint32_t red = bits & 0xFF;
    const uint32_t green = (bits >> 8) & 0xFF;
    const uint32_t blue = (bits >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

void PixelStore::Replace(host::ClientHandle client, platform::NotePixels&& image) {
    std::vector<uint32_t> pixels = std::move(image.pixels);
    Kept previous;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Kept& kept = byClient_[client];
        previous = std::move(kept);
        kept = std::move(pixels);
        lastClient_ = client;
    }
    // `previous` is freed here, outside the lock.
}

namespace {

// The image the client sees: its own once it has rendered, else the last of
// any client. Null when that is none or emptied.
template <typename ByClient>
auto* SeenBy(ByClient& byClient, std::optional<host::ClientHandle> lastClient, host::ClientHandle client) {
    auto kept = byClient.find(client);
    if (kept == byClient.end() && lastClient) kept = byClient.find(*lastClient);
    return kept == byClient.end() || !kept->second ? nullptr : &kept->second;
}

}  // namespace

bool PixelStore::CopyOut(host::ClientHandle client, uint32_t* buffer, int32_t capacity, bool emptyAfter,
                         std::optional<uint32_t> key) {
    Kept dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto* kept = SeenBy(byClient_, lastClient_, client);
        if (!kept) return false;
        const std::vector<uint32_t>& pixels = **kept;
        const size_t count = capacity > 0 ? std::min(pixels.size(), static_cast<size_t>(capacity)) : 0;
        if (key) {
            // One pass: the caller's buffer is written once, keyed as it goes.
            const uint32_t keyColour = *key;
            const uint32_t cleared = keyColour & 0x00FFFFFFu;
            const uint32_t* from = pixels.data();
            for (size_t i = 0; i < count; ++i) buffer[i] = from[i] == keyColour ? cleared : from[i];
        } else if (count > 0) {
            std::memcpy(buffer, pixels.data(), count * sizeof(uint32_t));
        }
        if (emptyAfter) dropped = std::exchange(*kept, std::nullopt);
    }
    return true;
}

bool PixelStore::IsEmpty(host::ClientHandle client) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return SeenBy(byClient_, lastClient_, client) == nullptr;
}

}  // namespace zerka::notes
