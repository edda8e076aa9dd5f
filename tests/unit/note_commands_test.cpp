#include "core/text/utf.h"
#include "test_module.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

using zerka::host::HandlerArgs;
using zerka::platform::NoteOutcome;
using zerka::platform::NoteResult;
using zerka::platform::Point;
using zerka::testing::TestModule;

namespace {

constexpr char16_t kUntouchedUnit = u'#';
constexpr int32_t kUntouchedInt = 0x5A5A5A5A;
constexpr double kUntouchedDouble = -12345.5;
constexpr uint32_t kCyan = 0xFF00FFFF;

// The caller's output slots, filled with marks that show what was written.
struct Outputs {
    std::array<char16_t, 80> so1, so2, so3;
    int32_t io1 = kUntouchedInt, io2 = kUntouchedInt, io3 = kUntouchedInt;
    double do1 = kUntouchedDouble, do2 = kUntouchedDouble, do3 = kUntouchedDouble;

    Outputs() {
        so1.fill(kUntouchedUnit);
        so2.fill(kUntouchedUnit);
        so3.fill(kUntouchedUnit);
    }
    bool Untouched() const {
        auto clean = [](const std::array<char16_t, 80>& s) {
            return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == kUntouchedUnit; });
        };
        return clean(so1) && clean(so2) && clean(so3) && io1 == kUntouchedInt && io2 == kUntouchedInt &&
               io3 == kUntouchedInt && do1 == kUntouchedDouble && do2 == kUntouchedDouble && do3 == kUntouchedDouble;
    }
    std::u16string Text(const std::array<char16_t, 80>& s) const { return std::u16string(s.data()); }
};

class NoteCommands : public ::testing::Test {
protected:
    int32_t Send(const char16_t* command, const std::u16string& document, int32_t capacity = 80) {
        HandlerArgs args;
        args.clientHandle = client;
        args.s1 = document.c_str();
        args.i1 = args.i2 = args.i3 = capacity;
        args.so1 = out.so1.data();
        args.so2 = out.so2.data();
        args.so3 = out.so3.data();
        args.io1 = &out.io1;
        args.io2 = &out.io2;
        args.io3 = &out.io3;
        args.do1 = &out.do1;
        args.do2 = &out.do2;
        args.do3 = &out.do3;
        return t.Send(command, args);
    }
    int32_t Render(const std::u16string& attributes) { return Send(u"RenderMultilineText", Note(attributes)); }
    int32_t Edit(const std::u16string& attributes) { return Send(u"EditMultilineText", Note(attributes)); }
    int32_t RenderFor(int32_t from, const std::u16string& attributes) {
        const int32_t own = std::exchange(client, from);
        const int32_t result = Render(attributes);
        client = own;
        return result;
    }
    static std::u16string Note(const std::u16string& attributes) {
        return u"<EditMultilineText ImageDirectory='d' " + attributes + u"/>";
    }

    // -1 with nothing copied when the store is empty or there is no buffer.
    int32_t Fetch(std::vector<uint32_t>& buffer, int32_t emptyAfter = 0, int32_t key = 0) {
        return FetchFor(client, buffer, emptyAfter, key);
    }
    int32_t FetchFor(int32_t from, std::vector<uint32_t>& buffer, int32_t emptyAfter = 0, int32_t key = 0) {
        HandlerArgs args;
        args.clientHandle = from;
        args.io1 = buffer.empty() ? nullptr : reinterpret_cast<int32_t*>(buffer.data());
        args.i1 = static_cast<int32_t>(buffer.size());
        args.i2 = emptyAfter;
        args.i3 = key;
        return t.Send(u"GetLastRenderedImage", args);
    }

    TestModule t;
    int32_t client = t.Open();
    Outputs out;
};

}  // namespace

