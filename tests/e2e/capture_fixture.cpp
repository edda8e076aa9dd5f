#include "capture_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zerka::e2e {

SettingsDocument& SettingsDocument::Set(const std::wstring& name, const std::wstring& value) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = value;
            return *this;
        }
    }
    attributes_.emplace_back(name, value);
    return *this;
}

SettingsDocument& SettingsDocument::AddTarget(HWND window, const std::wstring& symbol, const std::wstring& timeframe,
                                              const std::wstring& extraAttributes, const std::wstring& innerXml) {
    std::wstring xml = L"<Target Symbol=\"" + Escape(symbol) + L"\" TimeframeText=\"" + Escape(timeframe) +
                       L"\" Window=\"" + TerminalStandin::HandleText(window) + L"\"";
    if (!extraAttributes.empty()) xml += L" " + extraAttributes;
    xml += innerXml.empty() ? L"/>" : L">" + innerXml + L"</Target>";
    children_.push_back(xml);
    return *this;
}

SettingsDocument& SettingsDocument::AddChild(const std::wstring& xml) {
    children_.push_back(xml);
    return *this;
}

std::wstring SettingsDocument::Xml() const {
    std::wstring xml = L"<" + root_;
    for (const auto& attribute : attributes_) xml += L" " + attribute.first + L"=\"" + Escape(attribute.second) + L"\"";
    xml += L">";
    for (const std::wstring& child : children_) xml += child;
    return xml + L"</" + root_ + L">";
}

std::wstring SettingsDocument::Escape(const std::wstring& text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
            case L'&': escaped += L"&amp;"; break;
            case L'<': escaped += L"&lt;"; break;
            case L'>': escaped += L"&gt;"; break;
            case L'"': escaped += L"&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::wstring FileStamp(const SYSTEMTIME& local) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%04u%02u%02u-%02u%02u%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                  local.wMinute, local.wSecond);
    return text;
}

SYSTEMTIME LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

SYSTEMTIME SecondsLater(const SYSTEMTIME& local, int seconds) {
    FILETIME file;
    SystemTimeToFileTime(&local, &file);
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000LL);
    file = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME later;
    FileTimeToSystemTime(&file, &later);
    return later;
}

std::vector<std::wstring> StampsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    std::vector<std::wstring> stamps;
    const std::wstring last = FileStamp(to);
    for (int second = 0; second < 3600; ++second) {
        stamps.push_back(FileStamp(SecondsLater(from, second)));
        if (stamps.back() >= last) break;
    }
    return stamps;
}

bool ClipboardContents::Has(UINT format) const {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

bool ClipboardContents::OffersPngFirst() const {
    const auto png = std::find(formats.begin(), formats.end(), RegisterClipboardFormatW(L"PNG"));
    const auto bitmap = std::find_if(formats.begin(), formats.end(), [](UINT format) {
        return format == CF_BITMAP || format == CF_DIB || format == CF_DIBV5;
    });
    return png != formats.end() && png < bitmap;
}

std::string ClipboardContents::Describe() const {
    std::string text = "clipboard formats:";
    for (UINT format : formats) {
        char name[128] = "";
        switch (format) {
            case CF_BITMAP: std::strcpy(name, "CF_BITMAP"); break;
            case CF_DIB: std::strcpy(name, "CF_DIB"); break;
            case CF_DIBV5: std::strcpy(name, "CF_DIBV5"); break;
            case CF_UNICODETEXT: std::strcpy(name, "CF_UNICODETEXT"); break;
            case CF_TEXT: std::strcpy(name, "CF_TEXT"); break;
            case CF_OEMTEXT: std::strcpy(name, "CF_OEMTEXT"); break;
            case CF_LOCALE: std::strcpy(name, "CF_LOCALE"); break;
            default:
                if (!GetClipboardFormatNameA(format, name, sizeof name)) std::snprintf(name, sizeof name, "%u", format);
        }
        text += std::string(" ") + name;
    }
    if (!dib.ok && !dib.error.empty()) text += " (bitmap: " + dib.error + ")";
    return text;
}

namespace {

// A DIB as the clipboard hands it out: a header, masks or a palette, bottom-up
// rows unless the height is negative.
DecodedPng PixelsOfDib(const uint8_t* dib, size_t size) {
    DecodedPng picture;
    if (size < sizeof(BITMAPINFOHEADER)) return picture;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    if (header.biBitCount != 32 && header.biBitCount != 24) {
        picture.error = "DIB of " + std::to_string(header.biBitCount) + " bits per pixel";
        return picture;
    }
    size_t offset = header.biSize;
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) offset += 12;
    offset += header.biClrUsed * 4;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const size_t stride = ((static_cast<size_t>(width) * header.biBitCount + 31) / 32) * 4;
    if (width <= 0 || height <= 0 || offset + stride * height > size) {
        picture.error = "DIB shorter than its header says";
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    const size_t bytesPerPixel = header.biBitCount / 8;
    for (int y = 0; y < height; ++y) {
        const int sourceRow = header.biHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = dib + offset + stride * sourceRow;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            picture.pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }
    picture.ok = true;
    return picture;
}

template <typename Use>
void WithClipboardData(UINT format, Use use) {
    HANDLE data = GetClipboardData(format);
    if (!data) return;
    const void* bytes = GlobalLock(data);
    if (!bytes) return;
    use(static_cast<const uint8_t*>(bytes), GlobalSize(data));
    GlobalUnlock(data);
}

}  // namespace

ClipboardContents ReadClipboard() {
    ClipboardContents contents;
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !(opened = OpenClipboard(nullptr)); ++attempt) Sleep(20);
    if (!opened) return contents;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        contents.formats.push_back(format);
    }
    if (contents.Has(CF_UNICODETEXT)) {
        WithClipboardData(CF_UNICODETEXT, [&](const uint8_t* bytes, size_t size) {
            const auto* units = reinterpret_cast<const wchar_t*>(bytes);
            contents.text = std::wstring(units, wcsnlen(units, size / sizeof(wchar_t)));
        });
    }
    const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
    if (contents.Has(pngFormat)) {
        WithClipboardData(pngFormat,
                          [&](const uint8_t* bytes, size_t size) { contents.png.emplace(bytes, bytes + size); });
    }
    if (contents.Has(CF_DIB) || contents.Has(CF_BITMAP) || contents.Has(CF_DIBV5)) {
        contents.dib.error = "no CF_DIB to be had";
        WithClipboardData(CF_DIB, [&](const uint8_t* bytes, size_t size) { contents.dib = PixelsOfDib(bytes, size); });
    }
    CloseClipboard();
    return contents;
}

