#include "notes/pixel_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using zerka::notes::PixelStore;
using zerka::notes::TransparentKeyColour;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kUntouched = 0x12345678;
constexpr int32_t kClient = 1;

zerka::platform::NotePixels Image(std::vector<uint32_t> pixels) {
    return {static_cast<int32_t>(pixels.size()), 1, std::move(pixels)};
}

}  // namespace

TEST(TransparentKey, NamesRedGreenBlueFromTheLowBytes) {
    EXPECT_EQ(TransparentKeyColour(0x00FFFFFF), std::nullopt);  // switch byte zero
    EXPECT_EQ(TransparentKeyColour(0), std::nullopt);
    EXPECT_EQ(TransparentKeyColour(static_cast<int32_t>(0xFFFFFFFFu)), kWhite);
    EXPECT_EQ(TransparentKeyColour(0x010000FF), kRed);                                // 0x00BBGGRR with red 0xFF
    EXPECT_EQ(TransparentKeyColour(0x01332211), std::optional<uint32_t>(0xFF112233));  // red 11, green 22, blue 33
}

TEST(PixelStore, FillsFetchesAndEmpties) {
    PixelStore store;
    std::vector<uint32_t> buffer(4, kUntouched);
    EXPECT_TRUE(store.IsEmpty(kClient));
    EXPECT_FALSE(store.CopyOut(kClient, buffer.data(), 4, false, std::nullopt));

    store.Replace(kClient, Image({1, 2, 3}));
    EXPECT_TRUE(store.CopyOut(kClient, buffer.data(), 4, false, std::nullopt));
    EXPECT_EQ(buffer, (std::vector<uint32_t>{1, 2, 3, kUntouched}));
    EXPECT_TRUE(store.CopyOut(kClient, buffer.data(), 4, true, std::nullopt));  // still there, then emptied
    EXPECT_TRUE(store.IsEmpty(kClient));
    buffer.assign(4, kUntouched);
    EXPECT_FALSE(store.CopyOut(kClient, buffer.data(), 4, false, std::nullopt));
    EXPECT_EQ(buffer, std::vector<uint32_t>(4, kUntouched));

    store.Replace(kClient, Image({7}));
    store.Replace(kClient, Image({8, 9}));
    EXPECT_TRUE(store.CopyOut(kClient, buffer.data(), 4, false, std::nullopt));
    EXPECT_EQ(buffer, (std::vector<uint32_t>{8, 9, kUntouched, kUntouched}));
}

TEST(PixelStore, CopiesOnlyWhatTheBufferHolds) {
    struct Case {
        int32_t capacity;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {2, {1, 2, kUntouched, kUntouched, kUntouched}},
        {3, {1, 2, 3, kUntouched, kUntouched}},
        {5, {1, 2, 3, kUntouched, kUntouched}},
        {0, std::vector<uint32_t>(5, kUntouched)},
        {-4, std::vector<uint32_t>(5, kUntouched)},
    };
    for (const Case& c : cases) {
        PixelStore store;
        store.Replace(kClient, Image({1, 2, 3}));
        std::vector<uint32_t> buffer(5, kUntouched);
        EXPECT_TRUE(store.CopyOut(kClient, buffer.data(), c.capacity, true, std::nullopt)) << c.capacity;
        EXPECT_EQ(buffer, c.expected) << "capacity " << c.capacity;
        EXPECT_TRUE(store.IsEmpty(kClient));
    }
}

TEST(PixelStore, KeyClearsAlphaOfCopiedValuesOnly) {
    PixelStore store;
    store.Replace(kClient, Image({kWhite, kRed, kWhite, 0x00FFFFFF}));
    std::vector<uint32_t> buffer(6, kWhite);  // the caller's own white past the image
    ASSERT_TRUE(store.CopyOut(kClient, buffer.data(), 6, false, kWhite));
    EXPECT_EQ(buffer, (std::vector<uint32_t>{0x00FFFFFF, kRed, 0x00FFFFFF, 0x00FFFFFF, kWhite, kWhite}));

    std::vector<uint32_t> shortBuffer(2, kUntouched);
    ASSERT_TRUE(store.CopyOut(kClient, shortBuffer.data(), 2, false, kRed));
    EXPECT_EQ(shortBuffer, (std::vector<uint32_t>{kWhite, 0x00FF0000}));

    // The store itself keeps its opaque pixels.
    std::vector<uint32_t> again(4, kUntouched);
    ASSERT_TRUE(store.CopyOut(kClient, again.data(), 4, false, std::nullopt));
    EXPECT_EQ(again, (std::vector<uint32_t>{kWhite, kRed, kWhite, 0x00FFFFFF}));
}

TEST(PixelStore, EachClientFetchesItsOwnLastImage) {
    PixelStore store;
    store.Replace(1, Image({11}));
    store.Replace(2, Image({21}));
    store.Replace(1, Image({12}));
    std::vector<uint32_t> buffer(1, kUntouched);
    ASSERT_TRUE(store.CopyOut(2, buffer.data(), 1, false, std::nullopt));
    EXPECT_EQ(buffer[0], 21u) << "client 2 got another client's image";
    ASSERT_TRUE(store.CopyOut(1, buffer.data(), 1, true, std::nullopt));
    EXPECT_EQ(buffer[0], 12u);

    // Emptied, client 1 sees nothing rather than client 2's image.
    EXPECT_TRUE(store.IsEmpty(1));
    buffer.assign(1, kUntouched);
    EXPECT_FALSE(store.CopyOut(1, buffer.data(), 1, false, std::nullopt));
    EXPECT_EQ(buffer[0], kUntouched);
    ASSERT_TRUE(store.CopyOut(2, buffer.data(), 1, false, std::nullopt));
    EXPECT_EQ(buffer[0], 21u);
}

TEST(PixelStore, AClientThatNeverRenderedSeesTheProcesssLastImage) {
    PixelStore store;
    std::vector<uint32_t> buffer(1, kUntouched);
    EXPECT_FALSE(store.CopyOut(3, buffer.data(), 1, false, std::nullopt));
    store.Replace(1, Image({11}));
    store.Replace(2, Image({21}));
    ASSERT_TRUE(store.CopyOut(3, buffer.data(), 1, false, std::nullopt));
    EXPECT_EQ(buffer[0], 21u);
    store.Replace(1, Image({12}));
    ASSERT_TRUE(store.CopyOut(3, buffer.data(), 1, true, std::nullopt));
    EXPECT_EQ(buffer[0], 12u);

    // Emptying through the fallback empties the image itself, for its owner too.
    EXPECT_TRUE(store.IsEmpty(3));
    EXPECT_TRUE(store.IsEmpty(1));
    EXPECT_FALSE(store.CopyOut(1, buffer.data(), 1, false, std::nullopt));
    ASSERT_TRUE(store.CopyOut(2, buffer.data(), 1, false, std::nullopt));
    EXPECT_EQ(buffer[0], 21u);
}
