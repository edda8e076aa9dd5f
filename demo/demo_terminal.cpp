// A terminal's day in small: four chart windows in an MDI frame, the DLL loaded
// and bound as the terminal loads it, and the calls a terminal program makes to
// capture them: one picture per chart, a grid of all four, and a copy of the
// grid on the clipboard. Prints what it made.
// Usage: demo_terminal <output folder>

#include "message_box_watcher.h"
#include "core/image/image.h"
#include "core/image/png_writer.h"
#include "terminal_standin.h"
#include "test_files.h"
#include "test_text.h"
#include "zerka_dll.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Dates "yyyy.MM.dd", words Buy and Sell, TAB, symbol then the full trade line;
// 5 decimals and the report written beside the pictures.
constexpr int kFormatChoices = 0x03000200;
constexpr int kDigitsAndWriteTexts = 0x105;

using zerka::e2e::Call;
using zerka::e2e::ZerkaDll;

int Send(const wchar_t* name, int client, const std::wstring& s1 = L"", int i1 = 0, int i2 = 0) {
    Call call;
    call.client = client;
    call.s1 = s1.c_str();
    call.i1 = i1;
    call.i2 = i2;
    return ZerkaDll::Instance().Send(name, call);
}

std::wstring Version() {
    wchar_t text[32] = L"";
    ZerkaDll::Instance().GetVersion(text, 32);
    return text;
}

// Renders the note and fetches its pixels, as an indicator drawing a
// note as a bitmap label does. An empty picture when either step fails.
zerka::image::Image RenderNote(int client, const std::wstring& document) {
    zerka::e2e::RenderOutputs outputs;
    Call render;
    render.client = client;
    render.s1 = document.c_str();
    render.i1 = static_cast<int>(std::size(outputs.text));
    render.i2 = static_cast<int>(std::size(outputs.family));
    render.i3 = static_cast<int>(std::size(outputs.name));
    outputs.BindTo(render);
    if (ZerkaDll::Instance().Send(L"RenderMultilineText", render) != 0) return {};
    const int packed = static_cast<int>(outputs.area);
    zerka::image::Image picture(packed >> 16 & 0xFFFF, packed & 0xFFFF);
    Call fetch;
    fetch.client = client;
    fetch.i1 = static_cast<int>(picture.PixelCount());
    fetch.i2 = 1;
    fetch.io1 = reinterpret_cast<int*>(picture.Data());
    const int fetched = ZerkaDll::Instance().Send(L"GetLastRenderedImage", fetch);
    return fetched == 0 ? std::move(picture) : zerka::image::Image();
}

std::wstring Decimal(COLORREF colour) {
    return std::to_wstring((GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
}

std::wstring Base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t chunk = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                               (i + 1 < bytes.size() ? uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 : 0) |
                               (i + 2 < bytes.size() ? uint32_t{static_cast<uint8_t>(bytes[i + 2])} : 0);
        text += kAlphabet[(chunk >> 18) & 63];
        text += kAlphabet[(chunk >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return text;
}

// The document a terminal program would send for these charts.
std::wstring CaptureDocument(const zerka::e2e::TerminalStandin& terminal, const std::wstring& saveFolder,
                             const std::wstring& saveMode, const std::wstring& fileNameBase) {
    std::wstring xml =
        L"<ChartCaptureSetting SaveMode=\"" + saveMode + L"\" SaveFolder=\"" + saveFolder + L"\" FileNameBase=\"" +
        fileNameBase +
        L"\" PrintDescription=\"true\" ChartDescriptionFontName=\"Arial\" ChartDescriptionFontSize=\"20\""
        L" ChartDescriptionColor=\"16753920\" ChartViewportStart=\"2024.03.05 00:00\""
        L" ChartViewportEnd=\"2024.03.05 14:00\" DefaultChartViewTime=\"2024.03.05 12:00\""
        L" CursorTime=\"2024.03.05 13:45:00\" ShowImageCopiedToClipboardMessage=\"false\">";
    const std::wstring notes = Base64("Range break above 1.0950\r\nStop below the Asian low");
    for (size_t i = 0; i < terminal.ChartCount(); ++i) {
        const zerka::e2e::ChartSpec& spec = terminal.Spec(i);
        xml += L"<Target Symbol=\"" + spec.symbol + L"\" TimeframeText=\"" + spec.timeframe + L"\" Window=\"" +
               zerka::e2e::TerminalStandin::HandleText(terminal.DrawingArea(i)) + L"\" Background=\"" +
               Decimal(spec.colour) + L"\" ChartAreaHeight=\"1\"><Texts>" +
               L"<Text Time=\"2024.03.05 08:00\" Content=\"London open on " + spec.symbol + L"\"/>" +
               L"<Text Time=\"2024.03.05 10:30\" EncodedContent=\"" + notes + L"\"/>" + L"</Texts></Target>";
    }
    xml +=
        L"<Trades>"
        L"<Trade IsBuy=\"true\" EntryTime=\"2024.03.05 09:15\" ExitTime=\"2024.03.05 11:40\" EntryPrice=\"1.09120\""
        L" ExitPrice=\"1.09375\" ProfitInPips=\"25.5\"/>"
        L"<Trade IsBuy=\"false\" EntryTime=\"2024.03.05 06:05\" ExitTime=\"2024.03.05 07:30\" EntryPrice=\"1.09150\""
        L" ExitPrice=\"1.09030\" ProfitInPips=\"12.0\"/>"
        L"</Trades></ChartCaptureSetting>";
    return xml;
}

unsigned long long SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void PrintNewFiles(const std::wstring& folder, std::set<std::wstring>& known) {
    for (const std::wstring& name : zerka::e2e::FilesIn(folder + L"\\")) {
        if (!known.insert(name).second) continue;
        std::printf("    %s (%llu bytes)\n", zerka::e2e::Utf8(name).c_str(), SizeOf(folder + L"\\" + name));
    }
}

void PrintClipboard() {
    if (!OpenClipboard(nullptr)) {
        std::printf("    the clipboard could not be opened\n");
        return;
    }
    const UINT png = RegisterClipboardFormatW(L"PNG");
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        HANDLE data = GetClipboardData(format);
        const SIZE_T size = data ? GlobalSize(data) : 0;
        if (format == CF_DIB && data) {
            if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data))) {
                std::printf("    CF_DIB: %ld x %ld pixels, %u bits\n", header->biWidth, std::labs(header->biHeight),
                            header->biBitCount);
                GlobalUnlock(data);
            }
        } else if (format == CF_UNICODETEXT) {
            std::printf("    CF_UNICODETEXT: %lu characters\n", static_cast<unsigned long>(size / 2 - 1));
        } else if (format == png) {
            std::printf("    PNG: %lu bytes\n", static_cast<unsigned long>(size));
        } else if (format == CF_BITMAP) {
            std::printf("    CF_BITMAP\n");
        }
    }
    CloseClipboard();
}

