// The include against a DLL of another version (other_version_dll, loaded
// under the DLL's own name): on first use ZerkaClient says which versions met
// and what to reinstall, and no command reaches the DLL; a later minor
// version of the same major one is called as usual.

#include "mql_test_terminal.h"

namespace include_under_test {
#include "ZerkaExtension.mqh.cpp"
}  // namespace include_under_test

// The samples, each compiled on its own with its own copy of the include.
namespace capture_all_charts {
extern int zerkaDllSuits;
void OnStart();
}  // namespace capture_all_charts
namespace note_indicator {
extern int zerkaDllSuits;
int OnInit();
}  // namespace note_indicator
namespace note_editor {
extern int zerkaDllSuits;
int OnInit();
}  // namespace note_editor

#include <functional>
#include <string>

namespace {

#ifdef __MQL5__
const std::wstring kFolder = L"MQL5";
#else
const std::wstring kFolder = L"MQL4";
#endif

class OtherVersionDll {
public:
    OtherVersionDll() : module_(GetModuleHandleW(L"ZerkaExtension.dll")) {}
    void Report(const wchar_t* version) const {
        reinterpret_cast<void (*)(const wchar_t*)>(
            reinterpret_cast<void*>(GetProcAddress(module_, "SetReportedVersion")))(version);
    }
    int CommandsReceived() const {
        return reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module_, "CommandsReceived")))();
    }

private:
    HMODULE module_;
};

class MqlVersionMismatch : public mql::test::MqlTerminalTest {
protected:
    void SetUp() override {
        MqlTerminalTest::SetUp();
        ASSERT_TRUE(GetProcAddress(GetModuleHandleW(L"ZerkaExtension.dll"), "SetReportedVersion"))
            << "this program runs beside the stand-in DLL of another version";
    }
    bool Refused(const std::wstring& version) const {
        return terminal().Printed(L"ZerkaExtension.mqh 2.027 does not suit ZerkaExtension.dll " + version + L":") &&
               terminal().Printed(L"Reinstall " + kFolder + L"\\Libraries\\ZerkaExtension.dll and " + kFolder +
                                  L"\\Include\\ZerkaExtension.mqh from one ZerkaExtension archive");
    }
    const mql::Terminal& terminal() const { return mql::TheTerminal(); }
    OtherVersionDll other;
};

TEST_F(MqlVersionMismatch, TheIncludeCallsOnlyADllOfItsMajorVersionAndNoOlderMinorOne) {
    struct Case {
        const wchar_t* dll;
        bool suits;
        const wchar_t* printed;  // the DLL's version as the refusal names it
    };
    const Case cases[] = {
        {L"2.027", true, nullptr},      {L"2.031", true, nullptr},   {L"2.026", false, L"2.026"},
        {L"1.999", false, L"1.999"},    {L"3.000", false, L"3.000"}, {L"3.027", false, L"3.027"},
        {L"", false, L"of no version"}, {L"2.27", false, L"2.27"},   {L"2.0x7", false, L"2.0x7"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(zerka::e2e::Utf8(std::wstring(L"the DLL reports \"") + row.dll + L"\""));
        other.Report(row.dll);
        include_under_test::zerkaDllSuits = 0;
        include_under_test::zerkaProgramClient = -1;
        mql::TheTerminal().journal.clear();
        mql::test::RunHandler("ZerkaClient", [&] {
            const int client = include_under_test::ZerkaClient();
            if (row.suits) {
                EXPECT_EQ(client, 0) << "the first command opens the client";
                EXPECT_EQ(other.CommandsReceived(), 1);
                EXPECT_TRUE(terminal().journal.empty()) << Journal();
            } else {
                EXPECT_EQ(client, -1);
                EXPECT_EQ(include_under_test::ZerkaClient(), -1) << "refused for as long as the program runs";
                EXPECT_EQ(other.CommandsReceived(), 0) << "no command is sent to a DLL that reads other arguments";
                EXPECT_TRUE(Refused(row.printed)) << Journal();
                EXPECT_EQ(terminal().journal.size(), 1u) << "said once";
            }
        });
    }
}

TEST_F(MqlVersionMismatch, TheSamplesStopBeforeTheirFirstCommand) {
    struct Program {
        const char* name;
        int* suits;
        std::function<bool()> run;  // true when the program stopped
    };
    const Program programs[] = {
        {"ZerkaCaptureAllCharts", &capture_all_charts::zerkaDllSuits,
         [] {
             // A script has no result: one that went on would say that nothing was captured.
             capture_all_charts::OnStart();
             return mql::TheTerminal().journal.size() == 1;
         }},
        {"ZerkaNote", &note_indicator::zerkaDllSuits, [] { return note_indicator::OnInit() == mql::INIT_FAILED; }},
        {"ZerkaNoteEditor", &note_editor::zerkaDllSuits, [] { return note_editor::OnInit() == mql::INIT_FAILED; }},
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        other.Report(L"1.999");
        *program.suits = 0;
        mql::TheTerminal().journal.clear();
        mql::test::RunHandler(program.name, [&] { EXPECT_TRUE(program.run()) << "the program went on"; });
        EXPECT_EQ(other.CommandsReceived(), 0);
        EXPECT_TRUE(Refused(L"1.999")) << Journal();
    }
}

}  // namespace
