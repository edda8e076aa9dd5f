// The trade journal Expert Advisor run as the terminal runs it, on a
// scripted account: in MQL5 each deal arrives as the trade events the
// terminal sends, in MQL4 the orders simply change between timer events.
// What counts is what a trader finds in the journal folder.

// The program, translated into namespace trade_journal. First: its
// GetTickCount is the runtime's, which windows.h would make ambiguous.
#include "ZerkaTradeJournal.mq5.cpp"

#include "capture_fixture.h"
#include "mql_test_terminal.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using mql::datetime;
using mql::TradeSpec;
using mql::test::ChartSetup;
using zerka::e2e::ChartLook;
using zerka::e2e::ChartSpec;

constexpr SIZE kMdiClient = {320, 200};

// A time of 2024.03.05, the day the stand-in's charts show.
datetime At(int hours, int minutes, int seconds = 0) { return 1709596800 + hours * 3600 + minutes * 60 + seconds; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// One capture as the journal folder holds it.
struct Capture {
    std::vector<std::wstring> pictures;
    std::vector<std::string> report;  // its lines

    // The lines of the trades section.
    std::vector<std::string> Trades() const {
        std::vector<std::string> trades;
        bool inSection = false;
        for (const std::string& line : report) {
            if (inSection && line.empty()) break;
            if (inSection) trades.push_back(line);
            inSection = inSection || line == "#### TRADES";
        }
        return trades;
    }
};

// Where the reference leaves two readings open, the journal must work under
// both: MQL5's deal may be selectable at its DEAL_ADD or only afterwards,
// and the events may come in another order; MQL4's history pool may list
// the newest order first.
enum class Reading { Usual, Other };

class MqlTradeJournal : public mql::test::MqlTerminalTest {
protected:
    void SetUp() override {
        MqlTerminalTest::SetUp();
        OpenCharts({ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x20, 0, 0), L"EURUSD", L"H1"}, 60}}, kMdiClient);
        mql::TheAccount() = mql::Account{};
        LoadAnew();
        folder = zerka::e2e::MakeProcessFolder(L"zerka-mql-journal");
        using namespace trade_journal;
        Charts = JOURNAL_SYMBOL_CHARTS;
        Trades = JOURNAL_SYMBOL_TRADES;
        MagicNumber = 0;
        Folder = mql::string(folder + L"Journal\\{Symbol}");
        FileNameBase = "{Symbol}-";
        SaveMode = ZERKA_ONE_FILE_PER_CHART;
        WaitAfterMaximize = 0;
    }
    void TearDown() override {
        if (started) mql::test::RunHandler("OnDeinit", [] { trade_journal::OnDeinit(0); });
        zerka::e2e::RemoveTree(folder);
        MqlTerminalTest::TearDown();
    }

    // The program loaded again: its global variables as its source starts them.
    static void LoadAnew() {
        using namespace trade_journal;
        ArrayResize(captures, 0);
#ifdef __MQL5__
        ArrayResize(dealsNamed, 0);
        ArrayResize(dealsNamedAt, 0);
        ArrayResize(dealsRead, 0);
        dealsStarted = false;
        dealsFrom = 0;
        dealsTotalSeen = 0;
#else
        ArrayResize(openTickets, 0);
        ArrayResize(historyTickets, 0);
        historyTotalSeen = 0;
        journalStart = 0;
#endif
    }

    void Start(Reading reading = Reading::Usual) {
#ifdef __MQL5__
        mql::TheAccount().dealInHistoryAtItsEvent = reading == Reading::Usual;
        eventsReversed = reading == Reading::Other;
#else
        mql::TheAccount().historyNewestFirst = reading == Reading::Other;
#endif
        int result = -1;
        mql::test::RunHandler("OnInit", [&] { result = trade_journal::OnInit(); });
        ASSERT_EQ(result, trade_journal::INIT_SUCCEEDED);
        started = true;
    }

    // The trader's actions, as each terminal reports them to the program.
    int Open(const TradeSpec& trade) {
#ifdef __MQL5__
        Deliver(mql::TheAccount().Execute(trade));
        const int id = ++lastId;
#else
        const int id = mql::TheAccount().Open(trade);
#endif
        opened[id] = trade;
        return id;
    }
    void Close(int id, double lots, double price, datetime time) {
#ifdef __MQL5__
        TradeSpec deal = opened.at(id);
        deal.buy = !deal.buy;
        deal.volume = lots;
        deal.price = price;
        deal.time = time;
        deal.magic = closingMagic;
        Deliver(mql::TheAccount().Execute(deal));
#else
        mql::TheAccount().Close(CurrentTicketOf(id), lots, price, time);
#endif
    }
    // Turns the position around in one deal where the terminal can.
    void Reverse(int id, double lots, double price, datetime time) {
#ifdef __MQL5__
        Close(id, 2 * lots, price, time);
#else
        Close(id, lots, price, time);
        TradeSpec reversed = opened.at(id);
        reversed.buy = !reversed.buy;
        reversed.price = price;
        reversed.time = time;
        Open(reversed);
#endif
    }

    // Time passes; the program's timer runs at its period.
    void Wait(int milliseconds) {
        mql::Account& account = mql::TheAccount();
        ASSERT_GT(account.timerPeriodMs, 0) << "no timer is set";
        for (int waited = 0; waited < milliseconds; ++waited) {
            ++account.tickCount;
            if (++sinceTimer < account.timerPeriodMs) continue;
            sinceTimer = 0;
            mql::test::RunHandler("OnTimer", [] { trade_journal::OnTimer(); });
        }
    }

    std::wstring JournalFolder(const std::wstring& symbol = L"EURUSD") const {
        return folder + L"Journal\\" + symbol + L"\\";
    }

    // The captures made since the last call, oldest first.
    std::vector<Capture> NewCaptures(const std::wstring& symbol = L"EURUSD") {
        const std::wstring where = JournalFolder(symbol);
        std::vector<Capture> captures;
        for (const std::wstring& report : zerka::e2e::FilesEndingIn(where, L".txt")) {
            if (!seen.insert(where + report).second) continue;
            Capture capture;
            const std::vector<uint8_t> bytes = zerka::e2e::ReadBytes(where + report);
            capture.report = Lines(std::string(bytes.begin(), bytes.end()));
            // Each picture is named after its own chart's symbol, then the
            // run's time stamp and its place in the run.
            const std::wstring stem = report.substr(0, report.size() - 4);
            const std::wstring stamp = stem.substr(stem.find(L'-')) + L"-";
            std::map<int, std::wstring> byPlace;
            for (const std::wstring& picture : zerka::e2e::FilesEndingIn(where, L".png")) {
                const size_t at = picture.find(stamp);
                if (at != std::wstring::npos && seen.insert(where + picture).second) {
                    byPlace[std::stoi(picture.substr(at + stamp.size()))] = picture;
                }
            }
            for (const auto& [place, picture] : byPlace) capture.pictures.push_back(picture);
            captures.push_back(capture);
        }
        return captures;
    }

    std::wstring folder;
    bool started = false;
    mql::mql_long closingMagic = 0;  // the magic number of a deal that closes (MQL5): 0 when closed by hand
    bool eventsDropped = false;      // the terminal's queue of trade events overflowed (MQL5)

