#include "core/text/utf.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <array>

using zerka::host::HandlerArgs;
using zerka::testing::TestModule;

namespace {

class UtilityCommands : public ::testing::Test {
protected:
    HandlerArgs Args(const char16_t* s1) {
        HandlerArgs args;
        args.clientHandle = client;
        args.s1 = s1;
        return args;
    }

    TestModule t;
    int32_t client = t.Open();
};

}  // namespace

TEST_F(UtilityCommands, SetClipboardTextPlacesTextAndSkipsEmptyText) {
    const auto& entries = t.fake.clipboard.entries;
    EXPECT_EQ(t.Send(u"SetClipboardText", Args(u"hello\r\nworld")), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.back().text, u"hello\r\nworld");
    EXPECT_EQ(t.Send(u"SetClipboardText", Args(u"")), 0);
    EXPECT_EQ(t.Send(u"SetClipboardText", Args(nullptr)), 0);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.back().text, u"hello\r\nworld");
}

TEST_F(UtilityCommands, SetClipboardTextFailsSilentlyWhenClipboardIsHeld) {
    t.fake.clipboard.held = true;
    EXPECT_EQ(t.Send(u"SetClipboardText", Args(u"x")), -1);
    EXPECT_TRUE(t.fake.boxes.shown.empty());
}

TEST_F(UtilityCommands, DeleteFileAnswersByOutcome) {
    t.fake.files.files[u"a"] = {};
    t.fake.files.files[u"locked"] = {};
    t.fake.files.locked.insert(u"locked");
    EXPECT_EQ(t.Send(u"DeleteFile", Args(u"a")), 0);
    EXPECT_EQ(t.Send(u"DeleteFile", Args(u"a")), 0);  // already gone
    EXPECT_EQ(t.Send(u"DeleteFile", Args(u"locked")), -1);
    EXPECT_EQ(t.Send(u"DeleteFile", Args(u"")), -1);
    EXPECT_EQ(t.Send(u"DeleteFile", Args(nullptr)), -1);
    EXPECT_EQ(t.fake.log.Count("Files.Remove"), 3);  // empty paths never reach the file system
}

TEST_F(UtilityCommands, FileExistsWritesAnswerOrFailsWithoutOutput) {
    t.fake.files.files[u"file"] = {};
    t.fake.files.folders.insert(u"folder");
    struct Case {
        const char16_t* path;
        int32_t expected;
    };
    for (const Case& c : {Case{u"file", 1}, Case{u"folder", 0}, Case{u"missing", 0}, Case{u"", 0}}) {
        SCOPED_TRACE(zerka::text::Utf16ToUtf8(c.path));
        int32_t answer = -7;
        HandlerArgs args = Args(c.path);
        args.io1 = &answer;
        EXPECT_EQ(t.Send(u"FileExists", args), 0);
        EXPECT_EQ(answer, c.expected);
    }
    EXPECT_EQ(t.Send(u"FileExists", Args(u"file")), -1);
}

TEST_F(UtilityCommands, Base64DecodesIntoOutputUnderCapacityRule) {
    struct Case {
        const char16_t* encoded;
        int32_t capacity;
        int32_t result;
        std::u16string expected;  // buffer contents; "#" means untouched
    };
    const Case cases[] = {
        {u"6LK344GE", 3, 0, u"\u8CB7\u3044"},      // two units and the terminator fit
        {u"6LK3\r\n44GE", 3, 0, u"\u8CB7\u3044"},  // line break skipped
        {u"6LK344GE", 2, 0, u""},                  // does not fit: empty text
        {u"6LK344GE", 0, 0, u"#"},
        {u"!!!!", 0, 0, u"#"},  // capacity 0: not even decoded
        {u"", 5, 0, u"#"},
        {u"!!!!", 5, -1, u"#"},
        {u"6LK34", 5, -1, u"#"},
        {u"gA==", 5, 0, u"\uFFFD"},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << zerka::text::Utf16ToUtf8(c.encoded) << " capacity " << c.capacity);
        std::array<char16_t, 8> buffer;
        buffer.fill(u'#');
        buffer.back() = 0;
        HandlerArgs args = Args(c.encoded);
        args.i1 = c.capacity;
        args.so1 = buffer.data();
        EXPECT_EQ(t.Send(u"Base64UTF8ToUnicodeString", args), c.result);
        if (c.expected == u"#") {
            EXPECT_EQ(buffer[0], u'#');
        } else {
            EXPECT_EQ(std::u16string(buffer.data()), c.expected);
        }
    }
    EXPECT_TRUE(t.fake.boxes.shown.empty());
}
