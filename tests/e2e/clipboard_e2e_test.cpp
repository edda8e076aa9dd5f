// Clipboard entries: which formats are offered, what they hold, and that
// they stay when their owner is gone.

#include "clipboard_holder.h"
#include "clipboard_sample.h"
#include "core/error.h"
#include "platform/win32/win32_clipboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

// What the clipboard offers, read as another program reads it.
struct ClipboardContents {
    std::vector<UINT> formats;  // in the order offered
    bool bitmap = false;
    bool dib = false;
    std::optional<image::Image> bitmapPixels;  // read through CF_BITMAP, alpha left out
    std::optional<std::vector<uint8_t>> png;
    std::optional<std::u16string> text;
};

image::Image ReadBitmap(HBITMAP bitmap) {
    BITMAP header{};
    GetObjectW(bitmap, sizeof(header), &header);
    image::Image pixels(header.bmWidth, header.bmHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = header.bmWidth;
    format.bmiHeader.biHeight = -header.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.bmHeight), pixels.Data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i < pixels.PixelCount(); ++i) pixels.Data()[i] &= 0x00FFFFFF;
    return pixels;
}

template <typename Unit>
std::vector<Unit> GlobalBytes(HANDLE data) {
    std::vector<Unit> units;
    if (!data) return units;
    const auto* start = static_cast<const Unit*>(GlobalLock(data));
    if (start) units.assign(start, start + GlobalSize(data) / sizeof(Unit));
    GlobalUnlock(data);
    return units;
}

ClipboardContents ReadClipboard() {
    ClipboardContents contents;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        contents.formats.push_back(format);
    }
    contents.bitmap = IsClipboardFormatAvailable(CF_BITMAP);
    contents.dib = IsClipboardFormatAvailable(CF_DIB);
    if (HANDLE bitmap = GetClipboardData(CF_BITMAP)) contents.bitmapPixels = ReadBitmap(static_cast<HBITMAP>(bitmap));
    if (HANDLE png = GetClipboardData(RegisterClipboardFormatW(L"PNG"))) contents.png = GlobalBytes<uint8_t>(png);
    if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
        const std::vector<char16_t> units = GlobalBytes<char16_t>(text);
        contents.text = std::u16string(units.data());
    }
    CloseClipboard();
    return contents;
}

void ExpectSamplePixels(const image::Image& read, const image::Image& sample) {
    ASSERT_EQ(read.Width(), sample.Width());
    ASSERT_EQ(read.Height(), sample.Height());
    for (int y = 0; y < sample.Height(); ++y) {
        for (int x = 0; x < sample.Width(); ++x) {
            EXPECT_EQ(read.At(x, y), sample.At(x, y) & 0x00FFFFFF) << "pixel (" << x << ", " << y << ")";
        }
    }
}

std::string FormatNames(const std::vector<UINT>& formats) {
    const std::pair<UINT, const char*> standard[] = {
        {CF_TEXT, "CF_TEXT"},       {CF_BITMAP, "CF_BITMAP"}, {CF_OEMTEXT, "CF_OEMTEXT"}, {CF_DIB, "CF_DIB"},
        {CF_UNICODETEXT, "CF_UNICODETEXT"}, {CF_LOCALE, "CF_LOCALE"}, {CF_DIBV5, "CF_DIBV5"}};
    std::string names;
    for (UINT format : formats) {
        char name[128] = "";
        const auto known = std::find_if(std::begin(standard), std::end(standard),
                                        [format](const auto& entry) { return entry.first == format; });
        if (known != std::end(standard)) {
            std::strcpy(name, known->second);
        } else if (!GetClipboardFormatNameA(format, name, sizeof name)) {
            std::snprintf(name, sizeof name, "%u", format);
        }
        names += std::string(" ") + name;
    }
    return names;
}

// "PNG" first: readers that take the first format they know then keep the
// picture's transparent parts.
void ExpectPngBeforeBitmap(const ClipboardContents& contents) {
    const auto png = std::find(contents.formats.begin(), contents.formats.end(), RegisterClipboardFormatW(L"PNG"));
    const auto dib = std::find(contents.formats.begin(), contents.formats.end(), static_cast<UINT>(CF_DIB));
    EXPECT_TRUE(png != contents.formats.end() && png < dib)
        << "PNG should come before CF_DIB; offered:" << FormatNames(contents.formats);
}

void ExpectSample(const ClipboardContents& contents, const ClipboardSample& sample) {
    ExpectPngBeforeBitmap(contents);
    EXPECT_TRUE(contents.bitmap);
    EXPECT_TRUE(contents.dib);
    ASSERT_TRUE(contents.bitmapPixels);
    ExpectSamplePixels(*contents.bitmapPixels, sample.picture);
    // Windows may round a global block up, so the PNG's own bytes are its start.
    ASSERT_TRUE(contents.png);
    ASSERT_GE(contents.png->size(), sample.png.size());
    EXPECT_TRUE(std::equal(sample.png.begin(), sample.png.end(), contents.png->begin()));
    EXPECT_EQ(contents.text, sample.text);
}

TEST(Clipboard, PictureEntryOffersBitmapPngAndText) {
    const ClipboardSample sample;
    win32::Win32Clipboard clipboard;
    clipboard.Replace(sample.Entry());
    ExpectSample(ReadClipboard(), sample);
}

TEST(Clipboard, EachEntryReplacesEverythingBefore) {
    const ClipboardSample sample;
    win32::Win32Clipboard clipboard;
    ASSERT_TRUE(clipboard.SetText(u"left from before"));

    clipboard.Replace(platform::ClipboardEntry{&sample.picture, nullptr, std::nullopt});
    ClipboardContents contents = ReadClipboard();
    ASSERT_TRUE(contents.bitmapPixels);
    ExpectSamplePixels(*contents.bitmapPixels, sample.picture);
    EXPECT_FALSE(contents.png);
    EXPECT_FALSE(contents.text);

    clipboard.Replace(platform::ClipboardEntry{nullptr, nullptr, u"2024.03.05"});
    contents = ReadClipboard();
    EXPECT_FALSE(contents.bitmap);
    EXPECT_FALSE(contents.png);
    EXPECT_EQ(contents.text, u"2024.03.05");
}

TEST(Clipboard, EntryStaysAfterThePuttingProcessEnded) {
    win32::Win32Clipboard().SetText(u"left from before");
    const std::wstring program = ProgramFolder() + L"clipboard_putter.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ASSERT_EQ(exitCode, 0u);
    ExpectSample(ReadClipboard(), ClipboardSample());
}

TEST(Clipboard, HeldByAnotherProcessFailsAtOnceWithTheStep) {
    ClipboardHolder holder;
    ASSERT_TRUE(holder.Holding());
    const ClipboardSample sample;
    const auto start = std::chrono::steady_clock::now();
    try {
        win32::Win32Clipboard().Replace(sample.Entry());
        ADD_FAILURE() << "replaced a held clipboard";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Opening the clipboard failed: ", 0), 0u) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace zerka::e2e
