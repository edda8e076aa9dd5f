// Another process holds the clipboard while the DLL wants it. Held briefly,
// the copies get through on their retries; held for long, they give up after
// their retry budget in bounded time, never waiting for the holder.

#include "clipboard_holder.h"
#include "dll_test.h"
#include "hardening_documents.h"
#include "message_box_watcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace zerka::e2e {
namespace {

constexpr DWORD kShortHold = 300;
constexpr DWORD kLongHold = 10000;
// Well below the long hold: a copy that took longer waited for the holder.
constexpr DWORD kGiveUpBound = 6000;

void PutText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboardSoon());
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

class ClipboardContention : public DllTest {
protected:
    void SetUp() override {
        DllTest::SetUp();
        client = dll.OpenClient();
    }

    // Sends `command` while the clipboard is held for `hold` ms; the result and
    // how long the call took.
    std::pair<int, DWORD> SendWhileHeld(DWORD hold, const wchar_t* command, const std::wstring& s1) {
        ClipboardHolder holder;
        EXPECT_TRUE(holder.Holding());
        holder.ReleaseAfter(hold);
        Call call;
        call.client = client;
        call.s1 = s1.c_str();
        const DWORD start = GetTickCount();
        const int result = dll.Send(command, call);
        return {result, GetTickCount() - start};
    }

    int client = 0;
};

class ClipboardContentionCapture : public ClipboardContention {};

// SetClipboardText tries 20 times, 20 ms apart: it outlasts a hold shorter
// than that and, held for long, gives up after the 19 pauses at the earliest.
constexpr DWORD kSetTextBudgetFloor = 19 * 20;

struct SetTextHold {
    const char* name;
    DWORD hold;
    int result;
    const wchar_t* textAfter;
    DWORD leastElapsed;
};

TEST_F(ClipboardContention, SetClipboardTextRetriesForItsBudget) {
    const SetTextHold holds[] = {
        {"held 150 ms, within the budget", 150, 0, L"after the hold", 0},
        {"held 10 s, beyond the budget", kLongHold, -1, L"before", kSetTextBudgetFloor},
    };
    for (const SetTextHold& c : holds) {
        SCOPED_TRACE(c.name);
        PutText(L"before");
        MessageBoxWatcher watcher;
        const auto [result, elapsed] = SendWhileHeld(c.hold, L"SetClipboardText", L"after the hold");
        std::printf("SetClipboardText, clipboard held %lu ms: result %d after %lu ms\n",
                    static_cast<unsigned long>(c.hold), result, static_cast<unsigned long>(elapsed));
        EXPECT_EQ(result, c.result);
        EXPECT_GE(elapsed, c.leastElapsed);
        EXPECT_LT(elapsed, kGiveUpBound);
        EXPECT_EQ(ReadClipboardState().text, c.textAfter);
        EXPECT_TRUE(watcher.Seen().empty());
    }
}

struct CaptureCase {
    const char* name;
    const wchar_t* command;
    std::wstring document;
};

std::vector<CaptureCase> ClipboardCaptures() {
    const std::wstring quiet = L"ShowImageCopiedToClipboardMessage=\"false\" CursorTime=\"2023.11.20 13:45:00\"";
    return {
        {"CaptureCharts to {Clipboard}", L"CaptureCharts",
         ChartCaptureDocument(L"SaveFolder=\"{Clipboard}\" " + quiet, TargetElement(L"0"))},
        {"CaptureCharts to {ClipboardH}", L"CaptureCharts",
         ChartCaptureDocument(L"SaveFolder=\"{ClipboardH}\" " + quiet, TargetElement(L"0"))},
        {"CaptureMetatrader to {Clipboard}", L"CaptureMetatrader",
         L"<MetatraderCaptureSetting SaveFolder=\"{Clipboard}\" " + quiet + L"/>"},
    };
}

TEST_F(ClipboardContentionCapture, CopiesGetThroughAShortHoldOnTheirRetries) {
    Call configure;
    configure.client = client;
    configure.i2 = 0x100;  // the report goes with the picture
    ASSERT_EQ(dll.Send(L"InitializeCaptureSettings", configure), 0);
    for (const CaptureCase& c : ClipboardCaptures()) {
        SCOPED_TRACE(c.name);
        PutText(L"before");
        MessageBoxWatcher watcher;
        const auto [result, elapsed] = SendWhileHeld(kShortHold, c.command, c.document);
        std::printf("%s, clipboard held %lu ms: result %d after %lu ms\n", c.name,
                    static_cast<unsigned long>(kShortHold), result, static_cast<unsigned long>(elapsed));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ReadClipboardState().picture);
        EXPECT_TRUE(watcher.Seen().empty());
    }
}

TEST_F(ClipboardContentionCapture, CopiesGiveUpOnALongHoldWithTheSaveFailureBox) {
    for (const CaptureCase& c : ClipboardCaptures()) {
        SCOPED_TRACE(c.name);
        PutText(L"before");
        MessageBoxWatcher watcher;
        const auto [result, elapsed] = SendWhileHeld(kLongHold, c.command, c.document);
        std::printf("%s, clipboard held %lu ms: result %d after %lu ms\n", c.name,
                    static_cast<unsigned long>(kLongHold), result, static_cast<unsigned long>(elapsed));
        EXPECT_EQ(result, -1);
        EXPECT_LT(elapsed, kGiveUpBound);
        const auto seen = watcher.Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, L"Zerka");
        EXPECT_EQ(seen[0].icon, L"warning");
        EXPECT_EQ(seen[0].text.rfind(L"Failed to save the capture to the file.", 0), 0u);
        const ClipboardState after = ReadClipboardState();
        EXPECT_EQ(after.text, L"before");
        EXPECT_FALSE(after.picture);
    }
}

}  // namespace
}  // namespace zerka::e2e
