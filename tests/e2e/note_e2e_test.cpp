// The note commands through the DLL's exports, against real windows: the
// unseen rendering, the editor driven by real keys and clicks from a watcher
// thread, and fetching the kept pixels.

#include "date_picker_watcher.h"
#include "dll_test.h"
#include "message_box_watcher.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_note_window.h"
#include "shown_note_window.h"
#include "zerka_dll.h"

#include <colordlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using zerka::e2e::Call;
using zerka::e2e::ClassName;
using zerka::e2e::ClickCentre;
using zerka::e2e::TypeKey;

constexpr wchar_t kUntouchedUnit = L'#';
constexpr int kUntouchedInt = 0x5A5A5A5A;
constexpr uint32_t kUntouchedPixel = 0x12345678;

// What one note command wrote.
struct NoteOutputs {
    int result = 0;
    std::array<wchar_t, 256> so1, so2, so3;
    int io1 = kUntouchedInt, io2 = kUntouchedInt, io3 = kUntouchedInt;
    double do1 = 0, do2 = 0, do3 = 0;

    int Width() const { return static_cast<int>(do2) >> 16; }
    int Height() const { return static_cast<int>(do2) & 0xFFFF; }
    int X() const { return io2 >> 16; }
    int Y() const { return static_cast<int16_t>(io2 & 0xFFFF); }
};

// A chart stand-in: a plain window whose client area starts at a known
// screen point.
class Chart {
public:
    explicit Chart(POINT origin) {
        window_ = CreateWindowExW(0, L"STATIC", L"chart", WS_POPUP | WS_VISIBLE, origin.x, origin.y, 1000, 700,
                                  nullptr, nullptr, nullptr, nullptr);
    }
    ~Chart() { DestroyWindow(window_); }
    std::wstring Handle() const { return std::to_wstring(reinterpret_cast<uintptr_t>(window_)); }

private:
    HWND window_;
};

bool ClosesWithin(HWND window, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (!IsWindow(window) || !IsWindowVisible(window)) return true;
        Sleep(10);
    }
    return false;
}

// The editor's controls as a user sees them.
struct EditorSeen {
    HWND window = nullptr;
    HWND textBox = nullptr;
    std::vector<HWND> buttons;  // left to right: font, text colour, back colour, fit, OK, cancel, delete
    RECT bounds{};
    LONG_PTR style = 0;
    LONG_PTR exStyle = 0;
    BYTE alpha = 0;
    LONG_PTR textBoxStyle = 0;
    LRESULT typingLimit = 0;
    RECT textArea{};  // the text box's client area
    SIZE client{};
    RECT textBoxBounds{};  // in the window's client coordinates, as the buttons'
    std::vector<RECT> buttonBounds;
    bool closedByAction = false;
};

void Read(HWND window, EditorSeen& seen) {
    seen.window = window;
    GetWindowRect(window, &seen.bounds);
    seen.style = GetWindowLongPtrW(window, GWL_STYLE);
    seen.exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    DWORD flags = 0;
    GetLayeredWindowAttributes(window, nullptr, &seen.alpha, &flags);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = ClassName(child);
        if (_wcsicmp(kind.c_str(), L"Edit") == 0) seen.textBox = child;
        if (_wcsicmp(kind.c_str(), L"Button") == 0) seen.buttons.push_back(child);
    }
    if (seen.textBox) {
        seen.textBoxStyle = GetWindowLongPtrW(seen.textBox, GWL_STYLE);
        seen.typingLimit = SendMessageW(seen.textBox, EM_GETLIMITTEXT, 0, 0);
        GetClientRect(seen.textBox, &seen.textArea);
    }
    std::sort(seen.buttons.begin(), seen.buttons.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    RECT client{};
    GetClientRect(window, &client);
    seen.client = {client.right, client.bottom};
    const auto boundsInWindow = [window](HWND control) {
        RECT bounds{};
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
        return bounds;
    };
    if (seen.textBox) seen.textBoxBounds = boundsInWindow(seen.textBox);
    for (HWND button : seen.buttons) seen.buttonBounds.push_back(boundsInWindow(button));
}

enum Button { kFont, kTextColour, kBackColour, kFit, kOk, kCancel, kDelete };