TEST_F(NoteCommands, RenderReportsTheNoteAtItsDocumentAnchorPoint) {
    t.fake.noteEditor.chartOrigins[0x1234] = {1000, 40};
    ASSERT_EQ(Render(u"X='500' Y='300' Width='300' Height='100' Anchor='4' Window='4660' TextColor='255'"
                     u" FontBold='true' Font='Courier New' FontSize='9.5' UserText='aGk='"),
              0);
    ASSERT_EQ(t.fake.noteEditor.requests.size(), 1u);
    const auto& request = t.fake.noteEditor.requests[0];
    EXPECT_EQ(request.location, (Point{1200, 240}));  // the screen anchor point less the full size
    EXPECT_EQ(t.fake.noteEditor.displayAskedFor.at(0), (Point{1500, 340}));  // before the shift
    EXPECT_EQ(request.width, 300);
    EXPECT_EQ(request.height, 100);
    EXPECT_EQ(request.look.text, u"hi");
    EXPECT_EQ(request.look.font.family, u"Courier New");

    EXPECT_EQ(out.Text(out.so1), u"aGk=");
    EXPECT_EQ(out.Text(out.so2), u"Courier New");
    EXPECT_EQ(out.Text(out.so3).size(), 40u);
    EXPECT_EQ(out.io1, 0x8000 | 1 | (4 << 2));
    EXPECT_EQ(out.io2, 32768300);
    EXPECT_EQ(out.io3, -16776961);  // 0xFF0000FF
    EXPECT_EQ(out.do1, 9.5);
    EXPECT_EQ(out.do2, static_cast<double>((300 << 16) | 100));
    EXPECT_EQ(out.do3, static_cast<double>(static_cast<int32_t>(kCyan)));

    std::vector<uint32_t> pixels(300 * 100 + 1, 0);
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels.front(), kCyan);
    EXPECT_EQ(pixels[300 * 100 - 1], kCyan);
    EXPECT_EQ(pixels.back(), 0u);
}

TEST_F(NoteCommands, TargetScreenIsTheDisplayUnderTheAnchorPoint) {
    t.fake.noteEditor.displays = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    ASSERT_EQ(Render(u"X='1950' Y='10' Width='300' Height='100' Anchor='8'"), 0);
    EXPECT_EQ(t.fake.noteEditor.requests.at(0).targetScreen, (zerka::platform::Rect{1920, 0, 3840, 1080}));
    EXPECT_EQ(t.fake.noteEditor.requests.at(0).location, (Point{1800, -40}));
}

TEST_F(NoteCommands, AGrownTextAreaMovesTheReportedAnchorPoint) {
    t.fake.noteEditor.minimumWidth = 180;
    ASSERT_EQ(Render(u"X='100' Y='100' Width='50' Height='20' Anchor='8'"), 0);
    EXPECT_EQ(t.fake.noteEditor.requests.at(0).location, (Point{75, 90}));
    EXPECT_EQ(out.io2, (165 << 16) | 100);  // 75 + 180 / 2
    EXPECT_EQ(out.do2, static_cast<double>((180 << 16) | 20));
}

TEST_F(NoteCommands, TheLargestNoteIsRendered) {
    ASSERT_EQ(Render(u"X='0' Y='0' Width='65536' Height='1024' Anchor='0'"), 0);
    EXPECT_EQ(out.do2, static_cast<double>(1024));  // the width's low 16 bits are 0
}

TEST_F(NoteCommands, PackedGeometryWrapsAtSixteenBits) {
    ASSERT_EQ(Render(u"X='70000' Y='65541' Width='40000' Height='3' Anchor='0'"), 0);
    EXPECT_EQ(out.io2, static_cast<int32_t>((4464u << 16) | 5u));
    EXPECT_EQ(out.do2, static_cast<double>(static_cast<int32_t>((40000u << 16) | 3u)));
    EXPECT_LT(out.do2, 0);
}

TEST_F(NoteCommands, EditReportsWhatTheUserLeft) {
    t.fake.noteEditor.user = [](NoteResult& result) {
        result.look.text = u"\u65e5\u672c";
        result.look.font = {u"DejaVu Sans", 14.25f, false, true};
        result.look.textColour = 0xFF102030;
        result.look.backColour = 0xFFFFFFFF;
        result.location = {10, 20};
    };
    ASSERT_EQ(Edit(u"X='500' Y='300' Width='300' Height='100' Anchor='0' FontBold='true'"), 0);
    EXPECT_EQ(out.Text(out.so1), u"5pel5pys");
    EXPECT_EQ(out.Text(out.so2), u"DejaVu Sans");
    EXPECT_EQ(out.io1, 0x8000 | 2);
    EXPECT_EQ(out.io2, (10 << 16) | 20);
    EXPECT_EQ(out.io3, 0xFF102030 - 0x100000000ll);
    EXPECT_EQ(out.do1, 14.25);
    EXPECT_EQ(out.do3, -1.0);
}

