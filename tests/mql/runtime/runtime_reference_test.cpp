// The MQL runtime itself against the reference: its constants against the
// values the reference pages list, and the built-ins whose strictness the
// include's tests rely on. A runtime that took the other language's value,
// or was kinder than the terminal, would let the include's faults pass.

#include "mql_import_call.h"
#include "mql_test_terminal.h"

#include <cfloat>
#include <functional>
#include <string>

namespace {

using namespace mql;

// A constant as the runtime has it and as the reference page lists it.
struct Constant {
    // The first three fields make a mismatch readable: the name and page are printed only when the
    // two values differ.
    const char* name;
    // A double holds every 32-bit integer exactly, and DBL_MAX too, so integer and floating
    // constants share one table and can be compared without a tolerance.
    double runtime;
    double reference;
    const char* page;
};

#ifdef __MQL4__
// Both tables bear the same name and only one is compiled, so a single test serves both languages.
// They must stay apart because values differ: WHOLE_ARRAY is 0 here and -1 in the other. The
// colour is cast to int so that a value with all 32 bits set compares as -1.
const Constant kConstants[] = {
    {"WHOLE_ARRAY", WHOLE_ARRAY, 0, "https://docs.mql4.com/constants/namedconstants/otherconstants"},
    {"EMPTY_VALUE", EMPTY_VALUE, 2147483647.0, "https://docs.mql4.com/constants/namedconstants/otherconstants"},
    {"CLR_NONE", static_cast<int>(CLR_NONE), -1, "https://docs.mql4.com/constants/namedconstants/otherconstants"},
    {"CHARTS_MAX", CHARTS_MAX, 100, "https://docs.mql4.com/constants/namedconstants/otherconstants"},
    {"INVALID_HANDLE", INVALID_HANDLE, -1, "https://docs.mql4.com/constants/namedconstants/otherconstants"},
    {"PERIOD_M1", PERIOD_M1, 1, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_M15", PERIOD_M15, 15, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_H1", PERIOD_H1, 60, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_H4", PERIOD_H4, 240, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_D1", PERIOD_D1, 1440, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_W1", PERIOD_W1, 10080, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"PERIOD_MN1", PERIOD_MN1, 43200, "https://docs.mql4.com/constants/chartconstants/enum_timeframes"},
    {"TIME_DATE", TIME_DATE, 1, "https://docs.mql4.com/convert/timetostring"},
    {"TIME_MINUTES", TIME_MINUTES, 2, "https://docs.mql4.com/convert/timetostring"},
    {"TIME_SECONDS", TIME_SECONDS, 4, "https://docs.mql4.com/convert/timetostring"},
};
#else
const Constant kConstants[] = {
    {"WHOLE_ARRAY", WHOLE_ARRAY, -1, "https://www.mql5.com/en/book/common/environment/env_constants"},
    {"EMPTY_VALUE", EMPTY_VALUE, DBL_MAX, "https://www.mql5.com/en/book/common/environment/env_constants"},
    {"clrNONE", static_cast<int>(clrNONE), -1, "https://www.mql5.com/en/book/common/environment/env_constants"},
    {"CHARTS_MAX", CHARTS_MAX, 100, "https://www.mql5.com/en/book/common/environment/env_constants"},
    {"INVALID_HANDLE", INVALID_HANDLE, -1, "https://www.mql5.com/en/book/common/environment/env_constants"},
    {"TIME_DATE", TIME_DATE, 1, "https://www.mql5.com/en/docs/convert/timetostring"},
    {"TIME_MINUTES", TIME_MINUTES, 2, "https://www.mql5.com/en/docs/convert/timetostring"},
    {"TIME_SECONDS", TIME_SECONDS, 4, "https://www.mql5.com/en/docs/convert/timetostring"},
};
#endif

TEST(MqlRuntimeReference, ConstantsHaveTheReferencesValues) {
    for (const Constant& constant : kConstants) {
        // EXPECT rather than ASSERT, so one run reports every constant that is off, not just the
        // first.
        EXPECT_EQ(constant.runtime, constant.reference) << constant.name << ", " << constant.page;
    }
}

// https://docs.mql4.com/strings/stringinit: the example's buffer of 200 with
// length 0; length 0 zeroes the buffer's address.
TEST(MqlRuntimeReference, StringInitMakesExactlyTheRoomAskedForOrNone) {
    string text = "abc";
    ASSERT_TRUE(StringInit(text, 200, 0));
    // The room and the length are separate: 200 characters are reserved, but the fill character 0
    // puts a terminator at the very start, so the length is 0.
    EXPECT_EQ(text.Buffer().size(), 200u);
    EXPECT_EQ(StringLen(text), 0);
    ASSERT_TRUE(StringInit(text, 0));
    EXPECT_TRUE(text.Null());
    ASSERT_TRUE(StringInit(text, 3, 'x'));
    EXPECT_EQ(text.Text(), L"xxx");
    string declared;
    EXPECT_TRUE(declared.Null()) << "a declared string has no buffer";
    // Gives the string spare room again, so that the copy below has something to leave behind: an
    // empty text needs one character, its terminator.
    StringInit(text, 200, 0);
    const string copy = text;
    EXPECT_EQ(copy.Buffer().size(), 1u) << "a copy takes the text, not the room";
}

// https://docs.mql4.com/convert/stringtochararray: -1 converts to the end,
// terminator included; any other count is the count of characters.
TEST(MqlRuntimeReference, StringToCharArrayCountsAsGiven) {
    const struct {
        int count;
        // For "abc", -1 writes three characters and the terminator, 4 in all. A count of 9 stops
        // after the 3 characters and adds no terminator, so asking for too much is not the same as
        // asking for everything.
        int written;
    } rows[] = {{-1, 4}, {0, 0}, {2, 2}, {9, 3}};
    for (const auto& row : rows) {
        array<uchar> bytes;
        EXPECT_EQ(StringToCharArray("abc", bytes, 0, row.count, CP_UTF8), row.written) << "count " << row.count;
        // A second array, always converted whole, keeps the way back independent of how many bytes
        // the row wrote above.
        array<uchar> abc;
        StringToCharArray("abc", abc, 0, -1, CP_UTF8);
        // The expected texts are "abc", "", "ab" and "abc": substr cuts the 9 down to what is
        // there, while -1 has to be turned into 3 by hand.
        EXPECT_EQ(CharArrayToString(abc, 0, row.count, CP_UTF8).Text(),
                  std::wstring(L"abc").substr(0, row.count < 0 ? 3 : static_cast<size_t>(row.count)))
            << "count " << row.count;
    }
}

// https://docs.mql4.com/basis/types/casting: a number joined to a string
// becomes its text, as the translated "charts: " + n does.
TEST(MqlRuntimeReference, NumbersJoinedToStringsBecomeTheirText) {
    const int charts = 3;
    EXPECT_EQ((string("charts: ") + charts).Text(), L"charts: 3");
    // The number stands on the left here, which needs an operator of its own; the += below covers
    // bool, which must become a word and not 1.
    EXPECT_EQ((-12LL + string(" pips")).Text(), L"-12 pips");
    string text = "on: ";
    text += true;
    EXPECT_EQ(text.Text(), L"on: true");
}

// Adds nothing to the terminal fixture; it gives the tests below a suite name of their own.
class MqlRuntimeCharts : public mql::test::MqlTerminalTest {};

// https://docs.mql4.com/chart_operations/chartnext: 0 does not mean the
// current chart but "the first chart"; -1 after the last.
TEST_F(MqlRuntimeCharts, ChartNextOfZeroIsTheFirstChartAndTheProgramIsNotOnIt) {
    OpenCharts({mql::test::ChartSetup{}, mql::test::ChartSetup{}, mql::test::ChartSetup{}});
    EXPECT_EQ(ChartNext(0), ChartFirst());
    EXPECT_NE(ChartID(), ChartFirst()) << "the program's chart is not the first";
    // IdOf counts from 0, so 2 is the last of the three charts opened above.
    EXPECT_EQ(ChartNext(Terminal::IdOf(2)), -1);
    EXPECT_EQ(ChartSymbol(0).Text(), ChartSymbol(ChartID()).Text());
}

// https://docs.mql4.com/chart_operations/chartgetinteger: the windows count
// the indicator subwindows.
TEST_F(MqlRuntimeCharts, IndicatorSubwindowsCountAndShareTheHeight) {
    programChart().subwindowHeights = {120, 60};
    RECT area{};
    GetClientRect(programChart().window, &area);
    EXPECT_EQ(ChartGetInteger(0, CHART_WINDOWS_TOTAL), 3);
    // A client area starts at 0, so its bottom is its height. The main window, index 0, keeps what
    // the subwindows leave: 120 + 60 = 180 pixels less.
    EXPECT_EQ(ChartGetInteger(0, CHART_HEIGHT_IN_PIXELS, 0), area.bottom - 180);
    EXPECT_EQ(ChartGetInteger(0, CHART_HEIGHT_IN_PIXELS, 2), 60);
    // With three windows the indexes run from 0 to 2; asking for one beyond gives 0.
    EXPECT_EQ(ChartGetInteger(0, CHART_HEIGHT_IN_PIXELS, 3), 0);
}

// https://docs.mql4.com/common/getmicrosecondcount: from the start of the
// program, each its own.
TEST_F(MqlRuntimeCharts, EachProgramCountsMicrosecondsFromItsOwnStart) {
    // The first call under a name starts that program's count, hence exactly 0.
    EXPECT_EQ(GetMicrosecondCount("first"), 0u);
    Sleep(50);
    EXPECT_EQ(GetMicrosecondCount("second"), 0u) << "a program started later counts from its start";
    // 50 ms are 50,000 microseconds; the lower bound leaves slack for a sleep that ends a little
    // early.
    EXPECT_GE(GetMicrosecondCount("first"), 40000u);
}

// https://docs.mql4.com/common/resourcecreate: a row width of 0 is the
// picture's width.
TEST_F(MqlRuntimeCharts, ResourceRowsOfWidthZeroAreAsWideAsThePicture) {
    array<uint> pixels;
    // Six pixels fill a picture of 3 by 2 exactly, while the 3 by 3 asked for at the end would
    // need nine.
    pixels.Items() = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(ResourceCreate("::picture", pixels, 3, 2, 0, 0, 0, COLOR_FORMAT_ARGB_NORMALIZE));
    EXPECT_EQ(terminal().resources.at(L"::picture").pixels, pixels.Items());
    EXPECT_FALSE(ResourceCreate("::picture", pixels, 3, 3, 0, 0, 0, COLOR_FORMAT_ARGB_NORMALIZE)) << "too few pixels";
}

// A call through ImportCall of a stand-in for the DLL's command export, with
// the Base64 command's declared room: i1 for so1.
struct Call {
    std::function<void(wchar_t*)> callee;
    int declared = 8;
    string reply;
    // Starts as an address that is not null, so that finding nullptr later proves the call passed
    // it on.
    wchar_t* received = reinterpret_cast<wchar_t*>(1);
    // Set just before the callee runs; still false after a failure, it shows that the call was
    // refused beforehand.
    bool called = false;
};

// The order matters: arguments are declared first, Enter comes before the callee and Leave after
// it. An overrun can only be found once the callee has written, so it surfaces in Leave.
void Make(Call& c) {
    ImportCall call("lIOO0Io11o111OIOI0IO0IO1o");
    call.In("command", "Base64UTF8ToUnicodeString");
    call.Value("i1", c.declared);
    wchar_t* so1 = call.Reply("so1", c.reply);
    call.Enter();
    c.called = true;
    c.received = so1;
    c.callee(so1);
    call.Leave();
}

// Returns the error's text, or an empty string when the call went through. The Call is taken by
// reference, so what Make recorded before throwing can still be examined.
std::string FailureOf(Call& c) {
    try {
        Make(c);
    } catch (const mql::CriticalError& error) {
        return error.what();
    }
    return "";
}

TEST(MqlRuntimeImportCall, RepliesAreExactGuardedAndNamedWhenMisused) {
    {
        Call c;
        StringInit(c.reply, 8, 0);
        // Seven characters and the terminator fill the room of 8 to the last place, which must
        // still pass.
        c.callee = [](wchar_t* so1) { wcscpy(so1, L"1234567"); };
        EXPECT_EQ(FailureOf(c), "");
        EXPECT_EQ(c.reply.Text(), L"1234567") << "the program reads what the DLL wrote";
    }
    {
        Call c;
        // One character short of the 8 declared by default.
        StringInit(c.reply, 7, 0);
        c.callee = [](wchar_t*) {};
        const std::string failure = FailureOf(c);
        EXPECT_NE(failure.find("so1"), std::string::npos) << failure;
        EXPECT_NE(failure.find("8"), std::string::npos) << failure;
        EXPECT_FALSE(c.called) << "a call declaring more room than there is is not made";
    }
    {
        Call c;
        // With no room declared, a missing buffer is acceptable; the block after this one leaves
        // the 8 in place and must fail.
        c.declared = 0;
        c.callee = [](wchar_t*) {};
        EXPECT_EQ(FailureOf(c), "");
        EXPECT_EQ(c.received, nullptr) << "a string without a buffer goes as NULL";
    }
    {
        Call c;
        c.callee = [](wchar_t*) {};
        const std::string failure = FailureOf(c);
        EXPECT_NE(failure.find("so1 has no buffer (NULL)"), std::string::npos) << failure;
    }
    // In the last row the fifth character still lies within the buffer of 8 but beyond the 4
    // declared, so it needs a message different from that of the first row, where index 8 leaves
    // the buffer itself.
    const struct {
        int room, declared, written;
        const char* failure;
    } overruns[] = {{8, 8, 9, "past the end of so1"},
                    {8, 8, -1, "before the start of so1"},
                    {8, 4, 5, "past the room of 4 declared for so1"}};
    for (const auto& row : overruns) {
        Call c;
        StringInit(c.reply, row.room, 0);
        c.declared = row.declared;
        const int written = row.written;
        c.callee = [written](wchar_t* so1) {
            if (written < 0) {
                // A negative count stands for one write just ahead of the buffer. This and the
                // ninth character rely on ImportCall handing out a pointer with guard space on
                // both sides.
                so1[-1] = L'x';
            } else {
                for (int i = 0; i < written; ++i) so1[i] = L'x';
            }
        };
        const std::string failure = FailureOf(c);
        EXPECT_NE(failure.find(row.failure), std::string::npos) << failure;
    }
}

}  // namespace
