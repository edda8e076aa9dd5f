// Bad input answered fast: the time from the command call to its error box
// for a document of N characters that is refused, against reading a document
// of the same size that is accepted, in the same process. A refusal must
// cost about what the reading does, however large the document.

#include "bench_timing.h"
#include "core/xml/xml_reader.h"
#include "settings/capture_settings.h"
#include "zerka_dll.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMegaCharacters = size_t{1} << 20;
constexpr double kTargetRatio = 2;

// Answers every box of this process as soon as it shows, noting when it
// appeared and how long its text was.
class BoxCloser {
public:
    BoxCloser() : thread_([this] { Run(); }) {}
    ~BoxCloser() {
        stop_ = true;
        thread_.join();
    }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    // Milliseconds from `start` to the next box, and that box's text length.
    struct Seen {
        double milliseconds = -1;
        int textLength = -1;
    };
    void Expect(Clock::time_point start) {
        start_ = start;
        seen_ = false;
    }
    Seen Result() const {
        if (!seen_) return {};
        return {std::chrono::duration<double, std::milli>(shown_ - start_).count(), textLength_};
    }

private:
    static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = L"";
        GetClassNameW(window, className, 16);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(className) != L"#32770") {
            return TRUE;
        }
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    void Run() {
        while (!stop_) {
            HWND box = nullptr;
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
            if (box) {
                if (!seen_) {
                    shown_ = Clock::now();
                    textLength_ = GetWindowTextLengthW(GetDlgItem(box, 0xFFFF));
                    seen_ = true;
                }
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(1);
            }
            Sleep(1);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    Clock::time_point start_;
    Clock::time_point shown_;
    int textLength_ = -1;
    std::thread thread_;
};

std::wstring Document(const std::wstring& before, size_t characters, wchar_t fill, const std::wstring& after) {
    std::wstring document = before;
    document.append(characters, fill);
    return document + after;
}

// About n characters: a root declaring many prefixes, then children using
// the first one declared, the last child `lastPrefix`.
std::wstring ManyPrefixes(size_t n, const std::wstring& lastPrefix) {
    std::wstring document = L"<ChartCaptureSetting";
    size_t prefixes = 0;
    while (document.size() < n / 2) document += L" xmlns:p" + std::to_wstring(prefixes++) + L"='u'";
    document += L">";
    while (document.size() < n) document += L"<p0:c/>";
    return document + L"<" + lastPrefix + L":c/></ChartCaptureSetting>";
}

std::wstring LongImageAppPath(size_t n) { return Document(L"<ChartCaptureSetting ImageAppPath=\"", n, L'a', L"\"/>"); }

// The reading "CaptureCharts" does before it captures anything.
double AcceptedReadMs(const std::wstring& document) {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(document.data()), document.size());
    return zerka::bench::MedianMilliseconds(3, [&] {
        const auto setting = zerka::settings::ChartCaptureSetting::FromXml(zerka::xml::ParseDocument(text), {});
        if (!setting) std::printf("the accepted document was not read as a chart capture setting\n");
    });
}

struct Refusal {
    double milliseconds;
    int textLength;
};

Refusal RefusalMs(const zerka::e2e::ZerkaDll& dll, int client, BoxCloser& boxes, const std::wstring& document) {
    std::vector<double> times;
    int textLength = -1;
    zerka::e2e::Call call;
    call.client = client;
    call.s1 = document.c_str();
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        boxes.Expect(start);
        const int result = dll.Send(L"CaptureCharts", call);
        const BoxCloser::Seen seen = boxes.Result();
        if (result != -1 || seen.milliseconds < 0) std::printf("the document was not refused with a box\n");
        times.push_back(seen.milliseconds);
        textLength = seen.textLength;
    }
    return {zerka::bench::Median(times), textLength};
}

}  // namespace

// Arguments: the sizes to measure, in M characters (default 1 4 16).
int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {1, 4, 16};

    const zerka::e2e::ZerkaDll& dll = zerka::e2e::ZerkaDll::Instance();
    if (!dll.Loaded()) {
        std::printf("ZerkaExtension.dll or its exports not found\n");
        return 1;
    }
    const int client = dll.OpenClient();
    BoxCloser boxes;
    RefusalMs(dll, client, boxes, L"<ChartCaptureSetting SaveMode='x'/>");  // warm up the box

    // Each refused document of N characters, and the accepted one of the same
    // size and shape whose reading it is compared with.
    struct Kind {
        const char* name;
        std::function<std::wstring(size_t)> refused;
        std::function<std::wstring(size_t)> accepted = LongImageAppPath;
    };
    const Kind kinds[] = {
        {"SaveMode of N digits",
         [](size_t n) { return Document(L"<ChartCaptureSetting SaveMode=\"", n, L'1', L"\"/>"); }},
        {"PrintDescription of N letters",
         [](size_t n) { return Document(L"<ChartCaptureSetting PrintDescription=\"", n, L't', L"\"/>"); }},
        {"an element name of N letters, not closed", [](size_t n) { return Document(L"<", n, L'A', L""); }},
        {"N/28 prefixes declared, then one undeclared", [](size_t n) { return ManyPrefixes(n, L"q"); },
         [](size_t n) { return ManyPrefixes(n, L"p1"); }},
    };
    for (size_t mega : sizes) {
        const size_t n = mega * kMegaCharacters;
        std::printf("N = %zu M characters\n", mega);
        for (const Kind& kind : kinds) {
            const double accepted = AcceptedReadMs(kind.accepted(n));
            const Refusal refusal = RefusalMs(dll, client, boxes, kind.refused(n));
            std::printf("  %-43s call to box %7.1f ms, box text %d characters; accepted read %7.1f ms: ratio %.2f",
                        kind.name, refusal.milliseconds, refusal.textLength, accepted, refusal.milliseconds / accepted);
            if (mega == 16) std::printf(" (target at most %.0f)", kTargetRatio);
            std::printf("\n");
        }
    }
    return 0;
}
