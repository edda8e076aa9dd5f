#include "platform/win32/win32_date_picker.h"

#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_class.h"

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

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = StateOf<PickerState>(window, message, lParam);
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

    // The dialog goes first: its fonts and classes outlive it.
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
