// The note indicator run as the terminal runs it: the label it shows, its
// picture against the DLL's own rendering, and its removal.

#include "capture_fixture.h"
#include "note_label.h"

// The program, translated into namespace note_indicator.
#include "ZerkaNote.mq5.cpp"

// A second instance on the same chart: a second copy of the program; and the
// note Expert Advisor, which may run on the chart beside them.
namespace second_note_indicator {
int OnInit();
void OnDeinit(const int reason);
}  // namespace second_note_indicator
namespace note_editor {
int OnInit();
void OnDeinit(const int reason);
}  // namespace note_editor

namespace {

using mql::test::BitmapLabels;

class MqlNoteIndicator : public mql::test::MqlTerminalTest {
protected:
    mql::Chart& chart() { return programChart(); }

    // The note the indicator's inputs describe, on its chart.
    mql::test::NoteFields NoteOfTheInputs() {
        using namespace note_indicator;
        mql::test::NoteFields note;
        note.text = NoteText.Text();
        note.font = NoteFont.Text();
        note.fontSize = NoteFontSize;
        note.textColor = NoteTextColor;
        note.backColor = NoteBackColor;
        note.x = NoteX;
        note.y = NoteY;
        note.width = NoteWidth;
        note.height = NoteHeight;
        note.window = chart().window;
        return note;
    }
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
    // The DLL's pixels carry straight alpha, which the terminal must apply.
    EXPECT_EQ(picture.format, COLOR_FORMAT_ARGB_NORMALIZE);

    const std::vector<mql::uint> expected = mql::test::DllRendering(dll, NoteOfTheInputs());
    ASSERT_EQ(expected.size(), picture.pixels.size());
    EXPECT_TRUE(picture.pixels == expected) << "the label's picture is the DLL's rendering of the note";

    mql::test::RunHandler("OnDeinit", [] { OnDeinit(0); });
    EXPECT_TRUE(BitmapLabels(chart()).empty());
    EXPECT_EQ(terminal().resources.count(resource), 0u);
}

// Each program's GetMicrosecondCount counts from its own start, so programs
// started apart can read the same count: their labels must not collide.
TEST_F(MqlNoteIndicator, NotesStartedApartOnOneChartKeepTheirOwnLabels) {
    mql::test::RunHandler("OnInit", [] {
        ASSERT_EQ(note_indicator::OnInit(), note_indicator::INIT_SUCCEEDED);
        Sleep(30);
        ASSERT_EQ(second_note_indicator::OnInit(), note_indicator::INIT_SUCCEEDED);
        Sleep(30);
        ASSERT_EQ(note_editor::OnInit(), note_indicator::INIT_SUCCEEDED);
    });
    ASSERT_EQ(BitmapLabels(chart()).size(), 3u);
    EXPECT_EQ(terminal().resources.size(), 3u);
    mql::test::RunHandler("OnDeinit", [] { second_note_indicator::OnDeinit(0); });
    EXPECT_EQ(BitmapLabels(chart()).size(), 2u) << "the other programs' notes stay";
    EXPECT_EQ(terminal().resources.size(), 2u);
    mql::test::RunHandler("OnDeinit", [] {
        note_editor::OnDeinit(0);
        note_indicator::OnDeinit(0);
    });
    EXPECT_TRUE(BitmapLabels(chart()).empty());
}

// TransparentBack: the note's back colour shows the chart (alpha 0), the rest
// is the DLL's rendering as it is.
TEST_F(MqlNoteIndicator, TransparentBackLetsTheChartShowThroughTheBackColour) {
    using namespace note_indicator;
    TransparentBack = true;
    mql::test::RunHandler("OnInit", [] { ASSERT_EQ(OnInit(), INIT_SUCCEEDED); });
    TransparentBack = false;
    const std::vector<std::wstring> labels = BitmapLabels(chart());
    ASSERT_EQ(labels.size(), 1u);
    const mql::Resource& picture = terminal().resources.at(chart().objects.at(labels[0]).strings.at(OBJPROP_BMPFILE));
    EXPECT_EQ(picture.format, COLOR_FORMAT_ARGB_NORMALIZE) << "a format without alpha shows no transparency";

    const std::vector<mql::uint> opaque = mql::test::DllRendering(dll, NoteOfTheInputs());
    ASSERT_EQ(opaque.size(), picture.pixels.size());
    const mql::uint back = static_cast<mql::uint>(ZerkaRgb(NoteBackColor));
    size_t clear = 0, wrong = 0;
    for (size_t i = 0; i < opaque.size(); ++i) {
        if ((opaque[i] & 0xFFFFFF) == back) {
            clear += 1;
            wrong += (picture.pixels[i] >> 24) != 0 ? 1 : 0;
        } else {
            wrong += picture.pixels[i] != opaque[i] ? 1 : 0;
        }
    }
    EXPECT_GT(clear, opaque.size() / 2) << "most of a short note is its back";
    EXPECT_EQ(wrong, 0u) << "pixels neither clear where the back is nor the rendering elsewhere";
    mql::test::RunHandler("OnDeinit", [] { OnDeinit(0); });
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