void Press(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Type(const std::string& upperCaseLetters) {
    for (char c : upperCaseLetters) TypeKey(static_cast<WORD>(c));
}

// Lets the editor's thread take the input sent so far.
void Settle() { Sleep(150); }

class NoteTest : public zerka::e2e::DllTest {
protected:
    NoteOutputs Send(const wchar_t* command, const std::wstring& document, int capacity = 256) {
        NoteOutputs out;
        out.so1.fill(kUntouchedUnit);
        out.so2.fill(kUntouchedUnit);
        out.so3.fill(kUntouchedUnit);
        Call call;
        call.client = client;
        call.s1 = document.c_str();
        call.i1 = call.i2 = call.i3 = capacity;
        call.so1 = out.so1.data();
        call.so2 = out.so2.data();
        call.so3 = out.so3.data();
        call.io1 = &out.io1;
        call.io2 = &out.io2;
        call.io3 = &out.io3;
        call.do1 = &out.do1;
        call.do2 = &out.do2;
        call.do3 = &out.do3;
        out.result = dll.Send(command, call);
        return out;
    }
    NoteOutputs Render(const std::wstring& attributes) { return Send(L"RenderMultilineText", Note(attributes)); }

    // Shows the editor on this thread while a watcher thread acts on it; the
    // editor is closed with WM_CLOSE if the action leaves it open.
    NoteOutputs Edit(const std::wstring& attributes, const std::function<void(EditorSeen&)>& act, EditorSeen& seen) {
        std::thread watcher([&] {
            HWND window = zerka::e2e::WaitForShownNoteWindow();
            if (!window) return;
            Settle();
            Read(window, seen);
            act(seen);
            seen.closedByAction = ClosesWithin(window, 3000);
            if (!seen.closedByAction) PostMessageW(window, WM_CLOSE, 0, 0);
        });
        NoteOutputs out = Send(L"EditMultilineText", Note(attributes));
        watcher.join();
        return out;
    }

    static std::wstring Note(const std::wstring& attributes) {
        return L"<EditMultilineText ImageDirectory='C:\\notes' " + attributes + L"/>";
    }

    // The kept pixels in a buffer of `capacity` values.
    std::vector<uint32_t> Fetch(int capacity, int emptyAfter = 0, int key = 0, int* result = nullptr) {
        std::vector<uint32_t> buffer(static_cast<size_t>(std::max(capacity, 1)), kUntouchedPixel);
        Call call;
        call.client = client;
        call.io1 = reinterpret_cast<int*>(buffer.data());
        call.i1 = capacity;
        call.i2 = emptyAfter;
        call.i3 = key;
        const int fetched = dll.Send(L"GetLastRenderedImage", call);
        if (result) *result = fetched;
        return buffer;
    }

    int client = dll.OpenClient();
};

std::wstring Base64Of(const std::string& ascii) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring out;
    for (size_t i = 0; i < ascii.size(); i += 3) {
        uint32_t chunk = static_cast<uint8_t>(ascii[i]) << 16;
        if (i + 1 < ascii.size()) chunk |= static_cast<uint8_t>(ascii[i + 1]) << 8;
        if (i + 2 < ascii.size()) chunk |= static_cast<uint8_t>(ascii[i + 2]);
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < ascii.size() ? alphabet[(chunk >> 6) & 63] : L'=';
        out += i + 2 < ascii.size() ? alphabet[chunk & 63] : L'=';
    }
    return out;
}

// The frame the note window puts around its client area.
RECT NoteFrame() {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
    return frame;  // left and top negative
}

// The system's font or colour chooser that `owner` opened.
struct ChooserSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindChooser(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ChooserSearch*>(param);
    if (ClassName(window) != L"#32770" || GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window)) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND WaitForChooser(HWND owner) {
    ChooserSearch search{owner, nullptr};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!search.found && std::chrono::steady_clock::now() < deadline) {
        EnumWindows(FindChooser, reinterpret_cast<LPARAM>(&search));
        if (!search.found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return search.found;
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[256] = L"";
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// Selects an entry of one of a chooser's lists, telling the chooser as the
// list does when the user picks it.
void PickFromList(HWND chooser, int id, const wchar_t* entry) {
    HWND list = GetDlgItem(chooser, id);
    const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(entry));
    if (index == CB_ERR) return;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Closes a chooser with its OK or Cancel button, as a user does.
bool CloseChooser(HWND chooser, bool confirm) {
    ClickCentre(GetDlgItem(chooser, confirm ? IDOK : IDCANCEL));
    return ClosesWithin(chooser, 3000);
}

// The face a button shows, painted by its owner into a bitmap of our own.
std::vector<uint32_t> FaceOf(HWND button) {
    RECT bounds{};
    GetClientRect(button, &bounds);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bounds.right;
    info.bmiHeader.biHeight = -bounds.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<uint32_t> face;
    if (dc && bitmap) {
        HGDIOBJ previous = SelectObject(dc, bitmap);
        SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* pixels = static_cast<const uint32_t*>(bits);
        face.assign(pixels, pixels + bounds.right * bounds.bottom);
        for (uint32_t& pixel : face) pixel &= 0xFFFFFF;
        SelectObject(dc, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return face;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    if (auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0))) {
        GetObjectW(handle, sizeof(font), &font);
    }
    return font;
}

// Moves the mouse to a screen point through the system's input queue.
// Absolute, because relative moves are scaled by the pointer speed.
void MoveMouseTo(POINT screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = static_cast<LONG>((int64_t{screen.x} * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((int64_t{screen.y} * 65536 + height - 1) / height);
    SendInput(1, &input, sizeof(INPUT));
}

void SendButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof(INPUT));
}

// A mouse press at `screen`, moved by (dx, dy) in a few steps and released
// there. Gives where the mouse was pressed and where released.
std::pair<POINT, POINT> DragBy(POINT screen, int dx, int dy) {
    MoveMouseTo(screen);
    Settle();
    POINT pressed{};
    GetCursorPos(&pressed);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    Settle();
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        MoveMouseTo({screen.x + dx * step / kSteps, screen.y + dy * step / kSteps});
        Sleep(30);
    }
    Settle();
    POINT released{};
    GetCursorPos(&released);
    SendButton(MOUSEEVENTF_LEFTUP);
    Settle();
    return {pressed, released};
}

}  // namespace

