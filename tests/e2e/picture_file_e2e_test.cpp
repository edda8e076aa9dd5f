// "CaptureCharts" with Targets whose pictures the stand-in terminal renders
// into BMP files, as the terminal's screenshot does: no chart window is
// touched, what lies over a chart stays out of its picture, and files that
// come late, never or broken are waited for and reported.

#include "capture_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace zerka::e2e {
namespace {

constexpr SIZE kClientSize{360, 240};
// Unlike any window's size: a picture of it is the renderer's, never a screen copy.
constexpr SIZE kRenderSize{400, 250};
constexpr size_t kRenderBytes = 54 + 400 * 3 * 250;

std::vector<ChartSpec> Charts(size_t count) {
    const ChartSpec charts[] = {
        {ChartLook::Pattern, RGB(0x30, 0x11, 0x22), L"EURUSD", L"H1"},
        {ChartLook::Pattern, RGB(0x70, 0x33, 0x44), L"USDJPY", L"M15"},
        {ChartLook::Pattern, RGB(0xB0, 0x55, 0x66), L"GBPUSD", L"D1"},
    };
    return std::vector<ChartSpec>(charts, charts + count);
}

// A top-most window of one colour over the given screen rectangle.
class CoveringWindow {
public:
    explicit CoveringWindow(RECT area) {
        static const ATOM kClass = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hbrBackground = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
            windowClass.lpszClassName = L"ZerkaTestCover";
            return RegisterClassExW(&windowClass);
        }();
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MAKEINTATOM(kClass), L"",
                                  WS_POPUP | WS_VISIBLE, area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        UpdateWindow(window_);
        TerminalStandin::PumpMessages();
    }
    ~CoveringWindow() { DestroyWindow(window_); }
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

private:
    HWND window_ = nullptr;
};

// Moves the pointer once the thread has dispatched its messages for a while,
// as a trader moving the mouse during the capture would.
POINT movedPointerTo{};
void CALLBACK MovePointer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    SetCursorPos(movedPointerTo.x, movedPointerTo.y);
}

class PictureFiles : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        renders = folder.substr(0, folder.size() - 1) + L" renders\\";
        RemoveTree(renders);
        ASSERT_TRUE(CreateDirectoryW(renders.c_str(), nullptr));
    }
    void TearDown() override {
        RemoveTree(renders);
        CaptureTest::TearDown();
    }

    std::wstring Rendering(size_t chart) const { return renders + L"chart " + std::to_wstring(chart + 1) + L".bmp"; }

    // Every chart of the stand-in; those marked in `fromFile` with their
    // rendering, the others from the screen.
    SettingsDocument Document(const TerminalStandin& standin, const std::vector<bool>& fromFile,
                              const std::wstring& saveFolder) const {
        SettingsDocument document;
        document.Set(L"SaveFolder", saveFolder)
            .Set(L"FileNameBase", L"Shot-")
            .Set(L"ShowImageCopiedToClipboardMessage", L"false");
        for (size_t i = 0; i < standin.ChartCount(); ++i) {
            const std::wstring file =
                fromFile[i] ? L"PictureFile=\"" + SettingsDocument::Escape(Rendering(i)) + L"\"" : L"";
            document.AddTarget(standin.DrawingArea(i), standin.Spec(i).symbol, standin.Spec(i).timeframe, file);
        }
        return document;
    }

    // The one-file-per-chart pictures of the run that wrote `count` of them.
    std::vector<DecodedPng> Pictures(size_t count, const SYSTEMTIME& before) {
        const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [count](const std::wstring& s) {
            std::vector<std::wstring> names;
            for (size_t i = 1; i <= count; ++i) names.push_back(L"Shot-" + s + L"-" + std::to_wstring(i) + L".png");
            names.push_back(L"Shot-" + s + L".txt");
            return names;
        });
        std::vector<DecodedPng> pictures;
        if (!stamp) {
            ADD_FAILURE() << "files:" << Utf8(Listing(FilesIn(folder)));
            return pictures;
        }
        for (size_t i = 1; i <= count; ++i) {
            pictures.push_back(PngFile(folder + L"Shot-" + *stamp + L"-" + std::to_wstring(i) + L".png"));
        }
        return pictures;
    }

    void ExpectRendering(const DecodedPng& png, const ChartSpec& spec, const std::wstring& what) {
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.width, kRenderSize.cx) << Utf8(what);
        ASSERT_EQ(png.height, kRenderSize.cy) << Utf8(what);
        ExpectChartAt(png, {0, 0}, kRenderSize, spec, what);
    }

    std::wstring renders;  // where the stand-in renders its charts, apart from the DLL's folder
};

