// The note indicator run as the terminal runs it: the label it shows, its
// picture against the DLL's own rendering, and its removal.

#include "capture_fixture.h"
#include "note_label.h"

// The program, translated into namespace note_indicator.
#include "ZerkaNote.mq5.cpp"

// A second instance on the same chart: a second copy of the program.
namespace second_note_indicator {
int OnInit();
void OnDeinit(const int reason);
}  // namespace second_note_indicator

namespace {

using mql::test::BitmapLabels;

class MqlNoteIndicator : public mql::test::MqlTerminalTest {
protected:
    mql::Chart& chart() { return terminal().charts[0]; }
};

TEST_F(MqlNoteIndicator, ShowsTheDllsPictureOfTheNoteAtItsPlaceAndRemovesItOnDeinit) {
    using namespace note_indicator;
    NoteText = string(L"Stop at 1.0850\r\n\u65E5\u672C");
    NoteX = 70;
    NoteY = 30;
    mql::test::RunHandler("OnInit", [] { ASSERT_EQ(OnInit(), INIT_SUCCEEDED); });

    const std::vector<std::wstring> labels = BitmapLabels(chart());
    ASSERT_EQ(labels.size(), 1u);
    const mql::ChartObject& label = chart().objects.at(labels[0]);
    EXPECT_EQ(label.integers.at(OBJPROP_XDISTANCE), 70);
    EXPECT_EQ(label.integers.at(OBJPROP_YDISTANCE), 30);
    EXPECT_EQ(label.integers.at(OBJPROP_XSIZE), NoteWidth);
    EXPECT_EQ(label.integers.at(OBJPROP_YSIZE), NoteHeight);
    const std::wstring resource = label.strings.at(OBJPROP_BMPFILE);
    ASSERT_EQ(terminal().resources.count(resource), 1u) << "the label shows " << zerka::e2e::Utf8(resource);
    const mql::Resource& picture = terminal().resources.at(resource);
    ASSERT_EQ(picture.width, static_cast<mql::uint>(NoteWidth));
    ASSERT_EQ(picture.height, static_cast<mql::uint>(NoteHeight));

    mql::test::NoteFields note;
    note.text = NoteText.Text();
    note.font = NoteFont.Text();
    note.fontSize = NoteFontSize;
    note.textColor = NoteTextColor;
    note.backColor = NoteBackColor;
    note.x = 70;
    note.y = 30;
    note.width = NoteWidth;
    note.height = NoteHeight;
    note.window = chart().window;
    const std::vector<mql::uint> expected = mql::test::DllRendering(dll, note);
    ASSERT_EQ(expected.size(), picture.pixels.size());
    EXPECT_TRUE(picture.pixels == expected) << "the label's picture is the DLL's rendering of the note";

    mql::test::RunHandler("OnDeinit", [] { OnDeinit(0); });
    EXPECT_TRUE(BitmapLabels(chart()).empty());
    EXPECT_EQ(terminal().resources.count(resource), 0u);
}

TEST_F(MqlNoteIndicator, TwoInstancesOnOneChartKeepTheirOwnLabels) {
    mql::test::RunHandler("OnInit", [] {
        ASSERT_EQ(note_indicator::OnInit(), note_indicator::INIT_SUCCEEDED);
        ASSERT_EQ(second_note_indicator::OnInit(), note_indicator::INIT_SUCCEEDED);
    });
    ASSERT_EQ(BitmapLabels(chart()).size(), 2u);
    EXPECT_EQ(terminal().resources.size(), 2u);
    mql::test::RunHandler("OnDeinit", [] { second_note_indicator::OnDeinit(0); });
    EXPECT_EQ(BitmapLabels(chart()).size(), 1u) << "the first instance's note stays";
    EXPECT_EQ(terminal().resources.size(), 1u);
    mql::test::RunHandler("OnDeinit", [] { note_indicator::OnDeinit(0); });
}

TEST_F(MqlNoteIndicator, ARefusedNoteFailsTheStartAndIsPrinted) {
    using namespace note_indicator;
    const int width = NoteWidth;
    NoteWidth = 0;
    mql::test::RunHandler("OnInit", [] { EXPECT_EQ(OnInit(), INIT_FAILED); });
    NoteWidth = width;
    EXPECT_TRUE(terminal().Printed(L"refused the note")) << "nothing printed";
    EXPECT_TRUE(BitmapLabels(chart()).empty());
}

}  // namespace