TEST_F(NoteTest, RenderGivesExactlyTheTextAreaInTheBackColour) {
    const NoteOutputs out = Render(L"X='400' Y='300' Width='300' Height='100' Background='1193046'");
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(out.Width(), 300);
    EXPECT_EQ(out.Height(), 100);
    EXPECT_EQ(out.do3, static_cast<double>(static_cast<int32_t>(0xFF123456)));
    EXPECT_EQ(std::wstring(out.so2.data()).empty(), false);
    EXPECT_EQ(std::wstring(out.so3.data()).size(), 40u);

    int result = -5;
    const std::vector<uint32_t> pixels = Fetch(300 * 100 + 10, 0, 0, &result);
    ASSERT_EQ(result, 0);
    for (const size_t corner : {size_t{0}, size_t{299}, size_t{300 * 99}, size_t{300 * 100 - 1}}) {
        EXPECT_EQ(pixels[corner], 0xFF123456u) << corner;
    }
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.begin() + 300 * 100, [](uint32_t p) { return p == 0xFF123456; }));
    EXPECT_EQ(pixels[300 * 100], kUntouchedPixel);  // exactly W x H values
}

TEST_F(NoteTest, RenderDrawsTheTextInItsColour) {
    const NoteOutputs out = Render(L"X='0' Y='0' Width='300' Height='100' Anchor='0' TextColor='16711680'"
                                   L" Background='16777215' FontSize='28' FontBold='true' UserText='" +
                                   Base64Of("WWW\r\nMMM") + L"'");
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(std::wstring(out.so1.data()), Base64Of("WWW\r\nMMM"));
    EXPECT_EQ(out.io1, 0x8000 | 1);
    EXPECT_EQ(out.io3, static_cast<int32_t>(0xFFFF0000));
    EXPECT_EQ(out.do1, 28.0);
    const std::vector<uint32_t> pixels = Fetch(300 * 100);
    const auto red = std::count(pixels.begin(), pixels.end(), 0xFFFF0000u);
    const auto white = std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    EXPECT_GT(red, 200);
    EXPECT_GT(white, 300 * 100 / 2);
    EXPECT_EQ(pixels[300 * 100 - 1], 0xFFFFFFFFu);  // the text starts at the top left
    // Both lines are drawn: red in the upper and the lower half of the text.
    const auto redInRows = [&](int from, int to) {
        return std::count(pixels.begin() + from * 300, pixels.begin() + to * 300, 0xFFFF0000u);
    };
    EXPECT_GT(redInRows(0, 40), 50);
    EXPECT_GT(redInRows(40, 100), 50);
}

