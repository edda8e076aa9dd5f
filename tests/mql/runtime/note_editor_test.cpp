// The note Expert Advisor run as the terminal runs it: a click on its label
// opens the editor, driven here by real keys and clicks, and the label
// follows what the user made of the note.

#include "capture_fixture.h"
#include "date_picker_watcher.h"
#include "note_label.h"
#include "shown_note_window.h"

// The program, translated into namespace note_editor.
#include "ZerkaNoteEditor.mq5.cpp"

#include <algorithm>
#include <functional>
#include <thread>

namespace {

using mql::test::BitmapLabels;
using zerka::e2e::ClassName;
using zerka::e2e::ClickCentre;

// The editor's buttons left to right: font, text colour, back colour, fit,
// OK, cancel, delete.
enum Button { kFit = 3, kOk = 4, kDelete = 6 };

std::vector<HWND> ButtonsOf(HWND editor) {
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassName(child).c_str(), L"Button") == 0) buttons.push_back(child);
    }
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return buttons;
}

// Clicks the label as a trader does: the terminal sends the program the
// object click while a watcher thread uses the editor that opens.
void ClickLabelAndEdit(const std::wstring& label, const std::function<void(HWND, const std::vector<HWND>&)>& act) {
    bool seen = false;
    std::thread watcher([&] {
        HWND editor = zerka::e2e::WaitForShownNoteWindow();
        if (!editor) return;
        seen = true;
        Sleep(150);
        const std::vector<HWND> buttons = ButtonsOf(editor);
        if (buttons.size() == 7) act(editor, buttons);
        for (int waited = 0; IsWindow(editor) && IsWindowVisible(editor) && waited < 3000; waited += 10) Sleep(10);
        if (IsWindow(editor) && IsWindowVisible(editor)) PostMessageW(editor, WM_CLOSE, 0, 0);
    });
    const mql::mql_long lparam = 0;
    const double dparam = 0;
    mql::test::RunHandler("OnChartEvent", [&] {
        note_editor::OnChartEvent(mql::CHARTEVENT_OBJECT_CLICK, lparam, dparam, mql::string(label));
    });
    watcher.join();
    EXPECT_TRUE(seen) << "no editor opened";
}

class MqlNoteEditor : public mql::test::MqlTerminalTest {
protected:
    void SetUp() override {
        MqlTerminalTest::SetUp();
        mql::test::RunHandler("OnInit", [] { ASSERT_EQ(note_editor::OnInit(), note_editor::INIT_SUCCEEDED); });
        ASSERT_EQ(BitmapLabels(chart()).size(), 1u);
        label = BitmapLabels(chart())[0];
    }
    mql::Chart& chart() { return programChart(); }
    std::wstring label;
};

TEST_F(MqlNoteEditor, AnEditShowsTheNewNoteAtItsNewSize) {
    using namespace note_editor;
    ClickLabelAndEdit(label, [](HWND, const std::vector<HWND>& buttons) {
        zerka::e2e::TypeKey(VK_END);  // keys without Shift: lower case
        zerka::e2e::TypeKey('X');
        zerka::e2e::TypeKey('Y');
        Sleep(150);
        ClickCentre(buttons[kFit]);
        Sleep(150);
        ClickCentre(buttons[kOk]);
    });
    EXPECT_EQ(editedNote.text.Text(), L"Notexy") << "the keys typed after the first text";
    EXPECT_NE(editedNote.width, NoteWidth) << "Fit made the note as large as its text";

    ASSERT_EQ(BitmapLabels(chart()), std::vector<std::wstring>{label});
    const mql::ChartObject& object = chart().objects.at(label);
    EXPECT_EQ(object.integers.at(OBJPROP_XSIZE), editedNote.width) << "the label follows the note's size";
    EXPECT_EQ(object.integers.at(OBJPROP_YSIZE), editedNote.height);
    const mql::Resource& picture = terminal().resources.at(object.strings.at(OBJPROP_BMPFILE));
    ASSERT_EQ(picture.width, static_cast<mql::uint>(editedNote.width));
    ASSERT_EQ(picture.height, static_cast<mql::uint>(editedNote.height));

    mql::test::NoteFields note;
    note.text = editedNote.text.Text();
    note.font = editedNote.fontName.Text();
    note.fontSize = editedNote.fontSize;
    note.bold = editedNote.bold;
    note.italic = editedNote.italic;
    note.textColor = editedNote.textColor;
    note.backColor = editedNote.backColor;
    note.x = editedNote.x;
    note.y = editedNote.y;
    note.width = editedNote.width;
    note.height = editedNote.height;
    note.window = chart().window;
    EXPECT_TRUE(picture.pixels == mql::test::DllRendering(dll, note)) << "the label shows the DLL's rendering";
    mql::test::RunHandler("OnDeinit", [] { OnDeinit(0); });
    EXPECT_TRUE(BitmapLabels(chart()).empty());
    EXPECT_TRUE(terminal().resources.empty());
}

TEST_F(MqlNoteEditor, DeletingTheNoteRemovesItsLabel) {
    ClickLabelAndEdit(label, [](HWND, const std::vector<HWND>& buttons) { ClickCentre(buttons[kDelete]); });
    EXPECT_TRUE(BitmapLabels(chart()).empty());
    EXPECT_TRUE(terminal().resources.empty());
    mql::test::RunHandler("OnDeinit", [] { note_editor::OnDeinit(0); });
}

TEST_F(MqlNoteEditor, AClickOnAnotherObjectOpensNothing) {
    const mql::mql_long lparam = 0;
    const double dparam = 0;
    mql::test::RunHandler("OnChartEvent", [&] {
        note_editor::OnChartEvent(mql::CHARTEVENT_OBJECT_CLICK, lparam, dparam, mql::string(L"ZerkaNote"));
    });
    EXPECT_EQ(zerka::e2e::FindShownNoteWindow(), nullptr);
    mql::test::RunHandler("OnDeinit", [] { note_editor::OnDeinit(0); });
}

}  // namespace
