#include "core/text/utf.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <string>

using zerka::host::HandlerArgs;
using zerka::testing::TestModule;

namespace {

HandlerArgs ForClient(int32_t handle) {
    HandlerArgs args;
    args.clientHandle = handle;
    return args;
}

}  // namespace

TEST(Dispatch, OpenCommandOpensClientsOnlyWithHandleZero) {
    TestModule t;
    EXPECT_EQ(t.Open(), 0);
    EXPECT_EQ(t.Open(), 1);
    EXPECT_EQ(t.Send(zerka::host::kOpenCommandName.data(), ForClient(1)), -1);
    EXPECT_EQ(t.Send(zerka::host::kOpenCommandName.data(), ForClient(-1)), -1);
    EXPECT_EQ(t.module.Registry().ClientCount(), 2u);
    EXPECT_EQ(t.Open(), 2);
    EXPECT_TRUE(t.fake.boxes.shown.empty());
}

TEST(Dispatch, EveryClientReceivesTheTenCommands) {
    TestModule t;
    const auto client = t.Open();
    const char16_t* names[] = {
        u"InitializeCaptureSettings", u"CaptureCharts",        u"CaptureMetatrader", u"EditMultilineText",
        u"RenderMultilineText",       u"GetLastRenderedImage", u"DeleteFile",        u"FileExists",
        u"Base64UTF8ToUnicodeString", u"SetClipboardText"};
    const auto table = t.module.Registry().GetTable(client);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), std::size(names));
    for (const char16_t* name : names) EXPECT_EQ(table->count(name), 1u) << zerka::text::Utf16ToUtf8(name);
}

TEST(Dispatch, UnknownHandlesAndNamesAnswerMinusOneSilently) {
    TestModule t;
    const auto client = t.Open();
    struct Case {
        const char16_t* command;
        int32_t handle;
    };
    const Case cases[] = {
        {u"deletefile", client},
        {u"DELETEFILE", client},
        {u"DeleteFile ", client},
        {u"NoSuchCommand", client},
        {u"", client},
        {u"kx7qVrm2ZtWpH4nJcY8dLgBfS", 0},  // open command with changed case
        {u"DeleteFile", -1},
        {u"DeleteFile", 1},
        {u"Kx7QvRm2ZtWpH4nJcY8dLgBfS", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Send(c.command, ForClient(c.handle)), -1) << zerka::text::Utf16ToUtf8(c.command);
    }
    EXPECT_TRUE(t.fake.boxes.shown.empty());
    EXPECT_EQ(t.module.Registry().ClientCount(), 1u);
}

TEST(Dispatch, KnownCommandReachesItsHandler) {
    TestModule t;
    const auto client = t.Open();
    t.fake.files.files[u"C:\\a.txt"] = {};
    HandlerArgs args = ForClient(client);
    args.s1 = u"C:\\a.txt";
    EXPECT_EQ(t.Send(u"DeleteFile", args), 0);
    EXPECT_EQ(t.fake.log.Matching({"Files.Remove"}), std::vector<std::string>{"Files.Remove(C:\\a.txt)"});
}

TEST(Dispatch, ErrorIsReportedOnceAndAnswersMinusOne) {
    TestModule t;
    const auto client = t.Open();
    HandlerArgs args = ForClient(client);
    args.s1 = u"<ChartCaptureSetting";  // not well-formed
    EXPECT_EQ(t.Send(u"CaptureCharts", args), -1);
    ASSERT_EQ(t.fake.boxes.shown.size(), 1u);
    EXPECT_EQ(t.fake.boxes.shown[0].text.rfind(u"XmlError: ", 0), 0u) << zerka::text::Utf16ToUtf8(t.fake.boxes.shown[0].text);
}

TEST(Dispatch, NullCommandIsAnError) {
    TestModule t;
    EXPECT_EQ(t.Send(nullptr), -1);
    ASSERT_EQ(t.fake.boxes.shown.size(), 1u);
    EXPECT_EQ(t.fake.boxes.shown[0].text.rfind(u"ArgumentError: ", 0), 0u);
}

TEST(Dispatch, FailingErrorReportStillAnswersMinusOne) {
    struct ThrowingBoxes : zerka::platform::MessageBoxes {
        void ShowPlain(const std::u16string&) override { throw std::runtime_error("no window"); }
        void Show(const std::u16string&, const std::u16string&, zerka::platform::MessageIcon,
                  zerka::platform::WindowHandle) override {
            throw std::runtime_error("no window");
        }
    } boxes;
    zerka::testing::RecordingPlatform fake;
    zerka::platform::Services services = fake.Services();
    zerka::module::Module module({services.windows, services.pump, services.screen, services.cursor, services.clock,
                                  services.files, services.clipboard, services.shell, boxes, services.text,
                                  services.dialogs, services.regional, services.noteEditor, services.workers});
    EXPECT_EQ(module.Dispatch(nullptr, {}), -1);
}