#ifdef __MQL5__
    // The trade events as the terminal hands them to the program.
    void Deliver(const std::vector<mql::MqlTradeTransaction>& events) {
        const mql::MqlTradeRequest request;
        const mql::MqlTradeResult result;
        std::vector<mql::MqlTradeTransaction> ordered = events;
        if (eventsReversed) ordered.assign(events.rbegin(), events.rend());
        if (eventsDropped) ordered.clear();
        for (const mql::MqlTradeTransaction& event : ordered) {
            mql::test::RunHandler("OnTradeTransaction",
                                  [&] { trade_journal::OnTradeTransaction(event, request, result); });
        }
        mql::TheAccount().Settle();
    }

private:
    bool eventsReversed = false;
    int lastId = 0;
#else
private:
    // A part closed leaves the rest open under a new ticket.
    int CurrentTicketOf(int id) {
        int ticket = id;
        for (const mql::AccountOrder& order : mql::TheAccount().orders) {
            if (order.comment == L"from #" + std::to_wstring(ticket)) ticket = order.ticket;
        }
        return ticket;
    }
#endif
    std::map<int, TradeSpec> opened;
    std::set<std::wstring> seen;
    int sinceTimer = 0;
};

TradeSpec Buy(double lots, double price, datetime time, mql::mql_long magic = 0) {
    return TradeSpec{L"EURUSD", true, lots, price, time, magic};
}

