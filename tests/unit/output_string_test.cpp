#include "host/output_string.h"
#include "host/version.h"

#include <gtest/gtest.h>

#include <array>

using zerka::host::WriteOutputString;

namespace {

constexpr char16_t kUntouched = u'#';

std::array<char16_t, 16> Fresh() {
    std::array<char16_t, 16> buffer;
    buffer.fill(kUntouched);
    return buffer;
}

}  // namespace

TEST(OutputString, WritesWholeTextOnlyWhenItFits) {
    const std::u16string text = u"0123456789";
    struct Case {
        int32_t capacity;
        std::u16string expected;  // what the buffer holds up to the first untouched unit
        size_t written;           // units written
    };
    const Case cases[] = {
        {11, u"0123456789", 11}, {16, u"0123456789", 11}, {10, u"", 1}, {1, u"", 1}, {0, u"", 0}, {-1, u"", 0},
    };
    for (const Case& c : cases) {
        auto buffer = Fresh();
        WriteOutputString(buffer.data(), c.capacity, text);
        for (size_t i = c.written; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], kUntouched) << "capacity " << c.capacity << " unit " << i;
        }
        if (c.written > 0) {
            EXPECT_EQ(std::u16string(buffer.data()), c.expected);
        }
    }
}

TEST(OutputString, NullBufferIsIgnored) { WriteOutputString(nullptr, 20, u"text"); }

TEST(Version, FollowsCapacityRule) {
    EXPECT_EQ(zerka::host::VersionText(), u"2.027");
    for (int32_t capacity : {7, 0, -1}) {
        auto buffer = Fresh();
        EXPECT_EQ(zerka::host::GetVersion(buffer.data(), capacity), -2);
        EXPECT_EQ(buffer[0], kUntouched);
    }
    auto buffer = Fresh();
    EXPECT_EQ(zerka::host::GetVersion(buffer.data(), 8), 5);
    EXPECT_EQ(std::u16string(buffer.data()), u"2.027");
    EXPECT_EQ(buffer[6], kUntouched);
}
