// Note rendering under the real window system: the time per
// RenderMultilineText call through the DLL's export, a note as long as the
// typing limit against the system's text box given the same text alone, a
// short note rendered while a long one renders, and the pixel copies into the
// store and out to the caller against a memcpy of the same bytes (into fresh
// memory for the store, as each new image is), measured in the same run.

#include "bench_timing.h"
#include "notes/pixel_store.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_note_image.h"
#include "platform/win32/win32_note_window.h"
#include "core/text/base64.h"
#include "core/text/utf.h"
#include "zerka_dll.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kTypingLimit = 0x4000;

// Typed prose: paragraphs of a few wrapped lines, or one paragraph typed
// without a line break.
std::u16string LongText(size_t units, bool paragraphs = true) {
    std::u16string text;
    while (text.size() < units) {
        text += u"The quick brown fox jumps over the lazy dog, and the dog sleeps on. Notes grow line by line.";
        text += paragraphs ? u"\r\n" : u" ";
    }
    text.resize(units);
    return text;
}

std::wstring Base64(const std::u16string& text) {
    const std::string encoded = zerka::text::EncodeBase64(zerka::text::Utf16ToUtf8(text));
    return std::wstring(encoded.begin(), encoded.end());
}

double RenderMs(const zerka::e2e::ZerkaDll& dll, int client, int width, int height, int runs,
                const std::wstring& userText = L"SGVsbG8sIG5vdGUhDQpTZWNvbmQgbGluZQ==") {
    const std::wstring document = L"<EditMultilineText ImageDirectory='d' X='100' Y='100' Width='" +
                                  std::to_wstring(width) + L"' Height='" + std::to_wstring(height) +
                                  L"' UserText='" + userText + L"'/>";
    zerka::e2e::RenderOutputs outputs;
    zerka::e2e::Call call;
    call.client = client;
    call.s1 = document.c_str();
    call.i1 = static_cast<int>(std::size(outputs.text));
    call.i2 = static_cast<int>(std::size(outputs.family));
    call.i3 = static_cast<int>(std::size(outputs.name));
    outputs.BindTo(call);
    int failures = 0;
    const double ms =
        zerka::bench::MedianMilliseconds(runs, [&] { failures += dll.Send(L"RenderMultilineText", call) != 0; });
    if (failures) std::printf("RenderMultilineText failed %d times\n", failures);
    return ms;
}

// The system's text box alone, as the note holds it (same styles, the
// note's default font, the note's text area), given the text once and
// painted: the floor of a note's rendering.
double TextBoxAloneMs(const std::u16string& text, int width, int height, int runs) {
    const zerka::win32::Font font = zerka::win32::CreateGdiFont(u"Arial", 20.0f, 96, false);
    return zerka::bench::MedianMilliseconds(runs, [&] {
        zerka::win32::Window parent(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, -30000, -30000,
                                                    width + GetSystemMetrics(SM_CXVSCROLL), height, nullptr, nullptr,
                                                    nullptr, nullptr));
        HWND box = CreateWindowExW(0, L"EDIT", L"",
                                   WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
                                   0, 0, width + GetSystemMetrics(SM_CXVSCROLL), height, parent.Get(), nullptr,
                                   nullptr, nullptr);
        SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        SendMessageW(box, EM_SETLIMITTEXT, kTypingLimit, 0);
        SetWindowTextW(box, reinterpret_cast<const wchar_t*>(text.c_str()));
        zerka::win32::PaintTextArea(box, width, height);
    });
}

// The note's look as the documents default it, with the text.
zerka::platform::NoteLook DefaultLook(const std::u16string& text) {
    zerka::platform::NoteLook look;
    look.font.family = u"Arial";
    look.font.sizePoints = 20.0f;
    look.text = text;
    look.textColour = 0xFFFF00FFu;
    look.backColour = 0xFF00FFFFu;
    return look;
}

struct ShortNoteTimes {
    double alone;
    double duringLong;
    double longWindowCreation;  // what a short note may wait for
    // While the system's text box alone takes the long text on another
    // thread, sharing no lock of ours: what the system's own locks cost.
    double duringTextBoxAlone;
};

// A short note rendered on this thread alone, and while a long one renders
// on another (started a third into the long note's work after its window's
// creation), and the building of the long note's window, each the median
// of runs taken in turns.
ShortNoteTimes ShortNoteMs(const zerka::e2e::ZerkaDll& dll, int client, const std::u16string& longText,
                           double longMs, double textBoxMs) {
    const std::wstring longEncoded = Base64(longText);
    const zerka::platform::NoteLook longLook = DefaultLook(longText);
    std::vector<double> alone, duringLong, creation, duringTextBox;
    for (int run = 0; run < 9; ++run) {
        creation.push_back(zerka::bench::Milliseconds([&] { zerka::win32::NoteWindow window(longLook, {300, 100}, nullptr); }));
        const double creationMs = creation.back();
        alone.push_back(RenderMs(dll, client, 300, 100, 1));
        std::thread longNote([&] { RenderMs(dll, client, 300, 100, 1, longEncoded); });
        Sleep(static_cast<DWORD>(creationMs + std::max(0.0, longMs - creationMs) / 3));
        duringLong.push_back(RenderMs(dll, client, 300, 100, 1));
        longNote.join();
        std::thread textBox([&] { TextBoxAloneMs(longText, 300, 100, 1); });
        Sleep(static_cast<DWORD>(textBoxMs / 3));
        duringTextBox.push_back(RenderMs(dll, client, 300, 100, 1));
        textBox.join();
    }
    return {zerka::bench::Median(alone), zerka::bench::Median(duringLong), zerka::bench::Median(creation),
            zerka::bench::Median(duringTextBox)};
}

}  // namespace