size_t PixelsOfColour(const DecodedPng& png, uint32_t colour) {
    size_t count = 0;
    for (uint32_t pixel : png.pixels) count += pixel == colour;
    return count;
}

TEST_F(PictureFiles, AWindowOverTheChartIsInTheScreenCopyButNotInTheRendering) {
    TerminalStandin standin(Charts(1), kClientSize);
    POINT origin{0, 0};
    ClientToScreen(standin.MdiClient(), &origin);
    const SIZE area = standin.MdiClientSize();
    CoveringWindow cover({origin.x + 40, origin.y + 30, origin.x + area.cx, origin.y + area.cy});

    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {false}, folder).Xml()), 0) << Texts(Boxes());
    const std::vector<DecodedPng> screen = Pictures(1, before);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_GT(PixelsOfColour(screen[0], 0xFFFF00FFu), 1000u) << "the screen copy should show the covering window";
    EmptyFolder();

    standin.QueueScreenShot(0, Rendering(0), kRenderSize);
    const SYSTEMTIME later = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {true}, folder).Xml()), 0) << Texts(Boxes());
    const std::vector<DecodedPng> rendered = Pictures(1, later);
    ASSERT_EQ(rendered.size(), 1u);
    ExpectRendering(rendered[0], standin.Spec(0), L"the rendering");
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

// The terminal minimised, one chart minimised inside it, the pointer moved
// by the user while the capture waits: nothing of it is changed back.
TEST_F(PictureFiles, NoChartWindowIsMovedOrShownAndThePointerIsLeftAlone) {
    TerminalStandin standin(Charts(3), kClientSize);
    ShowWindow(standin.ChartFrame(1), SW_SHOWMINIMIZED);
    ShowWindow(standin.Frame(), SW_MINIMIZE);
    TerminalStandin::PumpMessages();
    std::vector<UINT> states;
    for (size_t i = 0; i < 3; ++i) states.push_back(ShowState(standin.ChartFrame(i)));
    standin.ClearPlacementMessages();
    standin.ClearKeys();
    ASSERT_TRUE(SetCursorPos(77, 55));
    movedPointerTo = {301, 203};
    SetTimer(nullptr, 0, 100, MovePointer);
    standin.QueueScreenShot(0, Rendering(0), kRenderSize);
    standin.QueueScreenShot(1, Rendering(1), kRenderSize);
    standin.QueueScreenShot(2, Rendering(2), kRenderSize, RenderingFault::Late);

    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {true, true, true}, folder).Xml()), 0) << Texts(Boxes());
    ExpectPointerAt(301, 203);
    const std::vector<DecodedPng> pictures = Pictures(3, before);
    ASSERT_EQ(pictures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectRendering(pictures[i], standin.Spec(i), L"chart " + std::to_wstring(i + 1));
        EXPECT_EQ(standin.ChartFramePlacementMessages(i), 0u) << "size and position messages to the chart's frame";
        EXPECT_EQ(ShowState(standin.ChartFrame(i)), states[i]);
        EXPECT_TRUE(standin.DrawingAreaKeys(i).empty());
    }
    EXPECT_TRUE(IsIconic(standin.Frame()));
    EXPECT_TRUE(Boxes().empty()) << Texts(Boxes());
}