TEST_F(NoteCommands, DeletedCancelledAndRefusedNotesLeaveOutputsAndStore) {
    ASSERT_EQ(Render(u"X='0' Y='0' Width='2' Height='1' Background='1'"), 0);
    struct Case {
        const char* name;
        NoteOutcome outcome;
        std::u16string attributes;
        int32_t result;
        bool io1Cleared;
    };
    const Case cases[] = {
        {"deleted", NoteOutcome::Deleted, u"X='0' Y='0' Width='5' Height='5'", 32768, false},
        {"cancelled", NoteOutcome::Cancelled, u"X='0' Y='0' Width='5' Height='5'", 0, true},
        {"refused", NoteOutcome::Accepted, u"X='0' Y='-1' Width='5' Height='5'", -1, false},
    };
    for (const Case& c : cases) {
        out = Outputs();
        t.fake.noteEditor.user = [&c](NoteResult& result) { result.outcome = c.outcome; };
        EXPECT_EQ(Edit(c.attributes), c.result) << c.name;
        if (c.io1Cleared) {
            EXPECT_EQ(out.io1, 0) << c.name;
            out.io1 = kUntouchedInt;
        }
        EXPECT_TRUE(out.Untouched()) << c.name;
        std::vector<uint32_t> pixels(3, 7);
        EXPECT_EQ(Fetch(pixels), 0) << c.name;
        EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000001, 7})) << c.name;
    }
    EXPECT_TRUE(t.fake.boxes.shown.empty());
    EXPECT_EQ(t.fake.noteEditor.requests.size(), 3u);  // the refused one never reached the editor
}

TEST_F(NoteCommands, ErrorsGiveMinusOneAfterTheirBoxAndChangeNothing) {
    ASSERT_EQ(Render(u"X='0' Y='0' Width='1' Height='1' Background='1'"), 0);
    struct Case {
        const char* name;
        std::u16string document;
        bool editorFails;
    };
    const Case cases[] = {
        {"not XML", u"<EditMultilineText ImageDirectory='d'", false},
        {"bad Base64", Note(u"X='0' Y='0' Width='5' Height='5' UserText='a'"), false},
        {"no font of size 0", Note(u"X='0' Y='0' Width='5' Height='5' FontSize='0'"), false},
        {"no font of size NaN", Note(u"X='0' Y='0' Width='5' Height='5' FontSize='NaN'"), false},
        {"no window", Note(u"X='0' Y='0' Width='5' Height='5'"), true},
        {"more pixels than the process can hold", Note(u"X='0' Y='0' Width='65536' Height='1025'"), false},
        {"a product past 32 bits", Note(u"X='0' Y='0' Width='2147483647' Height='2147483647'"), false},
    };
    for (const Case& c : cases) {
        for (const char16_t* command : {u"EditMultilineText", u"RenderMultilineText"}) {
            out = Outputs();
            t.fake.boxes.shown.clear();
            t.fake.noteEditor.failToMakeWindow = c.editorFails;
            EXPECT_EQ(Send(command, c.document), -1) << c.name;
            EXPECT_EQ(t.fake.boxes.shown.size(), 1u) << c.name;
            EXPECT_TRUE(out.Untouched()) << c.name;
            std::vector<uint32_t> pixels(2, 7);
            EXPECT_EQ(Fetch(pixels), 0) << c.name;
            EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF000001, 7})) << c.name;
        }
    }
}

TEST_F(NoteCommands, EachTextGoesOutOnlyWhenItFitsWhole) {
    // "aGk=" needs 5 units, the font "Arial" 6, the image name 41.
    struct Case {
        int32_t so1, so2, so3;
        std::u16string text, font;
        size_t nameLength;
    };
    const Case cases[] = {
        {5, 6, 41, u"aGk=", u"Arial", 40},  // exact
        {4, 5, 40, u"", u"", 0},            // one short: the empty text
        {80, 80, 80, u"aGk=", u"Arial", 40},
    };
    for (const Case& c : cases) {
        out = Outputs();
        HandlerArgs args;
        args.clientHandle = client;
        const std::u16string document = Note(u"X='0' Y='0' Width='5' Height='5' UserText='aGk='");
        args.s1 = document.c_str();
        args.i1 = c.so1;
        args.i2 = c.so2;
        args.i3 = c.so3;
        args.so1 = out.so1.data();
        args.so2 = out.so2.data();
        args.so3 = out.so3.data();
        ASSERT_EQ(t.Send(u"RenderMultilineText", args), 0);
        EXPECT_EQ(out.Text(out.so1), c.text) << c.so1;
        EXPECT_EQ(out.Text(out.so2), c.font) << c.so2;
        EXPECT_EQ(out.Text(out.so3).size(), c.nameLength) << c.so3;
        // Nothing is written at or past the capacity.
        const std::pair<const std::array<char16_t, 80>*, int32_t> slots[] = {
            {&out.so1, c.so1}, {&out.so2, c.so2}, {&out.so3, c.so3}};
        for (const auto& [buffer, capacity] : slots) {
            if (capacity < 80) {
                EXPECT_EQ((*buffer)[capacity], kUntouchedUnit) << capacity;
            }
        }
    }
    // Capacity 0 leaves a buffer untouched while the others are written; null slots are skipped.
    out = Outputs();
    HandlerArgs args;
    args.clientHandle = client;
    const std::u16string document = Note(u"X='0' Y='0' Width='5' Height='5'");
    args.s1 = document.c_str();
    args.i1 = args.i2 = 80;
    args.so1 = out.so1.data();
    args.so2 = out.so2.data();
    args.so3 = out.so3.data();
    ASSERT_EQ(t.Send(u"RenderMultilineText", args), 0);
    EXPECT_EQ(out.Text(out.so2), u"Arial");
    EXPECT_EQ(out.so3[0], kUntouchedUnit);
}