// A note for the first chart, as a trader would keep one beside a level.
std::wstring NoteDocument(const zerka::e2e::TerminalStandin& terminal) {
    const std::string text = "EURUSD H1\r\nWaiting for the retest of 1.0950;\r\nstop below the weekly low.";
    return L"<EditMultilineText ImageDirectory=\"C:\\notes\" X=\"20\" Y=\"20\" Width=\"360\" Height=\"96\" Window=\"" +
           zerka::e2e::TerminalStandin::HandleText(terminal.DrawingArea(0)) + L"\" Font=\"Comic Sans MS\" FontSize=\"13\" TextColor=\"" +
           Decimal(RGB(0x10, 0x20, 0x60)) + L"\" Background=\"" + Decimal(RGB(0xFF, 0xF4, 0xB0)) +
           L"\" UserText=\"" + Base64(text) + L"\"/>";
}

// Writes the bytes as a new file; false when it cannot.
bool WriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: demo_terminal <output folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];

    if (!ZerkaDll::Instance().Loaded()) {
        std::printf("ZerkaExtension.dll or its exports were not found (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("ZerkaExtension %s loaded\n", zerka::e2e::Utf8(Version()).c_str());

    using zerka::e2e::ChartLook;
    const std::vector<zerka::e2e::ChartSpec> charts = {
        {ChartLook::Candles, RGB(0, 0, 0), L"EURUSD", L"H1"},
        {ChartLook::Candles, RGB(0xFF, 0xFF, 0xFF), L"USDJPY", L"M15"},
        {ChartLook::Candles, RGB(0xFF, 0xFF, 0xFF), L"GBPUSD", L"H4"},
        {ChartLook::Candles, RGB(0, 0, 0), L"XAUUSD", L"M5"},
    };
    zerka::e2e::TerminalStandin terminal(charts, {960, 600});
    // Headless runs have no one to press OK: boxes are read out and closed.
    zerka::e2e::MessageBoxWatcher watcher;

    const int client = Send(zerka::e2e::kOpenCommand, 0);
    std::printf("client %d opened\n", client);
    std::printf("InitializeCaptureSettings: %d\n",
                Send(L"InitializeCaptureSettings", client, L"", kFormatChoices, kDigitsAndWriteTexts));

    struct Run {
        const char* what;
        std::wstring saveFolder;
        const wchar_t* saveMode;
        const wchar_t* fileNameBase;
    };
    const Run runs[] = {
        {"one picture per chart", folder, L"OneFilePerChart", L"Charts-"},
        {"all charts in a grid", folder, L"2", L"Grid-"},
        {"the grid on the clipboard", L"{Clipboard}", L"2", L"Grid-"},
    };
    const std::vector<std::wstring> present = zerka::e2e::FilesIn(folder + L"\\");
    std::set<std::wstring> known(present.begin(), present.end());
    int failures = 0;
    size_t boxesShown = 0;
    for (const Run& run : runs) {
        terminal.PumpMessages();
        const DWORD start = GetTickCount();
        const int result =
            Send(L"CaptureCharts", client, CaptureDocument(terminal, run.saveFolder, run.saveMode, run.fileNameBase));
        std::printf("CaptureCharts, %s: %d (%lu ms)\n", run.what, result, GetTickCount() - start);
        failures += result != 0;
        const std::vector<zerka::e2e::SeenMessageBox> boxes = watcher.Seen();
        for (; boxesShown < boxes.size(); ++boxesShown) {
            std::printf("    message box \"%s\": %s\n", zerka::e2e::Utf8(boxes[boxesShown].caption).c_str(),
                        zerka::e2e::Utf8(boxes[boxesShown].text).c_str());
        }
        if (run.saveFolder == folder) {
            PrintNewFiles(folder, known);
        } else {
            PrintClipboard();
        }
    }
    const zerka::image::Image note = RenderNote(client, NoteDocument(terminal));
    std::printf("RenderMultilineText and GetLastRenderedImage: %s\n", note.Empty() ? "failed" : "a note picture");
    if (note.Empty() || !WriteFile(folder + L"\\Note.png", zerka::image::EncodePng(note))) ++failures;
    PrintNewFiles(folder, known);
    std::printf("output folder: %s\n", zerka::e2e::Utf8(folder).c_str());
    return failures == 0 ? 0 : 1;
}
