#include "core/image/picture_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace zerka::image;

namespace {

constexpr size_t kChart = size_t{1920} * 1080 * 4;

bool AllZero(const void* memory, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(memory);
    return std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; });
}

}  // namespace

// A block kept is handed out again only for its own size, and cleared.
TEST(PictureMemory, AKeptBlockComesBackZeroedAndOnlyForItsSize) {
    void* first = AllocatePictureMemory(kChart);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAB, kChart);
    FreePictureMemory(first, kChart);

    void* smaller = AllocatePictureMemory(kChart - 4096);
    EXPECT_NE(smaller, first);
    EXPECT_TRUE(AllZero(smaller, kChart - 4096));
    void* again = AllocatePictureMemory(kChart);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(AllZero(again, kChart));
    FreePictureMemory(smaller, kChart - 4096);
    FreePictureMemory(again, kChart);
}

// However many pictures are freed, what stays kept is bounded; small blocks
// and canvas-sized ones are not kept at all.
TEST(PictureMemory, WhatIsKeptStaysBounded) {
    std::vector<void*> blocks;
    for (int i = 0; i < 12; ++i) blocks.push_back(AllocatePictureMemory(kChart + 4096 * i));
    for (size_t i = 0; i < blocks.size(); ++i) FreePictureMemory(blocks[i], kChart + 4096 * i);
    EXPECT_LE(KeptPictureMemory(), size_t{40} << 20);
    EXPECT_GE(KeptPictureMemory(), 4 * kChart);

    const size_t before = KeptPictureMemory();
    FreePictureMemory(AllocatePictureMemory(64 * 1024), 64 * 1024);
    EXPECT_EQ(KeptPictureMemory(), before);
    const size_t huge = size_t{3840} * 2160 * 4;
    if (void* memory = AllocatePictureMemory(huge)) FreePictureMemory(memory, huge);
    EXPECT_EQ(KeptPictureMemory(), before);
}

// Pictures are made and freed on the capture's thread and the encoder's.
TEST(PictureMemory, ThreadsTakingAndKeepingAtOnceEachGetZeroedMemory) {
    std::vector<std::thread> threads;
    std::vector<int> dirty(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &dirty] {
            for (int round = 0; round < 20; ++round) {
                const size_t bytes = (size_t{2} << 20) + 4096 * (round % 3);
                auto* p = static_cast<uint8_t*>(AllocatePictureMemory(bytes));
                if (!p) return;
                if (p[0] != 0 || p[bytes / 2] != 0 || p[bytes - 1] != 0) ++dirty[t];
                std::memset(p, 0x5A, bytes);
                FreePictureMemory(p, bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(dirty, std::vector<int>(4, 0));
}
