// The trade journal Expert Advisor never in the way of trading: how long its
// trade handler takes while captures wait (OnTradeTransaction for every
// event of 1,000 deals in MQL5, OnTick over open orders and a long history
// in MQL4), against the 5 ms a handler may take, and against one capture
// taken from its timer, which is what a handler that captured would cost.

// The program, translated into namespace trade_journal. First: its
// GetTickCount is the runtime's, which windows.h would make ambiguous.
#include "ZerkaTradeJournal.mq5.cpp"

#include "bench_timing.h"
#include "mql_terminal.h"
#include "message_box_watcher.h"
#include "terminal_standin.h"
#include "test_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kTargetMs = 5.0;
constexpr int kDeals = 1000;
constexpr mql::datetime kDay = 1709596800;  // 2024.03.05

struct Figures {
    std::vector<double> handlerMs;
    std::vector<double> captureMs;
};

// Runs the program's timer until the tick count has moved on by `ms`; the
// timer events that took a capture are timed.
void Wait(int ms, const std::wstring& journal, Figures& figures) {
    mql::Account& account = mql::TheAccount();
    for (int waited = 0; waited < ms; waited += account.timerPeriodMs) {
        account.tickCount += static_cast<mql::uint>(account.timerPeriodMs);
        const size_t files = zerka::e2e::FilesIn(journal).size();
        const double took = zerka::bench::Milliseconds([] { trade_journal::OnTimer(); });
        if (zerka::e2e::FilesIn(journal).size() > files) figures.captureMs.push_back(took);
    }
}

// Ten deals a quarter of a second for one symbol, the timer running
// between them: each handler call meets deals noted and trades waiting for
// their capture, and a capture is taken every second.
Figures Measure(const std::wstring& folder) {
    Figures figures;
    mql::Account& account = mql::TheAccount();
    const std::wstring journal = folder + L"EURUSD\\";
#ifdef __MQL5__
    const mql::MqlTradeRequest request;
    const mql::MqlTradeResult result;
    for (int i = 0; i < kDeals; ++i) {
        const mql::TradeSpec deal{L"EURUSD", i % 2 == 0, 1, 1.0912 + i * 0.00001, kDay + 9 * 3600 + i, 0};
        for (const mql::MqlTradeTransaction& event : account.Execute(deal)) {
            figures.handlerMs.push_back(
                zerka::bench::Milliseconds([&] { trade_journal::OnTradeTransaction(event, request, result); }));
        }
        if (i % 10 == 9) Wait(250, journal, figures);
    }
#else
    // A trader's long history and a few open orders, then orders opened
    // and closed one after another.
    for (int i = 0; i < 5000; ++i) {
        account.Close(account.Open({L"EURUSD", true, 1, 1.09, kDay - 86400 + i, 0}), 1, 1.091, kDay - 86400 + i);
    }
    for (int i = 0; i < 20; ++i) account.Open({L"GBPUSD", true, 1, 1.27, kDay, 0});
    trade_journal::OnInit();
    for (int i = 0; i < kDeals; ++i) {
        const mql::datetime time = kDay + 9 * 3600 + i;
        if (i % 2 == 0) {
            account.Open({L"EURUSD", true, 1, 1.0912, time, 0});
        } else {
            account.Close(account.orders.back().ticket, 1, 1.0915, time);
        }
        figures.handlerMs.push_back(zerka::bench::Milliseconds([] { trade_journal::OnTick(); }));
        if (i % 10 == 9) Wait(250, journal, figures);
    }
#endif
    Wait(2000, journal, figures);
    return figures;
}

}  // namespace

int main() {
    const std::wstring folder = zerka::e2e::MakeProcessFolder(L"zerka-journal-bench");
    zerka::e2e::TerminalStandin standin({zerka::e2e::ChartSpec{zerka::e2e::ChartLook::Candles}}, {960, 600});
    zerka::e2e::MessageBoxWatcher boxes;
    mql::Chart chart;
    chart.window = standin.DrawingArea(0);
    chart.lastBarTime = kDay + 14 * 3600;
    mql::TheTerminal().charts.push_back(chart);
    // The Expert Advisor's default: the charts rendered by the terminal into Files.
    mql::TheTerminal().renderer = &standin;
    mql::TheTerminal().dataPath = folder + L"terminal";
    CreateDirectoryW(mql::TheTerminal().dataPath.c_str(), nullptr);
    if (!mql::TheTerminal().MakeFilesFolder()) return 1;
    trade_journal::Folder = mql::string(folder + L"{Symbol}");
    trade_journal::WaitAfterMaximize = 0;
#ifdef __MQL5__
    const char* handler = "OnTradeTransaction, every event of";
    if (trade_journal::OnInit() != trade_journal::INIT_SUCCEEDED) return 1;
#else
    const char* handler = "OnTick, 5,000 orders in the history and 20 open, after each of";
#endif
    const Figures figures = Measure(folder);
    trade_journal::OnDeinit(0);
    zerka::e2e::RemoveTree(folder);

    const double median = zerka::bench::Median(figures.handlerMs);
    const double slowest = *std::max_element(figures.handlerMs.begin(), figures.handlerMs.end());
    std::printf("%s %d deals, with their captures waiting: median %.4f ms, slowest %.3f ms\n", handler, kDeals, median,
                slowest);
    std::printf("    slowest against the %.0f ms a handler may take: ratio %.4f (target at most 1)\n", kTargetMs,
                slowest / kTargetMs);
    const double capture = zerka::bench::Median(figures.captureMs);
    std::printf(
        "    %zu captures taken from the timer meanwhile, median %.1f ms each: %.0f times the slowest handler\n",
        figures.captureMs.size(), capture, capture / slowest);
    if (!boxes.Seen().empty()) {
        std::printf("    a box was shown: %ls\n", boxes.Seen().front().text.c_str());
        return 1;
    }
    return 0;
}