class MqlTradeJournalReadings : public MqlTradeJournal, public ::testing::WithParamInterface<Reading> {};

TEST_P(MqlTradeJournalReadings, EveryEntryAndExitGetsACaptureWithTheTrade) {
    Start(GetParam());
    const int trade = Open(Buy(1.0, 1.09120, At(9, 15)));
    Wait(1500);
    std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u) << "the entry";
    EXPECT_EQ(captures[0].pictures.size(), 1u);
    EXPECT_EQ(captures[0].report.at(0), "2024.03.05-09:15:00") << "the deal's time heads the report";
    ASSERT_EQ(captures[0].Trades().size(), 1u);
    EXPECT_EQ(captures[0].Trades()[0].rfind("EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t", 0), 0u)
        << captures[0].Trades()[0];

    Close(trade, 0.4, 1.09250, At(10, 30));
    Wait(1500);
    captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u) << "the part closed";
    EXPECT_EQ(captures[0].report.at(0), "2024.03.05-10:30:00");
    EXPECT_EQ(
        captures[0].Trades(),
        std::vector<std::string>{"EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-10:30:00\t1.09250\t13.0 pips"});

    Close(trade, 0.6, 1.09375, At(11, 40, 30));
    Wait(1500);
    captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u) << "the rest closed";
    EXPECT_EQ(
        captures[0].Trades(),
        std::vector<std::string>{"EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-11:40:30\t1.09375\t25.5 pips"});
    EXPECT_NE(std::find(captures[0].report.begin(), captures[0].report.end(), "==== EURUSD : H1"),
              captures[0].report.end());

    Wait(5000);
    EXPECT_TRUE(NewCaptures().empty()) << "each deal is captured once";
    EXPECT_TRUE(terminal().journal.empty()) << zerka::e2e::Utf8(terminal().journal.front());
}

TEST_P(MqlTradeJournalReadings, AReversalClosesTheTradeAndOpensTheOtherWay) {
    Start(GetParam());
    const int trade = Open(Buy(1.0, 1.09120, At(9, 15)));
    Wait(1500);
    ASSERT_EQ(NewCaptures().size(), 1u);
    Reverse(trade, 1.0, 1.09040, At(10, 5));
    Wait(1500);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u) << "one capture for the deal that turns the position";
    const std::vector<std::string> trades = captures[0].Trades();
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0], "EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-10:05:00\t1.09040\t-8.0 pips");
    EXPECT_EQ(trades[1].rfind("EURUSD\tSell\t2024.03.05-10:05:00\t1.09040\t", 0), 0u) << trades[1];
}

INSTANTIATE_TEST_SUITE_P(BothReadings, MqlTradeJournalReadings, ::testing::Values(Reading::Usual, Reading::Other),
                         [](const ::testing::TestParamInfo<Reading>& info) {
                             return info.param == Reading::Usual ? "Usual" : "Other";
                         });

TEST_F(MqlTradeJournal, FiveDealsWithinASecondGoIntoOneCapture) {
    Start();
    const int first = Open(Buy(1.0, 1.09120, At(9, 15)));
    Wait(200);
    const int second = Open(Buy(0.5, 1.09120, At(9, 15)));
    Wait(200);
    Close(second, 0.5, 1.09200, At(9, 15, 1));
    Wait(200);
    Close(first, 0.5, 1.09200, At(9, 15, 1));
    Wait(200);
    Close(first, 0.5, 1.09200, At(9, 15, 1));
    Wait(3000);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].pictures.size(), 1u);
    const std::vector<std::string> trades = captures[0].Trades();
    ASSERT_EQ(trades.size(), 5u) << captures[0].report.size();
    int exits = 0;
    for (const std::string& line : trades) exits += line.find("\t8.0 pips") != std::string::npos;
    EXPECT_EQ(exits, 3);
    EXPECT_EQ(captures[0].report.at(0), "2024.03.05-09:15:01") << "the newest deal's time";
}

