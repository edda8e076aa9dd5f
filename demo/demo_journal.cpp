// A morning of trading with the journal Expert Advisor: the translated
// program runs on a stand-in terminal with two EURUSD charts against the
// real DLL, while a buy is opened, half of it closed and the rest closed.
// Then the journal folder it filled is drawn as one picture, the way a file
// browser shows it: each capture's chart pictures and its report.
// Usage: demo_journal <output folder>

// The program, translated into namespace trade_journal. First: its
// GetTickCount is the runtime's, which windows.h would make ambiguous.
#include "ZerkaTradeJournal.mq5.cpp"

#include "gdiplus_png_encoder.h"
#include "message_box_watcher.h"
#include "mql_terminal.h"
#include "terminal_standin.h"
#include "test_files.h"
#include "test_text.h"

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Today, so that the deals' dates and the file names' agree.
const mql::datetime kDay = static_cast<mql::datetime>(time(nullptr)) / 86400 * 86400;

mql::datetime At(int hours, int minutes) { return kDay + hours * 3600 + minutes * 60; }

// Time passes with the terminal painting; the program's timer runs.
void Wait(int ms) {
    mql::Account& account = mql::TheAccount();
    for (int waited = 0; waited < ms; waited += account.timerPeriodMs) {
        zerka::e2e::TerminalStandin::PumpMessages();
        account.tickCount += static_cast<mql::uint>(account.timerPeriodMs);
        trade_journal::OnTimer();
    }
}

#ifdef __MQL5__
void Trade(bool buy, double lots, double price, mql::datetime time) {
    const mql::MqlTradeRequest request;
    const mql::MqlTradeResult result;
    for (const mql::MqlTradeTransaction& event : mql::TheAccount().Execute({L"EURUSD", buy, lots, price, time, 0})) {
        trade_journal::OnTradeTransaction(event, request, result);
    }
    mql::TheAccount().Settle();
}
#endif

void Morning() {
#ifdef __MQL5__
    Trade(true, 1.0, 1.09120, At(9, 15));
    Wait(1500);
    Trade(false, 0.5, 1.09250, At(10, 30));
    Wait(1500);
    Trade(false, 0.5, 1.09375, At(11, 40));
    Wait(1500);
#else
    mql::Account& account = mql::TheAccount();
    const int ticket = account.Open({L"EURUSD", true, 1.0, 1.09120, At(9, 15), 0});
    Wait(1500);
    account.Close(ticket, 0.5, 1.09250, At(10, 30));
    Wait(1500);
    account.Close(account.orders.back().ticket, 0.5, 1.09375, At(11, 40));
    Wait(1500);
#endif
}

std::wstring ReportText(const std::wstring& path) {
    const std::vector<uint8_t> bytes = zerka::e2e::ReadBytes(path);
    const std::string utf8(bytes.begin(), bytes.end());
    std::wstring text(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        static_cast<int>(text.size()));
    // Line ends as LF alone, the tabs of a trade line as spaces.
    std::wstring shown;
    for (const wchar_t c : text) {
        if (c == L'\r') continue;
        // An empty line keeps its height.
        if (c == L'\n' && !shown.empty() && shown.back() == L'\n') shown += L' ';
        shown += c == L'\t' ? L' ' : c;
    }
    return shown;
}