TEST_F(PictureFiles, AFileThatComesLateIsWaitedFor) {
    TerminalStandin standin(Charts(1), kClientSize);
    standin.QueueScreenShot(0, Rendering(0), kRenderSize, RenderingFault::Late);
    const ULONGLONG start = GetTickCount64();
    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {true}, folder).Set(L"PictureFileWait", L"2000").Xml()), 0) << Texts(Boxes());
    EXPECT_GE(GetTickCount64() - start, kLateRenderingMs - 10);
    const std::vector<DecodedPng> pictures = Pictures(1, before);
    ASSERT_EQ(pictures.size(), 1u);
    ExpectRendering(pictures[0], standin.Spec(0), L"the late rendering");
}

TEST_F(PictureFiles, AFileThatNeverComesFailsAfterTheWaitNamingIt) {
    TerminalStandin standin(Charts(2), kClientSize);
    standin.QueueScreenShot(0, Rendering(0), kRenderSize);
    standin.QueueScreenShot(1, Rendering(1), kRenderSize, RenderingFault::Never);
    ASSERT_TRUE(SetCursorPos(77, 55));
    EmptyTheClipboard();
    for (const std::wstring& saveFolder : {folder, std::wstring(L"{Clipboard}")}) {
        SCOPED_TRACE(Utf8(saveFolder));
        const size_t boxesBefore = Boxes().size();
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(Capture(Document(standin, {true, true}, saveFolder).Set(L"PictureFileWait", L"1000").Xml()), -1);
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_GE(took, 1000u);
        EXPECT_LT(took, 2500u) << "the run should end soon after the wait";
        const std::vector<SeenMessageBox> boxes = BoxesSince(boxesBefore);
        ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
        ExpectWarningBox(boxes[0], kCaptureFailed, standin.Frame());
        EXPECT_EQ(boxes[0].text,
                  kCaptureFailed + (L"The picture file \"" + Rendering(1) + L"\" did not appear within 1000 ms."));
        EXPECT_TRUE(FilesIn(folder).empty()) << Utf8(Listing(FilesIn(folder)));
        EXPECT_TRUE(ReadClipboard().formats.empty()) << ReadClipboard().Describe();
        ExpectPointerAt(77, 55);
    }
}

TEST_F(PictureFiles, BrokenFilesFailTheCaptureWithWhatIsWrong) {
    struct Row {
        const wchar_t* what;
        std::function<void(TerminalStandin&, const std::wstring& path)> arrange;
        std::wstring problem;  // after the file's name; empty: only the start is checked
    };
    const Row rows[] = {
        {L"cut short",
         [](TerminalStandin& s, const std::wstring& path) {
             s.QueueScreenShot(0, path, kRenderSize, RenderingFault::CutShort);
         },
         L" is cut short: " + std::to_wstring(kRenderBytes) + L" bytes declared, 4096 present."},
        {L"16 bits",
         [](TerminalStandin& s, const std::wstring& path) {
             s.QueueScreenShot(0, path, kRenderSize, RenderingFault::RefusedFormat);
         },
         L" is not a BMP of 24 or 32 bits per pixel: it has 16 bits per pixel."},
        {L"a PNG",
         [](TerminalStandin&, const std::wstring& path) { WriteBytes(path, "\x89PNG\r\n\x1a\n0000000000000000"); },
         L" is not a BMP of 24 or 32 bits per pixel: it does not start as one."},
        {L"empty", [](TerminalStandin&, const std::wstring& path) { WriteBytes(path, ""); },
         L" is cut short: 0 bytes present, too few for a BMP header."},
        {L"a folder", [](TerminalStandin&, const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); }, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.what));
        TerminalStandin standin(Charts(1), kClientSize);
        const std::wstring path = Rendering(0);
        row.arrange(standin, path);
        ASSERT_TRUE(SetCursorPos(77, 55));
        const size_t boxesBefore = Boxes().size();
        EXPECT_EQ(Capture(Document(standin, {true}, folder).Set(L"PictureFileWait", L"400").Xml()), -1);
        const std::vector<SeenMessageBox> boxes = BoxesSince(boxesBefore);
        ASSERT_EQ(boxes.size(), 1u) << Texts(boxes);
        ExpectWarningBox(boxes[0], kCaptureFailed, standin.Frame());
        if (!row.problem.empty()) {
            EXPECT_EQ(boxes[0].text, kCaptureFailed + (L"The picture file \"" + path + L"\"" + row.problem));
        } else {
            EXPECT_NE(boxes[0].text.find(path), std::wstring::npos) << Utf8(boxes[0].text);
        }
        EXPECT_TRUE(FilesIn(folder).empty()) << Utf8(Listing(FilesIn(folder)));
        ExpectPointerAt(77, 55);
        EXPECT_TRUE(Exists(path)) << "the file is left where it is";
        while (standin.PendingScreenShots() > 0) TerminalStandin::PumpMessages();
        RemoveTree(renders);
        CreateDirectoryW(renders.c_str(), nullptr);
    }
}