// MQL4 sees no event: an order opened and closed between two looks is found
// in the history alone, and is still journaled whole.
TEST_F(MqlTradeJournal, ATradeOpenedAndClosedBetweenTwoTimerEventsIsJournaled) {
    Start();
    const int trade = Open(Buy(1.0, 1.09120, At(9, 15)));
    Close(trade, 1.0, 1.09375, At(9, 15, 40));
    Wait(1500);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u);
    const std::string whole = "EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-09:15:40\t1.09375\t25.5 pips";
    const std::vector<std::string> trades = captures[0].Trades();
#ifdef __MQL5__
    // Both deals came as events: the entry has its own line.
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_NE(std::find(trades.begin(), trades.end(), whole), trades.end()) << trades[0] << "\n" << trades[1];
#else
    EXPECT_EQ(trades, std::vector<std::string>{whole});
#endif
}

#ifdef __MQL5__
// The terminal keeps 1,024 trade events for a program and drops the oldest
// beyond: deals whose events were lost during a long capture are found in
// the history, once each.
TEST_F(MqlTradeJournal, DealsWhoseEventsWereDroppedAreFoundInTheHistory) {
    Start();
    const int trade = Open(Buy(1.0, 1.09120, At(9, 15)));
    Wait(1500);
    ASSERT_EQ(NewCaptures().size(), 1u);
    eventsDropped = true;
    Close(trade, 0.4, 1.09250, At(10, 30));
    eventsDropped = false;
    Close(trade, 0.6, 1.09375, At(10, 30));
    Wait(3000);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u);
    // Trades of one entry time come in no given order.
    std::vector<std::string> trades = captures[0].Trades();
    std::sort(trades.begin(), trades.end());
    EXPECT_EQ(trades, (std::vector<std::string>{
                          "EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-10:30:00\t1.09250\t13.0 pips",
                          "EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-10:30:00\t1.09375\t25.5 pips"}));
}

// A hedging account closes a position by an opposite one: a deal of
// DEAL_ENTRY_OUT_BY for each, both trades in one capture.
TEST_F(MqlTradeJournal, APositionClosedByAnOppositeOneEndsBothTrades) {
    mql::Account& account = mql::TheAccount();
    account.hedging = true;
    Start();
    Deliver(account.Execute(Buy(1.0, 1.09120, At(9, 15))));
    Deliver(account.Execute({L"EURUSD", false, 1.0, 1.09300, At(9, 40), 0}));
    Wait(1500);
    ASSERT_EQ(NewCaptures().size(), 1u) << "both entries";
    ASSERT_EQ(account.positions.size(), 2u);
    Deliver(account.CloseBy(account.positions[0].ticket, account.positions[1].ticket, 1.09250, At(10, 0)));
    Wait(1500);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].Trades(),
              (std::vector<std::string>{
                  "EURUSD\tBuy\t2024.03.05-09:15:00\t1.09120\t2024.03.05-10:00:00\t1.09250\t13.0 pips",
                  "EURUSD\tSell\t2024.03.05-09:40:00\t1.09300\t2024.03.05-10:00:00\t1.09250\t5.0 pips"}));
    EXPECT_TRUE(account.positions.empty());
}
#endif

struct Exclusion {
    const char* name;
    trade_journal::ZerkaJournalTrades trades;
    mql::mql_long magicNumber;
    TradeSpec trade;
    mql::mql_long closingMagic;
    size_t captures;  // entry and exit, or none
};

class MqlTradeJournalExclusions : public MqlTradeJournal, public ::testing::WithParamInterface<Exclusion> {};