// The journal folder as a file browser shows it: a row per capture, its
// pictures as thumbnails under their names and its report beside them.
bool DrawFolder(const std::wstring& journal, const std::wstring& title, const std::wstring& out) {
    std::vector<std::wstring> reports, pictures;
    for (const std::wstring& name : zerka::e2e::FilesIn(journal)) {
        (name.size() > 4 && name.substr(name.size() - 4) == L".txt" ? reports : pictures).push_back(name);
    }
    if (reports.empty()) return false;
    constexpr int kThumbWidth = 288, kThumbHeight = 180, kText = 560, kGap = 16, kCaption = 22, kTitle = 40;
    constexpr int kPerRow = 2;
    const int rowHeight = kThumbHeight + kCaption + kGap;
    const int width = kGap + kPerRow * (kThumbWidth + kGap) + kText + kGap;
    const int height = kTitle + static_cast<int>(reports.size()) * rowHeight + kGap;
    Gdiplus::Bitmap sheet(width, height, PixelFormat24bppRGB);
    Gdiplus::Graphics graphics(&sheet);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    graphics.Clear(Gdiplus::Color(255, 250, 250, 250));
    Gdiplus::FontFamily family(L"Arial");
    Gdiplus::Font titleFont(&family, 15, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::Font nameFont(&family, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::FontFamily mono(L"Courier New");
    Gdiplus::Font reportFont(&mono, 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 30, 30, 30));
    Gdiplus::SolidBrush paper(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::Pen frame(Gdiplus::Color(255, 190, 190, 190));
    graphics.DrawString(title.c_str(), -1, &titleFont, Gdiplus::PointF(kGap, 12), &ink);
    for (size_t row = 0; row < reports.size(); ++row) {
        const int top = kTitle + static_cast<int>(row) * rowHeight;
        const std::wstring stem = reports[row].substr(0, reports[row].size() - 4);
        int column = 0;
        for (const std::wstring& picture : pictures) {
            if (column == kPerRow || picture.find(stem.substr(stem.find(L'-')) + L"-") == std::wstring::npos) continue;
            const int left = kGap + column++ * (kThumbWidth + kGap);
            Gdiplus::Bitmap image((journal + picture).c_str());
            graphics.DrawImage(&image, left, top, kThumbWidth, kThumbHeight);
            graphics.DrawRectangle(&frame, left, top, kThumbWidth, kThumbHeight);
            graphics.DrawString(picture.c_str(), -1, &nameFont,
                                Gdiplus::PointF(static_cast<float>(left), static_cast<float>(top + kThumbHeight + 4)),
                                &ink);
        }
        const int left = kGap + kPerRow * (kThumbWidth + kGap);
        graphics.FillRectangle(&paper, left, top, kText, kThumbHeight);
        graphics.DrawRectangle(&frame, left, top, kText, kThumbHeight);
        const Gdiplus::RectF box(static_cast<float>(left + 6), static_cast<float>(top + 6), kText - 12.0f,
                                 kThumbHeight - 12.0f);
        graphics.DrawString(ReportText(journal + reports[row]).c_str(), -1, &reportFont, box, nullptr, &ink);
        graphics.DrawString(reports[row].c_str(), -1, &nameFont,
                            Gdiplus::PointF(static_cast<float>(left), static_cast<float>(top + kThumbHeight + 4)),
                            &ink);
    }
    const std::optional<CLSID> png = zerka::e2e::GdiplusPngEncoder();
    return png && sheet.Save(out.c_str(), &*png, nullptr) == Gdiplus::Ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: demo_journal <output folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartup(&gdiplus, &startup, nullptr);

    using zerka::e2e::ChartLook;
    zerka::e2e::TerminalStandin standin({{ChartLook::Candles, RGB(0, 0, 0), L"EURUSD", L"H1"},
                                         {ChartLook::Candles, RGB(0xFF, 0xFF, 0xFF), L"EURUSD", L"M15"}},
                                        {960, 600});
    zerka::e2e::MessageBoxWatcher boxes;
    mql::Terminal& terminal = mql::TheTerminal();
    const int minutes[] = {60, 15};
    for (size_t i = 0; i < standin.ChartCount(); ++i) {
        mql::Chart chart;
        chart.window = standin.DrawingArea(i);
        chart.periodMinutes = minutes[i];
        chart.background = standin.Spec(i).colour;
        chart.lastBarTime = At(14, 0);
        terminal.charts.push_back(chart);
    }
    // The Expert Advisor's default: the charts rendered by the terminal into Files.
    terminal.renderer = &standin;
    terminal.dataPath = folder + L"\\Terminal";
    CreateDirectoryW(terminal.dataPath.c_str(), nullptr);
    if (!terminal.MakeFilesFolder()) return 1;
    terminal.charts[0].AddText(L"plan", At(8, 0), L"Buy the retest of 1.0910, stop below the Asian low");
    terminal.charts[1].AddText(L"entry", At(9, 15), L"Entry on the second touch");

    trade_journal::Folder = mql::string(folder + L"\\Journal\\{Symbol}");
    trade_journal::WaitAfterMaximize = 200;
    if (trade_journal::OnInit() != trade_journal::INIT_SUCCEEDED) {
        std::printf("the journal did not start\n");
        return 1;
    }
    std::printf(
        "ZerkaTradeJournal runs on %zu EURUSD charts: buy 1.0 at 09:15, half closed at 10:30, the rest at "
        "11:40\n",
        standin.ChartCount());
    Morning();
    trade_journal::OnDeinit(0);

    const std::wstring journal = folder + L"\\Journal\\EURUSD\\";
    std::printf("journal folder %s:\n", zerka::e2e::Utf8(journal).c_str());
    for (const std::wstring& name : zerka::e2e::FilesIn(journal))
        std::printf("    %s\n", zerka::e2e::Utf8(name).c_str());
    for (const zerka::e2e::SeenMessageBox& box : boxes.Seen()) {
        std::printf("    message box: %s\n", zerka::e2e::Utf8(box.text).c_str());
    }
    const bool drawn = DrawFolder(journal, L"Desktop \\ Journal \\ EURUSD", folder + L"\\JournalFolder.png");
    std::printf("%s\n", drawn ? "the folder drawn as JournalFolder.png" : "the folder could not be drawn");
    Gdiplus::GdiplusShutdown(gdiplus);
    return drawn && boxes.Seen().empty() && terminal.journal.empty() ? 0 : 1;
}
