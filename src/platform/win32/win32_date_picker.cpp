#include "platform/win32/win32_date_picker.h"

#include "platform/win32/win32_error.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_class.h"

#include <algorithm>

namespace zerka::win32 {

namespace {

constexpr int kPanelId = 100;
constexpr int kLabel1Id = 101;
constexpr int kLabel2Id = 102;
constexpr int kComboBoxId = 103;

constexpr wchar_t kCaption[] = L"Zerka";
constexpr wchar_t kLabel1Text[] = L"Choose the date to be printed on the chart image(s).";
constexpr wchar_t kLabel2Text[] =
    L"\u30C1\u30E3\u30FC\u30C8\u753B\u50CF\u306B\u8868\u793A\u3059\u308B\u65E5\u4ED8"
    L"\u3092\u9078\u629E\u3057\u3066\u304F\u3060\u3055\u3044\u3002";
constexpr wchar_t kCancelText[] = L"Cancel / \u30AD\u30E3\u30F3\u30BB\u30EB";
constexpr wchar_t kOkText[] = L"OK";

// The drop-down shows this many entries before it scrolls.
constexpr int kVisibleEntries = 8;

constexpr DWORD kDialogStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A modal frame leaves the icon out of the caption.
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

struct PickerState {
    bool finished = false;
    bool accepted = false;
};

RECT Scaled(int left, int top, int width, int height, int dpi) {
    const int x = ScaleToDpi(left, dpi);
    const int y = ScaleToDpi(top, dpi);
    return RECT{x, y, x + ScaleToDpi(width, dpi), y + ScaleToDpi(height, dpi)};
}

POINT ScaledPoint(int x, int y, int dpi) { return POINT{ScaleToDpi(x, dpi), ScaleToDpi(y, dpi)}; }

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* state = reinterpret_cast<PickerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                state->accepted = LOWORD(wParam) == IDOK;
                state->finished = true;
                return 0;
            }
            break;
        case DM_GETDEFID: {
            // Enter presses the focused button, else OK, as in any dialog.
            const HWND focus = GetFocus();
            const int focusId = focus && IsChild(window, focus) ? GetDlgCtrlID(focus) : 0;
            return MAKELRESULT(focusId == IDCANCEL ? IDCANCEL : IDOK, DC_HASDEFID);
        }
        case WM_CLOSE:
            state->accepted = false;
            state->finished = true;
            return 0;
        case WM_DESTROY: state->finished = true; break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The panel hands its controls' notifications to the dialog.
LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT: return SendMessageW(GetParent(window), message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& bounds, int id,
                 HFONT font, const char* step) {
    HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                                 Width(bounds), Height(bounds), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    if (!child) ThrowLastError(step);
    if (font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The size a one-line text takes in the font.
SIZE TextExtent(HFONT font, const wchar_t* text) {
    WindowDc screen(nullptr);
    if (!screen) ThrowLastError("Measuring the label text");
    Selection selected(screen.Get(), font);
    RECT box{0, 0, 0, 0};
    DrawTextW(screen.Get(), text, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return SIZE{Width(box), Height(box)};
}

HWND CreateLabel(HWND panel, const wchar_t* text, POINT origin, int id, HFONT font) {
    const SIZE size = TextExtent(font, text);
    const RECT bounds{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    return CreateChild(panel, L"STATIC", text, SS_LEFT | SS_NOPREFIX, bounds, id, font, "Creating a label");
}

// NOTE: A drop-down list sizes its selection field from its font and takes
// the height given at creation for the open list; the field is brought to
// the layout's height through its item height afterwards.
HWND CreateComboBox(HWND panel, const RECT& bounds, HFONT font) {
    RECT withList = bounds;
    withList.bottom += kVisibleEntries * Height(bounds);
    HWND comboBox = CreateChild(panel, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, withList,
                                kComboBoxId, font, "Creating the date list");
    // NOTE: Wine's field is not item height + a fixed border in every case,
    // so the height is corrected until it is right (two steps at most).
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT field{};
        GetWindowRect(comboBox, &field);
        const LRESULT itemHeight = SendMessageW(comboBox, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
        const int wanted = static_cast<int>(itemHeight) + Height(bounds) - Height(field);
        if (Height(field) == Height(bounds) || itemHeight == CB_ERR || wanted <= 0) break;
        SendMessageW(comboBox, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
    }
    return comboBox;
}

void FillComboBox(HWND comboBox, const std::vector<std::u16string>& candidates, int32_t defaultIndex) {
    for (const std::u16string& candidate : candidates) {
        const LRESULT added = SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(candidate)));
        if (added == CB_ERR || added == CB_ERRSPACE) ThrowLastError("Adding a date to the list");
    }
    SendMessageW(comboBox, CB_SETCURSEL, static_cast<WPARAM>(PreselectedIndex(candidates.size(), defaultIndex)), 0);
}

// Gives the window the client size, whatever its frame takes on this system.
void SetClientSize(HWND window, SIZE client) {
    RECT outer{};
    RECT inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    SetWindowPos(window, nullptr, 0, 0, Width(outer) + client.cx - Width(inner),
                 Height(outer) + client.cy - Height(inner), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the client area where a control reaches past it.
SIZE GrownToContent(HWND dialog, SIZE client) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
        client.cx = std::max(client.cx, bounds.right);
        client.cy = std::max(client.cy, bounds.bottom);
    }
    return client;
}

}  // namespace

int PreselectedIndex(size_t count, int32_t requested) {
    const int64_t last = static_cast<int64_t>(count) - 1;
    if (requested < 0 || requested > last) return static_cast<int>(last);
    return requested;
}

DatePickerLayout DatePickerLayoutAt(int dpi) {
    DatePickerLayout layout{};
    layout.client = SIZE{ScaleToDpi(435, dpi), ScaleToDpi(150, dpi)};
    layout.panel = Scaled(7, 6, 425, 142, dpi);
    layout.label1 = ScaledPoint(3, 0, dpi);
    layout.label2 = ScaledPoint(4, 29, dpi);
    layout.comboBox = Scaled(7, 60, 413, 31, dpi);
    layout.buttonCancel = Scaled(176, 104, 132, 33, dpi);
    layout.buttonOk = Scaled(314, 104, 106, 33, dpi);
    return layout;
}

platform::DatePick ShowDatePicker(const std::vector<std::u16string>& candidates, int32_t defaultIndex) {
    // The toolkit's modal show without an owner takes the thread's active
    // window; without one a hidden owner keeps the picker off the task bar.
    HWND owner = GetActiveWindow();
    Window hiddenOwner;
    if (!owner) {
        hiddenOwner.Reset(
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ThisModule(), nullptr));
        if (!hiddenOwner) ThrowLastError("Creating the date picker's owner");
    }
    const int dpi = DpiFor(owner);
    const DatePickerLayout layout = DatePickerLayoutAt(dpi);

    // Each font is resolved for the texts it shows, so a replacement face
    // still draws the Japanese parts.
    std::u16string listTexts;
    for (const std::u16string& candidate : candidates) listTexts += candidate;
    const Font labelFont = CreateGdiFont(u"Segoe UI", 10, dpi, false, Utf16(kLabel1Text));
    const Font japaneseFont = CreateGdiFont(u"Meiryo UI", 10, dpi, false, Utf16(kLabel2Text));
    const Font buttonFont =
        CreateGdiFont(u"Segoe UI", 10, dpi, false, std::u16string(Utf16(kCancelText)) + Utf16(kOkText));
    const Font listFont = CreateGdiFont(u"Courier New", 16, dpi, false, listTexts);

    const WindowClass dialogClass(L"ZerkaDatePicker", DialogProcedure, GetSysColorBrush(COLOR_BTNFACE));
    const WindowClass panelClass(L"ZerkaPanel", PanelProcedure, GetSysColorBrush(COLOR_BTNFACE));

    PickerState state;
    Window dialog(CreateWindowExW(kDialogExStyle, dialogClass.Name(), kCaption, kDialogStyle, CW_USEDEFAULT,
                                  CW_USEDEFAULT, layout.client.cx, layout.client.cy, owner ? owner : hiddenOwner.Get(),
                                  nullptr, ThisModule(), &state));
    if (!dialog) ThrowLastError("Creating the date picker");
    SendMessageW(dialog.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(labelFont.Get()), FALSE);

    HWND panel = CreateChild(dialog.Get(), panelClass.Name(), L"", WS_CLIPSIBLINGS, layout.panel, kPanelId, nullptr,
                             "Creating the date picker's panel");
    SetWindowLongPtrW(panel, GWL_EXSTYLE, GetWindowLongPtrW(panel, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    CreateLabel(panel, kLabel1Text, layout.label1, kLabel1Id, labelFont.Get());
    CreateLabel(panel, kLabel2Text, layout.label2, kLabel2Id, japaneseFont.Get());
    HWND comboBox = CreateComboBox(panel, layout.comboBox, listFont.Get());
    CreateChild(panel, L"BUTTON", kCancelText, BS_PUSHBUTTON | WS_TABSTOP, layout.buttonCancel, IDCANCEL,
                buttonFont.Get(), "Creating the Cancel button");
    CreateChild(panel, L"BUTTON", kOkText, BS_DEFPUSHBUTTON | WS_TABSTOP, layout.buttonOk, IDOK, buttonFont.Get(),
                "Creating the OK button");
    FillComboBox(comboBox, candidates, defaultIndex);
    SetClientSize(dialog.Get(), GrownToContent(dialog.Get(), layout.client));

    ShowWindow(dialog.Get(), SW_SHOW);
    SetForegroundWindow(dialog.Get());
    SetFocus(comboBox);
    const bool closedByDialog = RunModalLoop(dialog.Get(), owner, [&state] { return state.finished; });

    platform::DatePick pick;
    pick.accepted = closedByDialog && state.accepted;
    if (pick.accepted) {
        const LRESULT selected = SendMessageW(comboBox, CB_GETCURSEL, 0, 0);
        if (selected >= 0 && static_cast<size_t>(selected) < candidates.size()) {
            pick.selectedText = candidates[static_cast<size_t>(selected)];
        }
    }
    return pick;
}

}  // namespace zerka::win32