TEST_P(MqlTradeJournalExclusions, OnlyTheChosenTradesAreCaptured) {
    const Exclusion& row = GetParam();
    trade_journal::Trades = row.trades;
    trade_journal::MagicNumber = row.magicNumber;
    closingMagic = row.closingMagic;
    Start();
    const int trade = Open(row.trade);
    Wait(1500);
    Close(trade, row.trade.volume, row.trade.price + 0.001, row.trade.time + 600);
    Wait(1500);
    size_t made = NewCaptures(row.trade.symbol).size();
    for (const wchar_t* other : {L"EURUSD", L"USDJPY"}) {
        if (other != row.trade.symbol) made += NewCaptures(other).size();
    }
    EXPECT_EQ(made, row.captures);
    EXPECT_TRUE(terminal().journal.empty()) << zerka::e2e::Utf8(terminal().journal.front());
}

const Exclusion kExclusions[] = {
    {"AnotherSymbolsTrade", trade_journal::JOURNAL_SYMBOL_TRADES, 0, {L"USDJPY", true, 1, 151.20, At(9, 15), 0}, 0, 0},
    {"AnotherSymbolsTradeWhenAllAreWanted",
     trade_journal::JOURNAL_ALL_TRADES,
     0,
     {L"USDJPY", true, 1, 151.20, At(9, 15), 0},
     0,
     2},
    {"AnotherMagicNumber", trade_journal::JOURNAL_MAGIC_TRADES, 7, Buy(1, 1.09120, At(9, 15), 8), 8, 0},
    {"NoMagicNumberWhenOneIsWanted", trade_journal::JOURNAL_MAGIC_TRADES, 7, Buy(1, 1.09120, At(9, 15), 0), 0, 0},
    // The position is the magic number's, though the hand that closed it has none.
    {"TheMagicNumbersTradeClosedByHand", trade_journal::JOURNAL_MAGIC_TRADES, 7, Buy(1, 1.09120, At(9, 15), 7), 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, MqlTradeJournalExclusions, ::testing::ValuesIn(kExclusions),
                         [](const ::testing::TestParamInfo<Exclusion>& info) { return info.param.name; });

struct ChartChoice {
    const char* name;
    trade_journal::ZerkaJournalCharts charts;
    const wchar_t* symbol;
    std::vector<std::wstring> pictured;  // the symbols of the pictures, in order
};

class MqlTradeJournalCharts : public MqlTradeJournal, public ::testing::WithParamInterface<ChartChoice> {};

TEST_P(MqlTradeJournalCharts, TheChosenChartsAreCapturedTheTradesSymbolFirst) {
    const ChartChoice& row = GetParam();
    // The Expert Advisor runs on the second chart, EURUSD H1.
    OpenCharts({ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x40, 0, 0), L"USDJPY", L"M15"}, 15},
                ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x20, 0, 0), L"EURUSD", L"H1"}, 60},
                ChartSetup{ChartSpec{ChartLook::Pattern, RGB(0x60, 0, 0), L"EURUSD", L"M15"}, 15}},
               kMdiClient);
    trade_journal::Charts = row.charts;
    trade_journal::Trades = trade_journal::JOURNAL_ALL_TRADES;
    Start();
    Open(TradeSpec{row.symbol, true, 1, 1.5, At(9, 15), 0});
    Wait(1500);
    const std::vector<Capture> captures = NewCaptures(row.symbol);
    ASSERT_EQ(captures.size(), 1u);
    std::vector<std::wstring> pictured;
    for (const std::wstring& picture : captures[0].pictures) pictured.push_back(picture.substr(0, 6));
    EXPECT_EQ(pictured, row.pictured);
    EXPECT_EQ(terminal().screenShots.size(), row.pictured.size()) << "rendered by the terminal, by default";
    EXPECT_TRUE(zerka::e2e::EntriesIn(terminal().FilesFolder()).empty()) << "the renderings are deleted";
    ASSERT_EQ(captures[0].Trades().size(), 1u);
    EXPECT_EQ(captures[0].Trades()[0].rfind(zerka::e2e::Utf8(row.symbol) + "\tBuy", 0), 0u)
        << "the report names the trade's symbol";
}