int main() {
    const zerka::e2e::ZerkaDll& dll = zerka::e2e::ZerkaDll::Instance();
    if (!dll.Loaded()) {
        std::printf("ZerkaExtension.dll or its exports not found\n");
        return 1;
    }
    const int client = dll.OpenClient();
    RenderMs(dll, client, 300, 100, 3);  // warm up fonts and classes
    const double small = RenderMs(dll, client, 300, 100, 21);
    const double large = RenderMs(dll, client, 2000, 1500, 11);
    std::printf("RenderMultilineText 300 x 100: %.2f ms per call\n", small);
    std::printf("RenderMultilineText 2000 x 1500: %.2f ms per call\n", large);

    const std::u16string longText = LongText(kTypingLimit);
    const std::wstring longEncoded = Base64(longText);
    const double longMs = RenderMs(dll, client, 300, 100, 5, longEncoded);
    const double aloneMs = TextBoxAloneMs(longText, 300, 100, 5);
    std::printf("RenderMultilineText of %zu units, 300 x 100: %.1f ms (target at most 250)\n", kTypingLimit, longMs);
    std::printf("  the system's text box alone, given the same text and painted: %.1f ms\n", aloneMs);
    const ShortNoteTimes shortNote = ShortNoteMs(dll, client, longText, longMs, aloneMs);
    std::printf("short note while a long one renders: %.1f ms, alone %.1f ms: waited %.1f ms"
                " (target at most the long note's window creation, %.1f ms)\n",
                shortNote.duringLong, shortNote.alone, shortNote.duringLong - shortNote.alone,
                shortNote.longWindowCreation);
    std::printf("  the same short note while the text box alone takes the long text: waited %.1f ms\n",
                shortNote.duringTextBoxAlone - shortNote.alone);
    const std::u16string longerText = LongText(kTypingLimit * 4);
    std::printf("RenderMultilineText of %zu units: %.1f ms; the text box alone %.1f ms\n", longerText.size(),
                RenderMs(dll, client, 300, 100, 3, Base64(longerText)), TextBoxAloneMs(longerText, 300, 100, 3));
    // NOTE: Wine's EDIT lays a paragraph out in time that grows with the
    // square of its length; the text box alone shows that floor.
    const std::u16string oneParagraph = LongText(kTypingLimit, false);
    const double paragraphMs = RenderMs(dll, client, 300, 100, 3, Base64(oneParagraph));
    const double paragraphAloneMs = TextBoxAloneMs(oneParagraph, 300, 100, 3);
    std::printf("RenderMultilineText of %zu units in one paragraph: %.1f ms; the text box alone %.1f ms:"
                " ratio %.2f (target at most 1.5)\n",
                oneParagraph.size(), paragraphMs, paragraphAloneMs, paragraphMs / paragraphAloneMs);

    constexpr int kWidth = 2000;
    constexpr int kHeight = 1500;
    constexpr size_t kStride = (kWidth * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> rows(kStride * kHeight);
    std::mt19937 random(7);
    for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random() % 4 == 0 ? 255 : random());
    const size_t bytes = size_t{kWidth} * kHeight * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    std::vector<uint32_t> callerBuffer(size_t{kWidth} * kHeight);

    const double memcpyMs = zerka::bench::MedianMilliseconds(21, [&] { std::memcpy(to.data(), from.data(), bytes); });
    // The same copy into memory the process has not touched yet, as every
    // new note image is.
    const double freshMemcpyMs = zerka::bench::MedianMilliseconds(21, [&] {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
        std::memcpy(fresh.get(), from.data(), bytes);
        asm volatile("" : : "r"(fresh.get()) : "memory");  // the copy must happen
    });
    // The floor under both: one write to each page of memory the process
    // has not touched yet, which the system maps in on that first write.
    const double firstTouchMs = zerka::bench::MedianMilliseconds(21, [&] {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
        for (size_t at = 0; at < bytes; at += 4096) fresh[at] = 1;
        asm volatile("" : : "r"(fresh.get()) : "memory");
    });
    zerka::notes::PixelStore store;
    constexpr zerka::host::ClientHandle kClient = 1;
    const double inMs = zerka::bench::MedianMilliseconds(21, [&] {
        store.Replace(kClient, zerka::win32::PixelsFromRows(rows.data(), kStride, kWidth, kHeight));
    });
    const auto key = zerka::notes::TransparentKeyColour(static_cast<int>(0xFFFFFFFFu));
    const double outMs = zerka::bench::MedianMilliseconds(21, [&] {
        store.CopyOut(kClient, callerBuffer.data(), static_cast<int>(callerBuffer.size()), false, key);
    });
    std::printf("memcpy of %zu bytes: %.2f ms, into fresh memory %.2f ms; the first touch of fresh memory alone"
                " %.2f ms\n",
                bytes, memcpyMs, freshMemcpyMs, firstTouchMs);
    // Each rendering's image is new memory that the store keeps: what a store
    // must do is the copy into fresh memory, not into memory still warm.
    std::printf("copy into the store (24-bit rows to 32-bit pixels) %.2f ms: ratio %.2f to the memcpy into fresh"
                " memory (target at most 3); %.2f to the warm memcpy\n",
                inMs, inMs / freshMemcpyMs, inMs / memcpyMs);
    std::printf("copy out to the caller with the transparent key %.2f ms: ratio %.2f (target at most 3)\n", outMs,
                outMs / memcpyMs);
    return 0;
}