void EmptyTheClipboard() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
            return;
        }
        Sleep(20);
    }
}

PixelComparison CompareWithChart(const DecodedPng& png, POINT origin, SIZE size, const ChartSpec& spec) {
    PixelComparison comparison;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const uint32_t expected = 0xFF000000u | TerminalStandin::KnownPixel(spec, x, y, size);
            const uint32_t actual = png.At(origin.x + x, origin.y + y);
            if (actual == expected) continue;
            if (comparison.differing++ == 0) {
                wchar_t text[96];
                std::swprintf(text, 96, L"(%d, %d) is %08X, expected %08X", x, y, actual, expected);
                comparison.first = text;
            }
            comparison.bounds.left = std::min<LONG>(comparison.bounds.left, x);
            comparison.bounds.top = std::min<LONG>(comparison.bounds.top, y);
            comparison.bounds.right = std::max<LONG>(comparison.bounds.right, x + 1);
            comparison.bounds.bottom = std::max<LONG>(comparison.bounds.bottom, y + 1);
        }
    }
    return comparison;
}

std::wstring Decimal(COLORREF colour) {
    return std::to_wstring((GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
}

std::optional<std::wstring> RunStamp(const std::vector<std::wstring>& present, const SYSTEMTIME& before,
                                     const SYSTEMTIME& after,
                                     const std::function<std::vector<std::wstring>(const std::wstring&)>& namesOf) {
    for (const std::wstring& stamp : StampsBetween(before, after)) {
        std::vector<std::wstring> expected = namesOf(stamp);
        std::sort(expected.begin(), expected.end());
        if (expected == present) return stamp;
    }
    return std::nullopt;
}

std::wstring Listing(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (const std::wstring& name : names) text += L"\n  " + name;
    return names.empty() ? L" (none)" : text;
}

DecodedPng PngFile(const std::wstring& path) { return DecodePng(ReadBytes(path)); }

std::vector<std::wstring> PngFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> pictures;
    for (const std::wstring& name : FilesIn(folder)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".png") == 0) pictures.push_back(name);
    }
    return pictures;
}

void ExpectChartAt(const DecodedPng& png, POINT origin, SIZE size, const ChartSpec& spec, const std::wstring& what) {
    const PixelComparison comparison = CompareWithChart(png, origin, size, spec);
    EXPECT_EQ(comparison.differing, 0u) << Utf8(what) << ": " << Utf8(comparison.first);
}

std::string Texts(const std::vector<SeenMessageBox>& boxes) {
    std::wstring text;
    for (const SeenMessageBox& box : boxes) text += L"\n  [" + box.caption + L"] " + box.text;
    return Utf8(boxes.empty() ? L" (no boxes)" : text);
}