TEST_F(NoteCommands, FetchFollowsTheStoresLifecycleAndKey) {
    std::vector<uint32_t> none;
    std::vector<uint32_t> pixels(4, 0);
    EXPECT_EQ(Fetch(pixels), 1);
    ASSERT_EQ(Render(u"X='0' Y='0' Width='3' Height='1' Background='16777215'"), 0);
    EXPECT_EQ(Fetch(none), 1);  // no buffer
    EXPECT_EQ(Fetch(pixels, 0, 0x00FFFFFF), 0);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
    pixels.assign(4, 0xFFFFFFFF);
    EXPECT_EQ(Fetch(pixels, 1, static_cast<int32_t>(0xFFFFFFFF)), 0);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(Fetch(pixels), 1);
}

TEST_F(NoteCommands, FetchDuringARenderingSeesTheKeptPixels) {
    ASSERT_EQ(Render(u"X='0' Y='0' Width='1' Height='1' Background='1'"), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool rendering = false;
    bool fetched = false;
    t.fake.noteEditor.user = [&](NoteResult&) {
        std::unique_lock<std::mutex> lock(mutex);
        rendering = true;
        changed.notify_all();
        changed.wait(lock, [&] { return fetched; });
    };
    std::thread editor([&] { Edit(u"X='0' Y='0' Width='1' Height='1' Background='2'"); });
    std::vector<uint32_t> pixels(1, 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return rendering; });
    }
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000001u);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        fetched = true;
    }
    changed.notify_all();
    editor.join();
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000002u);
}

TEST_F(NoteCommands, EachClientFetchesTheNoteItRenderedOrEditedLast) {
    const int32_t other = t.Open();
    ASSERT_EQ(Render(u"X='0' Y='0' Width='1' Height='1' Background='1'"), 0);
    ASSERT_EQ(RenderFor(other, u"X='0' Y='0' Width='1' Height='1' Background='2'"), 0);
    std::vector<uint32_t> pixels(1, 0);
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000001u) << "the first client got the other client's note";
    EXPECT_EQ(FetchFor(other, pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000002u);

    ASSERT_EQ(Edit(u"X='0' Y='0' Width='1' Height='1' Background='3'"), 0);
    EXPECT_EQ(FetchFor(other, pixels, 1), 0);
    EXPECT_EQ(pixels[0], 0xFF000002u);
    EXPECT_EQ(FetchFor(other, pixels), 1) << "an emptied client must not fall back to another's note";
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000003u);
}

TEST_F(NoteCommands, AClientThatNeverRenderedFetchesTheLastNoteOfAnyClient) {
    const int32_t second = t.Open();
    const int32_t fetcher = t.Open();
    std::vector<uint32_t> pixels(1, 0);
    EXPECT_EQ(FetchFor(fetcher, pixels), 1);
    ASSERT_EQ(Render(u"X='0' Y='0' Width='1' Height='1' Background='1'"), 0);
    EXPECT_EQ(FetchFor(fetcher, pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000001u);
    ASSERT_EQ(RenderFor(second, u"X='0' Y='0' Width='1' Height='1' Background='2'"), 0);
    EXPECT_EQ(FetchFor(fetcher, pixels, 1), 0);
    EXPECT_EQ(pixels[0], 0xFF000002u);

    // Fetched with emptying, that note is gone for its own client too, as with one client.
    EXPECT_EQ(FetchFor(fetcher, pixels), 1);
    EXPECT_EQ(FetchFor(second, pixels), 1);
    EXPECT_EQ(Fetch(pixels), 0);
    EXPECT_EQ(pixels[0], 0xFF000001u);
}