TEST_F(NoteTest, TheMinimumWindowSizeKeepsASmallNoteLarger) {
    const RECT frame = NoteFrame();
    const int minimumWidth = 212 - (frame.right - frame.left) - GetSystemMetrics(SM_CXVSCROLL);
    const NoteOutputs out = Render(L"X='100' Y='100' Width='50' Height='5' Anchor='0'");
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(out.Width(), minimumWidth);
    EXPECT_EQ(out.Height(), std::max<int>(5, 50 - (frame.bottom - frame.top) - 24));
    int result = -5;
    const std::vector<uint32_t> pixels = Fetch(out.Width() * out.Height() + 1, 1, 0, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(pixels[static_cast<size_t>(out.Width() * out.Height() - 1)], 0xFF00FFFFu);  // default cyan
    EXPECT_EQ(pixels[static_cast<size_t>(out.Width() * out.Height())], kUntouchedPixel);
}

TEST_F(NoteTest, RenderReportsTheDocumentsAnchorPointNotTheHiddenPlace) {
    Chart chart({120, 80});
    const NoteOutputs out =
        Render(L"X='500' Y='300' Width='300' Height='100' Anchor='4' Window='" + chart.Handle() + L"'");
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(out.io2, 32768300);
    EXPECT_EQ(out.do2, static_cast<double>((300 << 16) | 100));
    EXPECT_EQ(out.io1, 0x8000 | (4 << 2));
    // Without a window the points are screen points and come back the same.
    const NoteOutputs screen = Render(L"X='70000' Y='5' Width='300' Height='100' Anchor='0'");
    ASSERT_EQ(screen.result, 0);
    EXPECT_EQ(screen.io2, static_cast<int32_t>((70000u << 16) | 5u));
}

TEST_F(NoteTest, RefusedAndFailedDocumentsWriteNothing) {
    const NoteOutputs refused = Render(L"X='-1' Y='0' Width='300' Height='100'");
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(refused.io1, kUntouchedInt);
    EXPECT_EQ(refused.so1[0], kUntouchedUnit);

    zerka::e2e::MessageBoxWatcher boxes;
    const NoteOutputs noFont = Render(L"X='0' Y='0' Width='300' Height='100' FontSize='0'");
    EXPECT_EQ(noFont.result, -1);
    EXPECT_EQ(noFont.io1, kUntouchedInt);
    const NoteOutputs tooLarge = Render(L"X='0' Y='0' Width='2000000000' Height='3000'");
    EXPECT_EQ(tooLarge.result, -1);
    EXPECT_EQ(tooLarge.io1, kUntouchedInt);
    EXPECT_EQ(boxes.Seen().size(), 2u);
}

TEST_F(NoteTest, FetchCopiesKeysAndEmpties) {
    ASSERT_EQ(Render(L"X='0' Y='0' Width='300' Height='100' Background='16777215'").result, 0);
    const int count = 300 * 100;
    int result = -5;
    Fetch(count, 1, 0, &result);
    ASSERT_EQ(result, 0);
    Fetch(count, 0, 0, &result);
    EXPECT_EQ(result, 1);

    ASSERT_EQ(Render(L"X='0' Y='0' Width='300' Height='100' Background='16777215'").result, 0);
    std::vector<uint32_t> keyed = Fetch(count + 2, 0, static_cast<int>(0xFFFFFFFFu), &result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(std::all_of(keyed.begin(), keyed.begin() + count, [](uint32_t p) { return p == 0x00FFFFFF; }));
    EXPECT_EQ(keyed[count], kUntouchedPixel);
    std::vector<uint32_t> keyOff = Fetch(10, 0, 0x00FFFFFF, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(keyOff[0], 0xFFFFFFFFu);
    Call noBuffer;
    noBuffer.client = client;
    noBuffer.i1 = 10;
    EXPECT_EQ(dll.Send(L"GetLastRenderedImage", noBuffer), 1);
}

TEST_F(NoteTest, EditorLooksAsLaidOut) {
    EditorSeen seen;
    const NoteOutputs out = Edit(L"X='300' Y='300' Width='300' Height='100'", [](EditorSeen&) {}, seen);
    ASSERT_NE(seen.window, nullptr);
    EXPECT_FALSE(seen.style & WS_CAPTION);
    EXPECT_TRUE(seen.style & WS_THICKFRAME);
    EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(seen.exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(seen.exStyle & WS_EX_LAYERED);
    EXPECT_EQ(seen.alpha, 229);
    ASSERT_EQ(seen.buttons.size(), 7u);
    ASSERT_NE(seen.textBox, nullptr);
    EXPECT_TRUE(seen.textBoxStyle & WS_VSCROLL);
    EXPECT_FALSE(seen.textBoxStyle & WS_BORDER);
    EXPECT_EQ(seen.typingLimit, 0x4000);
    EXPECT_EQ(seen.textArea.right, 300);
    EXPECT_EQ(seen.textArea.bottom, 100);
    const auto layout = zerka::win32::NoteLayoutAt(zerka::win32::DpiFor(nullptr), seen.client);
    EXPECT_TRUE(EqualRect(&seen.textBoxBounds, &layout.textBox));
    for (size_t i = 0; i < seen.buttonBounds.size(); ++i) {
        EXPECT_TRUE(EqualRect(&seen.buttonBounds[i], &layout.buttons[i])) << "button " << i;
    }
    EXPECT_FALSE(seen.closedByAction);
    EXPECT_EQ(out.result, 0);  // closed by other means: cancelled
    EXPECT_EQ(out.io1, 0);
}

TEST_F(NoteTest, KeysCloseTheEditorOnlyWithTheirModifiers) {
    struct Case {
        const char* name;
        std::vector<WORD> keys;
        bool closes;
        int result;
        int io1;
    };
    const Case cases[] = {
        {"Escape", {VK_ESCAPE}, true, 0, 0},
        {"Shift+Escape", {VK_SHIFT, VK_ESCAPE}, false, 0, 0},
        {"Ctrl+Enter", {VK_CONTROL, VK_RETURN}, true, 0, 0x8000 | (8 << 2)},
        {"Ctrl+Shift+Enter", {VK_CONTROL, VK_SHIFT, VK_RETURN}, false, 0, 0},
    };
    for (const Case& c : cases) {
        EditorSeen seen;
        const NoteOutputs out = Edit(
            L"X='300' Y='300' Width='300' Height='100'",
            [&](EditorSeen&) {
                Type("HELLO");
                Settle();
                if (c.keys.size() == 1) Press({c.keys[0]});
                if (c.keys.size() == 2) Press({c.keys[0], c.keys[1]});
                if (c.keys.size() == 3) Press({c.keys[0], c.keys[1], c.keys[2]});
            },
            seen);
        EXPECT_EQ(seen.closedByAction, c.closes) << c.name;
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(out.io1, c.io1) << c.name;
        if (c.io1 != 0) {
            EXPECT_EQ(std::wstring(out.so1.data()), Base64Of("hello")) << c.name;
        }
    }
}

TEST_F(NoteTest, ButtonsAcceptCancelAndDelete) {
    struct Case {
        const char* name;
        bool typeText;
        Button button;
        int result;
        int io1;
    };
    const Case cases[] = {
        {"OK with text", true, kOk, 0, 0x8000 | (8 << 2)},
        {"OK without text", false, kOk, 0x8000, kUntouchedInt},
        {"Cancel", true, kCancel, 0, 0},
        {"Delete", true, kDelete, 0x8000, kUntouchedInt},
    };
    for (const Case& c : cases) {
        EditorSeen seen;
        const NoteOutputs out = Edit(
            L"X='300' Y='300' Width='300' Height='100'",
            [&](EditorSeen& editor) {
                if (c.typeText) Type("ABC");
                Settle();
                if (editor.buttons.size() == 7) ClickCentre(editor.buttons[static_cast<size_t>(c.button)]);
            },
            seen);
        EXPECT_TRUE(seen.closedByAction) << c.name;
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(out.io1, c.io1) << c.name;
    }
}

TEST_F(NoteTest, AcceptedEditKeepsThePixelsWithoutSelection) {
    // The text box selects its whole text when it takes the focus; the
    // rendering must not show that selection.
    EditorSeen seen;
    const NoteOutputs out = Edit(L"X='300' Y='300' Width='300' Height='100' Background='16777215' TextColor='0'"
                                 L" UserText='" + Base64Of("III") + L"'",
                                 [](EditorSeen&) { Press({VK_CONTROL, VK_RETURN}); }, seen);
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(out.Width(), 300);
    ASSERT_EQ(out.Height(), 100);
    const std::vector<uint32_t> pixels = Fetch(300 * 100);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t highlightPixel =
        0xFF000000u | (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), highlightPixel), 0);
    int darkColumns = 0;
    for (int x = 0; x < 300; ++x) {
        bool dark = false;
        for (int y = 0; y < 100; ++y) dark = dark || (pixels[static_cast<size_t>(y * 300 + x)] & 0xFF) < 0x80;
        darkColumns += dark ? 1 : 0;
    }
    EXPECT_GT(darkColumns, 0);
    EXPECT_LT(darkColumns, 30);
}

TEST_F(NoteTest, FitMakesTheTextAreaAsLargeAsTheText) {
    EditorSeen seen;
    const std::wstring text = Base64Of("a much longer first line\r\nb\r\nc");
    const NoteOutputs out = Edit(
        L"X='300' Y='300' Width='600' Height='300' Anchor='0' UserText='" + text + L"'",
        [](EditorSeen& editor) {
            if (editor.buttons.size() != 7) return;
            ClickCentre(editor.buttons[kFit]);
            Settle();
            ClickCentre(editor.buttons[kOk]);
        },
        seen);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(std::wstring(out.so1.data()), text);
    // Three lines of 20-point text, and the long line's width: far less than asked for.
    EXPECT_GT(out.Width(), 150);
    EXPECT_LT(out.Width(), 500);
    EXPECT_GT(out.Height(), 3 * 20);
    EXPECT_LT(out.Height(), 3 * 45);
}

TEST_F(NoteTest, ModalEditorIsClampedToItsScreen) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const RECT frame = NoteFrame();
    // Beyond the right edge: narrower, not moved.
    EditorSeen right;
    const NoteOutputs narrowed = Edit(L"X='" + std::to_wstring(screenWidth - 250) +
                                          L"' Y='300' Width='300' Height='100' Anchor='0' UserText='eA=='",
                                      [](EditorSeen& editor) { ClickCentre(editor.buttons.at(kOk)); }, right);
    ASSERT_EQ(narrowed.result, 0);
    EXPECT_EQ(right.bounds.right, screenWidth);
    EXPECT_EQ(narrowed.Width(), 250 - frame.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(narrowed.X(), screenWidth - 250);
    // Beyond the left edge: moved, keeping its size.
    EditorSeen left;
    const NoteOutputs moved = Edit(L"X='10' Y='300' Width='300' Height='100' Anchor='4' UserText='eA=='",
                                   [](EditorSeen& editor) { ClickCentre(editor.buttons.at(kOk)); }, left);
    ASSERT_EQ(moved.result, 0);
    EXPECT_EQ(left.bounds.left, 0);
    EXPECT_EQ(moved.Width(), 300);
    EXPECT_EQ(moved.X(), 300 - frame.left);  // the text area now starts at the frame's width
    EXPECT_EQ(moved.Y(), 300);
}

TEST_F(NoteTest, NotesRenderOnSeveralThreadsAtOnce) {
    // Their windows are built one at a time; the renderings themselves overlap.
    std::vector<std::thread> threads;
    std::array<int, 4> results{};
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                const NoteOutputs out = Render(L"X='0' Y='0' Width='200' Height='50' UserText='" +
                                               Base64Of("thread " + std::to_string(i)) + L"'");
                results[i] += out.result == 0 && out.Width() == 200 ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int done : results) EXPECT_EQ(done, 5);
}

TEST_F(NoteTest, TextOfSeveralMegabytesArrivesWhole) {
    // Wine's EDIT takes about 36 s for 3 MB of text; 1 MB shows the same rule.
    for (size_t size : {size_t{40} << 10, size_t{1} << 20}) {
        std::string text;
        while (text.size() < size) text += "0123456789abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
        const std::wstring encoded = Base64Of(text);
        int flags = 0;
        std::vector<wchar_t> so1(encoded.size() * 2, kUntouchedUnit);
        Call call;
        call.client = client;
        const std::wstring document = Note(L"X='0' Y='0' Width='300' Height='100' UserText='" + encoded + L"'");
        call.s1 = document.c_str();
        call.i1 = static_cast<int>(so1.size());
        call.so1 = so1.data();
        call.io1 = &flags;
        ASSERT_EQ(dll.Send(L"RenderMultilineText", call), 0);
        EXPECT_EQ(flags, 0x8000 | (8 << 2));
        const std::wstring written(so1.data());
        EXPECT_EQ(written.size(), encoded.size()) << size;
        EXPECT_TRUE(written == encoded) << "the text of " << size << " bytes came back changed";
    }
}

TEST_F(NoteTest, FontChooserChangesTheNoteOnlyWhenConfirmed) {
    const std::wstring document = L"X='300' Y='300' Width='300' Height='100' FontSize='14' UserText='eA=='";
    const NoteOutputs unchanged = Render(document);
    ASSERT_EQ(unchanged.result, 0);
    const std::wstring originalFace = unchanged.so2.data();
    const int dpi = zerka::win32::DpiFor(nullptr);
    struct Case {
        const char* name;
        bool otherFace;
        const wchar_t* size;
        bool confirm;
    };
    const Case cases[] = {
        {"a larger size", false, L"20", true},
        {"another face", true, nullptr, true},
        {"cancelled", true, L"20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSeen seen;
        std::wstring presetSize, chosenFace;
        bool closed = false;
        LOGFONTW after{};
        const NoteOutputs out = Edit(
            document,
            [&](EditorSeen& editor) {
                if (editor.buttons.size() != 7) return;
                ClickCentre(editor.buttons[kFont]);
                HWND chooser = WaitForChooser(editor.window);
                if (!chooser) return;
                presetSize = ItemText(chooser, cmb3);
                if (c.otherFace) {
                    HWND faces = GetDlgItem(chooser, cmb1);
                    const LRESULT count = SendMessageW(faces, CB_GETCOUNT, 0, 0);
                    for (LRESULT i = 0; i < count && chosenFace.empty(); ++i) {
                        wchar_t face[LF_FACESIZE * 2] = L"";
                        SendMessageW(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(face));
                        if (face[0] != L'@' && _wcsicmp(face, originalFace.c_str()) != 0) {
                            chosenFace = face;
                            PickFromList(chooser, cmb1, face);
                        }
                    }
                }
                if (c.size) PickFromList(chooser, cmb3, c.size);
                closed = CloseChooser(chooser, c.confirm);
                after = FontOf(editor.textBox);
                ClickCentre(editor.buttons[kOk]);
            },
            seen);
        ASSERT_TRUE(closed);
        EXPECT_EQ(presetSize, L"14") << "the chooser starts from the note's font";
        ASSERT_EQ(out.result, 0);
        const bool sized = c.confirm && c.size;
        const bool refaced = c.confirm && c.otherFace;
        if (c.otherFace) {
            ASSERT_FALSE(chosenFace.empty());
        }
        EXPECT_EQ(out.do1, sized ? 20.0 : 14.0);
        EXPECT_EQ(std::wstring(out.so2.data()), refaced ? chosenFace : originalFace);
        EXPECT_EQ(std::abs(after.lfHeight), MulDiv(sized ? 20 : 14, dpi, 72)) << "the text box's font";
        EXPECT_EQ(_wcsicmp(after.lfFaceName, (refaced ? chosenFace : originalFace).c_str()), 0) << after.lfFaceName;
    }
}

TEST_F(NoteTest, ColourChoosersChangeTheirColourOnlyWhenConfirmedAndKeepTheButtonFaces) {
    constexpr COLORREF kChosen = RGB(10, 200, 30);
    constexpr int32_t kChosenArgb = static_cast<int32_t>(0xFF0AC81E);
    constexpr int32_t kBlue = static_cast<int32_t>(0xFF0000FF);
    constexpr int32_t kWhiteArgb = static_cast<int32_t>(0xFFFFFFFF);
    struct Case {
        const char* name;
        Button button;
        COLORREF preset;
        bool confirm;
    };
    const Case cases[] = {
        {"text colour", kTextColour, RGB(0, 0, 255), true},
        {"text colour cancelled", kTextColour, RGB(0, 0, 255), false},
        {"back colour", kBackColour, RGB(255, 255, 255), true},
        {"back colour cancelled", kBackColour, RGB(255, 255, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSeen seen;
        std::vector<COLORREF> presets;
        std::vector<uint32_t> faceBefore, faceAfter;
        bool closed = false;
        const NoteOutputs out = Edit(
            L"X='300' Y='300' Width='300' Height='100' TextColor='255' Background='16777215' UserText='" +
                Base64Of("WWW") + L"'",
            [&](EditorSeen& editor) {
                if (editor.buttons.size() != 7) return;
                HWND button = editor.buttons[static_cast<size_t>(c.button)];
                // First a cancelled choice, then the one of the case: the
                // second chooser starts from the colour the first left.
                for (bool last : {false, true}) {
                    ClickCentre(button);
                    HWND chooser = WaitForChooser(editor.window);
                    if (!chooser) return;
                    presets.push_back(RGB(GetDlgItemInt(chooser, COLOR_RED, nullptr, FALSE),
                                          GetDlgItemInt(chooser, COLOR_GREEN, nullptr, FALSE),
                                          GetDlgItemInt(chooser, COLOR_BLUE, nullptr, FALSE)));
                    SetDlgItemInt(chooser, COLOR_RED, GetRValue(kChosen), FALSE);
                    SetDlgItemInt(chooser, COLOR_GREEN, GetGValue(kChosen), FALSE);
                    SetDlgItemInt(chooser, COLOR_BLUE, GetBValue(kChosen), FALSE);
                    closed = CloseChooser(chooser, last && c.confirm);
                    if (!closed) return;
                    Settle();
                    (last ? faceAfter : faceBefore) = FaceOf(button);
                }
                ClickCentre(editor.buttons[kOk]);
            },
            seen);
        ASSERT_TRUE(closed);
        ASSERT_EQ(presets.size(), 2u);
        EXPECT_EQ(presets[0], c.preset) << "the chooser starts from the text box's colour";
        EXPECT_EQ(presets[1], c.preset) << "a cancelled chooser changed the colour";
        ASSERT_FALSE(faceBefore.empty());
        EXPECT_GT(std::count(faceBefore.begin(), faceBefore.end(), 0xFF00FFu), 0) << "the face shows Fuchsia";
        EXPECT_TRUE(faceAfter == faceBefore) << "the button took on the chosen colour";

        ASSERT_EQ(out.result, 0);
        const bool text = c.confirm && c.button == kTextColour;
        const bool back = c.confirm && c.button == kBackColour;
        EXPECT_EQ(out.io3, text ? kChosenArgb : kBlue);
        EXPECT_EQ(out.do3, static_cast<double>(back ? kChosenArgb : kWhiteArgb));
        const std::vector<uint32_t> pixels = Fetch(300 * 100);
        EXPECT_EQ(static_cast<int32_t>(pixels[300 * 100 - 1]), back ? kChosenArgb : kWhiteArgb);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), static_cast<uint32_t>(text ? kChosenArgb : kBlue)), 20);
    }
}

// The chooser's colour fields, as they stand.
COLORREF ChooserColour(HWND chooser) {
    return RGB(GetDlgItemInt(chooser, COLOR_RED, nullptr, FALSE), GetDlgItemInt(chooser, COLOR_GREEN, nullptr, FALSE),
               GetDlgItemInt(chooser, COLOR_BLUE, nullptr, FALSE));
}

// The first of a chooser's custom colours, picked as a click on it does, in
// the chooser opened out to define custom colours (only that shows the
// picked colour's fields).
COLORREF FirstCustomColour(HWND chooser) {
    SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(COLOR_MIX, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, COLOR_MIX)));
    RECT custom{};
    GetWindowRect(GetDlgItem(chooser, COLOR_CUSTOM1), &custom);
    POINT corner{custom.left + 3, custom.top + 3};
    ScreenToClient(chooser, &corner);
    SendMessageW(chooser, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
    SendMessageW(chooser, WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
    return ChooserColour(chooser);
}

TEST_F(NoteTest, CustomColoursBelongToTheirEditor) {
    constexpr COLORREF kAdded = RGB(10, 200, 30);
    // Opens an editor's text colour chooser, reads its first custom colour,
    // adds `added` to the custom colours when asked and confirms.
    const auto firstCustomColour = [this](std::optional<COLORREF> added) {
        COLORREF first = CLR_INVALID;
        EditorSeen seen;
        Edit(L"X='300' Y='300' Width='300' Height='100'",
             [&](EditorSeen& editor) {
                 if (editor.buttons.size() != 7) return;
                 ClickCentre(editor.buttons[kTextColour]);
                 HWND chooser = WaitForChooser(editor.window);
                 if (!chooser) return;
                 first = FirstCustomColour(chooser);
                 if (added) {
                     SetDlgItemInt(chooser, COLOR_RED, GetRValue(*added), FALSE);
                     SetDlgItemInt(chooser, COLOR_GREEN, GetGValue(*added), FALSE);
                     SetDlgItemInt(chooser, COLOR_BLUE, GetBValue(*added), FALSE);
                     SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(COLOR_ADD, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(GetDlgItem(chooser, COLOR_ADD)));
                 }
                 if (CloseChooser(chooser, true)) ClickCentre(editor.buttons[kCancel]);
             },
             seen);
        return first;
    };
    ASSERT_EQ(firstCustomColour(kAdded), RGB(255, 255, 255));
    // The next editor, on another terminal thread, starts from white again.
    COLORREF seenByAnother = CLR_INVALID;
    std::thread([&] { seenByAnother = firstCustomColour(std::nullopt); }).join();
    EXPECT_EQ(seenByAnother, RGB(255, 255, 255)) << "another editor's custom colour came through";
}

TEST_F(NoteTest, DraggingByTheStripMovesTheWindowAndTheReportedPlace) {
    const std::pair<int, int> moves[] = {{120, 70}, {-80, -40}};
    for (const auto& [dx, dy] : moves) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        EditorSeen seen;
        RECT moved{};
        POINT pressed{}, released{};
        const NoteOutputs out = Edit(
            L"X='400' Y='400' Width='300' Height='100' Anchor='0' UserText='eA=='",
            [&](EditorSeen& editor) {
                if (editor.buttons.size() != 7) return;
                // Between the fit and the accept button: the window's own surface.
                RECT fit{}, accept{};
                GetWindowRect(editor.buttons[kFit], &fit);
                GetWindowRect(editor.buttons[kOk], &accept);
                const POINT between{(fit.right + accept.left) / 2, (fit.top + fit.bottom) / 2};
                std::tie(pressed, released) = DragBy(between, dx, dy);
                GetWindowRect(editor.window, &moved);
                ClickCentre(editor.buttons[kOk]);
            },
            seen);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(released.x - pressed.x, dx) << "the mouse did not move as sent";
        EXPECT_EQ(released.y - pressed.y, dy) << "the mouse did not move as sent";
        EXPECT_EQ(moved.left - seen.bounds.left, released.x - pressed.x);
        EXPECT_EQ(moved.top - seen.bounds.top, released.y - pressed.y);
        EXPECT_EQ(moved.right - moved.left, seen.bounds.right - seen.bounds.left) << "a drag does not resize";
        EXPECT_EQ(out.X(), 400 + (moved.left - seen.bounds.left));
        EXPECT_EQ(out.Y(), 400 + (moved.top - seen.bounds.top));
        EXPECT_EQ(out.Width(), 300);
    }
}

