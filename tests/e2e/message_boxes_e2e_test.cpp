// The boxes of the capture commands and of the dispatcher, read by a watcher.

#include "message_box_watcher.h"
#include "platform/win32/win32_message_boxes.h"
#include "test_windows.h"

#include <gtest/gtest.h>

namespace zerka::e2e {
namespace {

TEST(MessageBoxes, ShowHasCaptionIconAndOwner) {
    MdiTerminal terminal;
    win32::Win32MessageBoxes boxes;
    MessageBoxWatcher watcher;
    boxes.Show(u"Failed to capture the charts.\r\nsecond line", u"Zerka", platform::MessageIcon::Warning,
               HandleOf(terminal.Frame()));
    HWND destroyed = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(destroyed);
    boxes.Show(u"No owner", u"Zerka", platform::MessageIcon::None, HandleOf(destroyed));
    boxes.ShowPlain(u"Plain");
    const std::vector<SeenMessageBox> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, L"Failed to capture the charts.\r\nsecond line");
    EXPECT_EQ(seen[0].caption, L"Zerka");
    EXPECT_EQ(seen[0].icon, L"warning");
    EXPECT_EQ(seen[0].owner, terminal.Frame());
    EXPECT_EQ(seen[1].caption, L"Zerka");
    EXPECT_EQ(seen[1].icon, L"");
    EXPECT_EQ(seen[1].owner, nullptr);
    EXPECT_EQ(seen[2].caption, L"");
    EXPECT_EQ(seen[2].icon, L"");
    for (const SeenMessageBox& box : seen) EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
}

}  // namespace
}  // namespace zerka::e2e