TEST_F(PictureFiles, ScreenChartsAndFilesMixInDocumentOrder) {
    TerminalStandin standin(Charts(3), kClientSize);
    standin.QueueScreenShot(1, Rendering(1), kRenderSize);
    ASSERT_TRUE(SetCursorPos(77, 55));
    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {false, true, false}, folder).Xml()), 0) << Texts(Boxes());
    ExpectPointerAt(77, 55);
    const std::vector<DecodedPng> pictures = Pictures(3, before);
    ASSERT_EQ(pictures.size(), 3u);
    const SIZE maximised = standin.MdiClientSize();
    for (size_t i : {size_t(0), size_t(2)}) {
        ASSERT_TRUE(pictures[i].ok);
        ASSERT_EQ(pictures[i].width, maximised.cx);
        ExpectChartAt(pictures[i], {0, 0}, maximised, standin.Spec(i), L"screen chart " + std::to_wstring(i + 1));
    }
    ExpectRendering(pictures[1], standin.Spec(1), L"the rendered chart");
    EXPECT_EQ(ShowState(standin.ChartFrame(1)), static_cast<UINT>(SW_SHOWNORMAL));
}

TEST_F(PictureFiles, GridAndClipboardFromFiles) {
    TerminalStandin standin(Charts(3), kClientSize);
    for (size_t i = 0; i < 3; ++i) standin.QueueScreenShot(i, Rendering(i), kRenderSize);
    const SYSTEMTIME before = LocalNow();
    ASSERT_EQ(Capture(Document(standin, {true, true, true}, folder).Set(L"SaveMode", L"2").Xml()), 0) << Texts(Boxes());
    const auto stamp = RunStamp(FilesIn(folder), before, LocalNow(), [](const std::wstring& s) {
        return std::vector<std::wstring>{L"Shot-" + s + L".png", L"Shot-" + s + L".txt"};
    });
    ASSERT_TRUE(stamp) << "files:" << Utf8(Listing(FilesIn(folder)));
    const DecodedPng grid = PngFile(folder + L"Shot-" + *stamp + L".png");
    ASSERT_TRUE(grid.ok) << grid.error;
    ASSERT_EQ(grid.width, 2 * kRenderSize.cx);
    ASSERT_EQ(grid.height, 2 * kRenderSize.cy);
    const POINT origins[] = {{0, 0}, {kRenderSize.cx, 0}, {0, kRenderSize.cy}};
    for (size_t i = 0; i < 3; ++i) ExpectChartAt(grid, origins[i], kRenderSize, standin.Spec(i), L"grid cell");

    RemoveTree(renders);
    CreateDirectoryW(renders.c_str(), nullptr);
    // Each chart replaces the one before on the clipboard: the last is the rendered one.
    standin.QueueScreenShot(2, Rendering(2), kRenderSize);
    EmptyTheClipboard();
    ASSERT_EQ(Capture(Document(standin, {false, false, true}, L"{Clipboard}").Xml()), 0) << Texts(Boxes());
    const ClipboardContents clipboard = ReadClipboard();
    ASSERT_TRUE(clipboard.png) << clipboard.Describe();
    ExpectRendering(DecodePng(*clipboard.png), standin.Spec(2), L"the clipboard's PNG");
    ExpectRendering(clipboard.dib, standin.Spec(2), L"the clipboard's bitmap");
}

}  // namespace
}  // namespace zerka::e2e