void ExpectWarningBox(const SeenMessageBox& box, const std::wstring& textStart, HWND owner) {
    EXPECT_EQ(box.text.rfind(textStart, 0), 0u) << Utf8(box.text);
    EXPECT_GT(box.text.size(), textStart.size()) << "the error's own message is missing";
    EXPECT_EQ(box.caption, L"Zerka");
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(box.icon, L"warning");
    EXPECT_EQ(box.owner, owner) << "the box should be owned by the terminal's top-level window";
}

UINT ShowState(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    return placement.showCmd;
}

void CaptureTest::SetUp() {
    DllTest::SetUp();
    client = dll.OpenClient();
    Call configure;
    configure.client = client;
    configure.i1 = kFormatChoices;
    configure.i2 = kDigitsAndWriteTexts;
    ASSERT_EQ(dll.Send(L"InitializeCaptureSettings", configure), 0);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::wstring(temp) + L"zerka capture " + std::to_wstring(GetCurrentProcessId()) + L" " +
             std::wstring(test->name(), test->name() + std::strlen(test->name())) + L"\\";
    RemoveTree(folder);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    watcher_ = std::make_unique<MessageBoxWatcher>();
}

void CaptureTest::TearDown() {
    watcher_.reset();
    RemoveTree(folder);
}

std::vector<SeenMessageBox> CaptureTest::BoxesSince(size_t count) {
    const std::vector<SeenMessageBox> all = Boxes();
    if (count >= all.size()) return {};
    return std::vector<SeenMessageBox>(all.begin() + static_cast<std::ptrdiff_t>(count), all.end());
}

void CaptureTest::EmptyFolder() {
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
}

void ExpectPointerAt(LONG x, LONG y) {
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, x);
    EXPECT_EQ(cursor.y, y);
}

void CaptureTest::RunFailureRows(const std::vector<FailureRow>& rows, const StandinLayout& layout,
                                 const std::function<int(const std::wstring&, int)>& send,
                                 const FailureBoxTexts& boxTexts) {
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        TerminalStandin standin(layout.charts, layout.mdiClientSize);
        ASSERT_TRUE(SetCursorPos(77, 55));
        // Each chart's frame show state and its drawing area's enabled state.
        auto windowStates = [&standin] {
            std::vector<std::pair<UINT, bool>> states;
            for (size_t chart = 0; chart < standin.ChartCount(); ++chart) {
                states.emplace_back(ShowState(standin.ChartFrame(chart)),
                                    IsWindowEnabled(standin.DrawingArea(chart)) != FALSE);
            }
            return states;
        };
        const std::vector<std::pair<UINT, bool>> statesBefore = windowStates();
        const size_t boxesBefore = Boxes().size();
        const std::wstring xml = row.document(standin, folder);
        const std::vector<std::wstring> filesBefore = FilesIn(folder);
        EXPECT_EQ(send(xml, row.unconfiguredClient ? dll.OpenClient() : client), -1);

        EXPECT_EQ(FilesIn(folder), filesBefore) << "files:" << Utf8(Listing(FilesIn(folder)));
        EXPECT_EQ(windowStates(), statesBefore) << "(show state, enabled) per chart";
        ExpectPointerAt(77, 55);
        const std::vector<SeenMessageBox> boxes = BoxesSince(boxesBefore);
        ASSERT_EQ(boxes.size(), row.box == FailureBox::None ? 0u : 1u) << Texts(boxes);
        switch (row.box) {
            case FailureBox::None: break;
            case FailureBox::Dispatcher:
                EXPECT_EQ(boxes[0].caption, L"");
                EXPECT_EQ(boxes[0].icon, L"");
                break;
            case FailureBox::CaptureFailed: ExpectWarningBox(boxes[0], boxTexts.captureFailed, standin.Frame()); break;
            case FailureBox::SaveFailed: ExpectWarningBox(boxes[0], boxTexts.saveFailed, standin.Frame()); break;
        }
        EmptyFolder();
    }
}

int CaptureTest::Capture(const std::wstring& xml, int onClient) {
    Call call;
    call.client = onClient >= 0 ? onClient : client;
    call.s1 = xml.c_str();
    const int result = dll.Send(L"CaptureCharts", call);
    for (const SeenMessageBox& box : watcher_->Seen()) {
        if (!toldMissingCommand_ && box.text.find(L"not implemented") != std::wstring::npos) {
            toldMissingCommand_ = true;
            ADD_FAILURE() << "this ZerkaExtension.dll has no \"CaptureCharts\" yet (the capture commands are not "
                             "merged into this build): every check of this test fails for that reason";
            break;
        }
    }
    return result;
}

}  // namespace zerka::e2e