TEST(NoteLayout, ScalesWithTheDpiAndKeepsTheRightButtonsAtTheRightEdge) {
    struct Case {
        int dpi;
        SIZE client;
        SIZE builtClient;
        SIZE minimumWindow;
        int strip;
        std::array<int, 7> lefts;
    };
    const Case cases[] = {
        {96, {196, 125}, {196, 125}, {212, 50}, 24, {0, 24, 48, 72, 107, 131, 172}},
        {144, {294, 188}, {294, 188}, {318, 75}, 36, {0, 36, 72, 108, 160, 196, 258}},
        {192, {392, 250}, {392, 250}, {424, 100}, 48, {0, 48, 96, 144, 214, 262, 344}},
        {96, {400, 200}, {196, 125}, {212, 50}, 24, {0, 24, 48, 72, 311, 335, 376}},
        {192, {800, 100}, {392, 250}, {424, 100}, 48, {0, 48, 96, 144, 622, 670, 752}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, client " + std::to_string(c.client.cx));
        const SIZE built = zerka::win32::NoteClientSizeAt(c.dpi);
        EXPECT_EQ(built.cx, c.builtClient.cx);
        EXPECT_EQ(built.cy, c.builtClient.cy);
        const SIZE minimum = zerka::win32::NoteMinimumWindowSizeAt(c.dpi);
        EXPECT_EQ(minimum.cx, c.minimumWindow.cx);
        EXPECT_EQ(minimum.cy, c.minimumWindow.cy);
        const zerka::win32::NoteLayout layout = zerka::win32::NoteLayoutAt(c.dpi, c.client);
        EXPECT_EQ(layout.textBox.left, 0);
        EXPECT_EQ(layout.textBox.top, c.strip);
        EXPECT_EQ(layout.textBox.right, c.client.cx);
        EXPECT_EQ(layout.textBox.bottom, c.client.cy);
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const RECT& button = layout.buttons[i];
            EXPECT_EQ(button.left, c.lefts[i]) << i;
            EXPECT_EQ(button.top, 0) << i;
            EXPECT_EQ(button.right - button.left, c.strip) << i;
            EXPECT_EQ(button.bottom, c.strip) << i;
            if (i > 0) {
                EXPECT_LE(layout.buttons[i - 1].right, button.left) << "buttons overlap at " << i;
            }
        }
    }
}
