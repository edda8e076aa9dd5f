// The date picker as the user meets it: a real modal window on this thread,
// driven from a watcher thread by keys, clicks and window messages.

#include "core/text/utf.h"
#include "date_picker_watcher.h"
#include "platform/win32/win32_date_picker.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_class.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using zerka::e2e::SeenPicker;
using zerka::platform::DatePick;

const std::vector<std::u16string> kThreeDays = {u"2024.03.05", u"2024.03.06", u"2024.03.07"};

std::wstring WideOf(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::u16string WideToUtf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

DatePick Pick(const std::vector<std::u16string>& candidates, int32_t index,
              const std::function<void(const SeenPicker&)>& act, SeenPicker& seen) {
    zerka::win32::Win32Dialogs dialogs;
    return zerka::e2e::WithPicker(act, seen, [&] { return dialogs.PickDate(candidates, index); });
}

void PressEnter(const SeenPicker& seen) { zerka::e2e::PostKey(seen.comboBox.window, VK_RETURN); }
void PressEscape(const SeenPicker& seen) { zerka::e2e::PostKey(seen.comboBox.window, VK_ESCAPE); }

TEST(DatePicker, ShowsTheTextsExactlyAsGivenInTheirOrder) {
    const std::vector<std::u16string> candidates = {u"2024/03/07", u"2024/03/05", u"2024/03/05",
                                                    u"\u91D1\u66DC\u65E5 2024\u5E743\u67088\u65E5", u"  09:00  "};
    SeenPicker seen;
    const DatePick pick = Pick(candidates, 2, PressEnter, seen);
    ASSERT_TRUE(seen.closedByAction);
    std::vector<std::wstring> expected;
    for (const auto& text : candidates) expected.push_back(WideOf(text));
    EXPECT_EQ(seen.entries, expected);
    EXPECT_EQ(seen.selected, 2);
    EXPECT_TRUE(pick.accepted);
    EXPECT_EQ(pick.selectedText, candidates[2]);
}

TEST(DatePicker, PreselectsTheRequestedEntryOrTheLast) {
    struct Row {
        size_t count;
        int32_t index;
        int expected;
    };
    const Row rows[] = {{3, 0, 0},       {3, 1, 1},       {3, 2, 2}, {3, -1, 2}, {3, 3, 2},  {3, 7, 2},
                        {3, INT_MIN, 2}, {3, INT_MAX, 2}, {1, 5, 0}, {0, 0, -1}, {0, -1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE("count " + std::to_string(row.count) + ", index " + std::to_string(row.index));
        const std::vector<std::u16string> candidates(kThreeDays.begin(), kThreeDays.begin() + row.count);
        SeenPicker seen;
        const DatePick pick = Pick(candidates, row.index, PressEnter, seen);
        ASSERT_TRUE(seen.closedByAction);
        EXPECT_EQ(seen.selected, row.expected);
        EXPECT_TRUE(pick.accepted);
        if (row.expected < 0) {
            EXPECT_EQ(pick.selectedText, std::nullopt);
        } else {
            EXPECT_EQ(pick.selectedText, candidates[static_cast<size_t>(row.expected)]);
        }
    }
}

TEST(DatePicker, EndsAsTheUserClosesIt) {
    using zerka::e2e::ClickCentre;
    using zerka::e2e::PostKey;
    struct Row {
        const char* action;
        std::function<void(const SeenPicker&)> act;
        bool accepted;
        std::optional<std::u16string> text;
    };
    const Row rows[] = {
        {"OK clicked", [](const SeenPicker& s) { ClickCentre(s.buttonOk.window); }, true, kThreeDays[1]},
        {"Enter in the list", PressEnter, true, kThreeDays[1]},
        {"Enter typed", [](const SeenPicker&) { zerka::e2e::TypeKey(VK_RETURN); }, true, kThreeDays[1]},
        {"another entry chosen, then Enter",
         [](const SeenPicker& s) {
             PostKey(s.comboBox.window, VK_DOWN);
             PostKey(s.comboBox.window, VK_RETURN);
         },
         true, kThreeDays[2]},
        {"Cancel clicked", [](const SeenPicker& s) { ClickCentre(s.buttonCancel.window); }, false, std::nullopt},
        {"Escape in the list", PressEscape, false, std::nullopt},
        {"Escape typed", [](const SeenPicker&) { zerka::e2e::TypeKey(VK_ESCAPE); }, false, std::nullopt},
        {"Tab to Cancel, then Enter",
         [](const SeenPicker& s) {
             PostKey(s.comboBox.window, VK_TAB);
             PostKey(s.comboBox.window, VK_RETURN);
         },
         false, std::nullopt},
        {"Tab twice to OK, then Enter",
         [](const SeenPicker& s) {
             PostKey(s.comboBox.window, VK_TAB);
             PostKey(s.comboBox.window, VK_TAB);
             PostKey(s.comboBox.window, VK_RETURN);
         },
         true, kThreeDays[1]},
        {"close box clicked",
         [](const SeenPicker& s) {
             const auto closeBox = zerka::e2e::CloseBoxPoint(s.dialog);
             ASSERT_TRUE(closeBox.has_value()) << "no close box";
             zerka::e2e::ClickAt(*closeBox);
         },
         false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        SeenPicker seen;
        const DatePick pick = Pick(kThreeDays, 1, row.act, seen);
        EXPECT_TRUE(seen.closedByAction);
        EXPECT_EQ(pick.accepted, row.accepted);
        EXPECT_EQ(pick.selectedText, row.text);
        EXPECT_FALSE(IsWindow(seen.dialog)) << "the window outlives the choice";
    }
}

TEST(DatePicker, IsLaidOutWithItsTextsAndFontsAtTheDisplayDpi) {
    SeenPicker seen;
    Pick(kThreeDays, 0, PressEscape, seen);
    ASSERT_TRUE(seen.closedByAction);
    const int dpi = zerka::win32::DpiFor(nullptr);
    const auto layout = zerka::win32::DatePickerLayoutAt(dpi);

    EXPECT_EQ(seen.caption, L"Zerka");
    EXPECT_TRUE(seen.style & WS_SYSMENU) << "close box";
    EXPECT_FALSE(seen.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(seen.exStyle & WS_EX_DLGMODALFRAME) << "an icon in the caption";
    EXPECT_FALSE(seen.exStyle & WS_EX_APPWINDOW);
    EXPECT_NE(seen.owner, nullptr) << "an unowned window shows on the task bar";
    EXPECT_EQ(seen.client.right, layout.client.cx);
    EXPECT_EQ(seen.client.bottom, layout.client.cy);

    auto expectBounds = [](const zerka::e2e::ControlSeen& control, RECT expected, const char* name) {
        EXPECT_EQ(control.bounds.left, expected.left) << name;
        EXPECT_EQ(control.bounds.top, expected.top) << name;
        EXPECT_EQ(control.bounds.right, expected.right) << name;
        EXPECT_EQ(control.bounds.bottom, expected.bottom) << name;
    };
    auto inPanel = [&](RECT bounds) {
        OffsetRect(&bounds, layout.panel.left, layout.panel.top);
        return bounds;
    };
    expectBounds(seen.panel, layout.panel, "panel1");
    expectBounds(seen.comboBox, inPanel(layout.comboBox), "comboBox1");
    expectBounds(seen.buttonCancel, inPanel(layout.buttonCancel), "buttonCancel");
    expectBounds(seen.buttonOk, inPanel(layout.buttonOk), "buttonOK");
    EXPECT_EQ(seen.label1.bounds.left, layout.panel.left + layout.label1.x);
    EXPECT_EQ(seen.label1.bounds.top, layout.panel.top + layout.label1.y);
    EXPECT_EQ(seen.label2.bounds.left, layout.panel.left + layout.label2.x);
    EXPECT_EQ(seen.label2.bounds.top, layout.panel.top + layout.label2.y);

    EXPECT_EQ(seen.label1.text, L"Choose the date to be printed on the chart image(s).");
    EXPECT_EQ(seen.label2.text,
              L"\u30C1\u30E3\u30FC\u30C8\u753B\u50CF\u306B\u8868\u793A\u3059\u308B\u65E5\u4ED8"
              L"\u3092\u9078\u629E\u3057\u3066\u304F\u3060\u3055\u3044\u3002");
    EXPECT_EQ(seen.buttonCancel.text, L"Cancel / \u30AD\u30E3\u30F3\u30BB\u30EB");
    EXPECT_EQ(seen.buttonOk.text, L"OK");
    EXPECT_EQ(seen.comboBox.className, L"ComboBox");
    EXPECT_EQ(seen.comboBox.style & 3, CBS_DROPDOWNLIST) << "typing into the list";
    EXPECT_FALSE(seen.comboBox.style & CBS_SORT);

    std::wstring entries;
    for (const auto& entry : seen.entries) entries += entry;
    struct FontRow {
        const zerka::e2e::ControlSeen& control;
        std::wstring text;
        int points;
    };
    const FontRow fonts[] = {{seen.label1, seen.label1.text, 10},
                             {seen.label2, seen.label2.text, 10},
                             {seen.comboBox, entries, 16},
                             {seen.buttonCancel, seen.buttonCancel.text, 10},
                             {seen.buttonOk, seen.buttonOk.text, 10}};
    for (const FontRow& row : fonts) {
        const std::u16string face(zerka::win32::Utf16(row.control.font.lfFaceName));
        SCOPED_TRACE(zerka::text::Utf16ToUtf8(face) + " for " + zerka::text::Utf16ToUtf8(WideToUtf16(row.text)));
        EXPECT_TRUE(zerka::win32::GdiFaceExists(face));
        EXPECT_TRUE(zerka::win32::GdiFaceDraws(face, WideToUtf16(row.text)));
        EXPECT_EQ(row.control.font.lfHeight, -std::lround(row.points * dpi / 72.0));
    }

    WNDCLASSEXW registered{};
    registered.cbSize = sizeof(registered);
    EXPECT_FALSE(GetClassInfoExW(zerka::win32::ThisModule(), seen.className.c_str(), &registered))
        << "the window class outlives the dialog";
}

TEST(DatePicker, DisablesItsOwnerWhileOpen) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"terminal", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SetActiveWindow(owner);
    SeenPicker seen;
    Pick(kThreeDays, 0, PressEscape, seen);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST(DatePicker, GivesUpOnQuitAndLeavesTheQuitForTheCaller) {
    const DWORD thread = GetCurrentThreadId();
    SeenPicker seen;
    const DatePick pick = Pick(
        kThreeDays, 0, [thread](const SeenPicker&) { PostThreadMessageW(thread, WM_QUIT, 7, 0); }, seen);
    EXPECT_TRUE(seen.closedByAction);
    EXPECT_FALSE(pick.accepted);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(DatePicker, ScalesItsLayoutWithTheDpi) {
    const auto base = zerka::win32::DatePickerLayoutAt(96);
    const auto doubled = zerka::win32::DatePickerLayoutAt(192);
    EXPECT_EQ(base.client.cx, 435);
    EXPECT_EQ(base.client.cy, 150);
    EXPECT_EQ(doubled.client.cx, 870);
    EXPECT_EQ(doubled.client.cy, 300);
    const std::pair<RECT, RECT> rects[] = {{base.panel, doubled.panel},
                                           {base.comboBox, doubled.comboBox},
                                           {base.buttonCancel, doubled.buttonCancel},
                                           {base.buttonOk, doubled.buttonOk}};
    for (const auto& [at96, at192] : rects) {
        EXPECT_EQ(at192.left, 2 * at96.left);
        EXPECT_EQ(at192.top, 2 * at96.top);
        EXPECT_EQ(at192.right, 2 * at96.right);
        EXPECT_EQ(at192.bottom, 2 * at96.bottom);
    }
    EXPECT_EQ(doubled.label2.x, 8);
    EXPECT_EQ(doubled.label2.y, 58);
    EXPECT_EQ(base.buttonOk.right - base.buttonOk.left, 106);
    EXPECT_EQ(zerka::win32::ScaleToDpi(7, 144), 11) << "rounded, not cut";
}

}  // namespace
