#include "core/image/picture_memory.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zerka::image {
namespace {

// Smaller blocks come from the heap's own free lists; larger ones are the
// canvases of composed runs, made once a run, beside their charts' pictures.
constexpr size_t kSmallestKept = size_t{1} << 20;
constexpr size_t kLargestKept = size_t{16} << 20;
// Four charts' pictures at 1920 x 1080 and some room: what a terminal holds
// beyond that between captures would be missed elsewhere.
constexpr size_t kMostKept = 4;
constexpr size_t kMostKeptBytes = size_t{40} << 20;

class KeptBlocks {
public:
    ~KeptBlocks() {
        for (size_t i = 0; i < count_; ++i) std::free(blocks_[i].memory);
    }

    // A kept block of exactly this size, the one kept last first.
    void* Take(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = count_; i-- > 0;) {
            if (blocks_[i].bytes != bytes) continue;
            void* memory = blocks_[i].memory;
            Remove(i);
            return memory;
        }
        return nullptr;
    }

    // Keeps the block, freeing the oldest ones beyond the bounds.
    void Keep(void* memory, size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_[count_++] = {memory, bytes};
        total_ += bytes;
        while (count_ > kMostKept || total_ > kMostKeptBytes) {
            std::free(blocks_[0].memory);
            Remove(0);
        }
    }

    size_t Total() {
        std::lock_guard<std::mutex> lock(mutex_);
        return total_;
    }

private:
    struct Block {
        void* memory;
        size_t bytes;
    };

    void Remove(size_t i) {
        total_ -= blocks_[i].bytes;
        for (; i + 1 < count_; ++i) blocks_[i] = blocks_[i + 1];
        --count_;
    }

    std::mutex mutex_;
    // One beyond the bound: a block is kept before the oldest goes.
    std::array<Block, kMostKept + 1> blocks_{};
    size_t count_ = 0;
    size_t total_ = 0;
};

// Made when the module loads, not under a guard on first use (see png_strips.cpp).
KeptBlocks kept;

}  // namespace

void* AllocatePictureMemory(size_t bytes) {
    if (bytes >= kSmallestKept && bytes <= kLargestKept) {
        if (void* memory = kept.Take(bytes)) return std::memset(memory, 0, bytes);
    }
    return std::calloc(1, bytes);
}

void FreePictureMemory(void* memory, size_t bytes) {
    if (!memory) return;
    if (bytes < kSmallestKept || bytes > kLargestKept) {
        std::free(memory);
        return;
    }
    kept.Keep(memory, bytes);
}

size_t KeptPictureMemory() { return kept.Total(); }

}  // namespace zerka::image