const ChartChoice kChartChoices[] = {
    {"ThisChart", trade_journal::JOURNAL_THIS_CHART, L"EURUSD", {L"EURUSD"}},
    {"TheSymbolsCharts", trade_journal::JOURNAL_SYMBOL_CHARTS, L"EURUSD", {L"EURUSD", L"EURUSD"}},
    {"AnotherSymbolsChart", trade_journal::JOURNAL_SYMBOL_CHARTS, L"USDJPY", {L"USDJPY"}},
    {"EveryChart", trade_journal::JOURNAL_ALL_CHARTS, L"EURUSD", {L"EURUSD", L"EURUSD", L"USDJPY"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MqlTradeJournalCharts, ::testing::ValuesIn(kChartChoices),
                         [](const ::testing::TestParamInfo<ChartChoice>& info) { return info.param.name; });

// The DLL shows why a save failed; the journal says which capture failed,
// tries it once more a second later, and then gives it up.
TEST_F(MqlTradeJournal, AFailedCaptureIsPrintedAndTriedOnceMore) {
    for (const bool mended : {false, true}) {
        SCOPED_TRACE(mended ? "mended before the retry" : "still failing");
        const std::wstring blocker = folder + (mended ? L"mended" : L"blocked");
        ASSERT_TRUE(zerka::e2e::WriteBytes(blocker, "a file where the folder should be"));
        trade_journal::Folder = mql::string(blocker + L"\\{Symbol}");
        terminal().journal.clear();
        Start();
        boxes = std::make_unique<zerka::e2e::MessageBoxWatcher>();
        Open(Buy(1.0, 1.09120, At(9, 15)));
        Wait(1500);
        ASSERT_EQ(terminal().journal.size(), 1u);
        EXPECT_TRUE(terminal().Printed(L"the capture of 1 trade(s) of EURUSD failed: "))
            << zerka::e2e::Utf8(terminal().journal[0]);
        EXPECT_TRUE(terminal().Printed(L"tried once more"));
        if (mended) DeleteFileW(blocker.c_str());
        Wait(5000);
        Sleep(500);
        const std::vector<zerka::e2e::SeenMessageBox> shown = boxes->Seen();
        EXPECT_EQ(shown.size(), mended ? 1u : 2u) << zerka::e2e::Texts(shown);
        EXPECT_EQ(terminal().Printed(L"given up"), !mended);
        EXPECT_EQ(zerka::e2e::FilesEndingIn(blocker + L"\\EURUSD\\", L".txt").size(), mended ? 1u : 0u);
        boxes = std::make_unique<zerka::e2e::MessageBoxWatcher>();
        mql::test::RunHandler("OnDeinit", [] { trade_journal::OnDeinit(0); });
        started = false;
        mql::TheAccount() = mql::Account{};
        LoadAnew();
    }
}

// A change of timeframe starts the Expert Advisor again with its global
// variables kept: the capture waiting is still taken. Removed, it says what
// is lost.
TEST_F(MqlTradeJournal, AWaitingCaptureOutlivesAChangeOfTimeframeAndIsReportedWhenRemoved) {
    Start();
    Open(Buy(1.0, 1.09120, At(9, 15)));
    Wait(300);
    mql::test::RunHandler("OnDeinit", [] { trade_journal::OnDeinit(mql::REASON_CHARTCHANGE); });
    terminal().charts[0].periodMinutes = 15;
    Start();
    Wait(1500);
    const std::vector<Capture> captures = NewCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_NE(std::find(captures[0].report.begin(), captures[0].report.end(), "==== EURUSD : M15"),
              captures[0].report.end());
    EXPECT_TRUE(terminal().journal.empty()) << zerka::e2e::Utf8(terminal().journal.front());

    Open(Buy(1.0, 1.09200, At(9, 30)));
    Wait(300);
    mql::test::RunHandler("OnDeinit", [] { trade_journal::OnDeinit(mql::REASON_REMOVE); });
    started = false;
    EXPECT_TRUE(terminal().Printed(L"ZerkaTradeJournal: 1 capture(s) not taken when it stopped"));
}

}  // namespace
