#include "platform/win32/win32_note_window.h"

#include "core/text/excerpt.h"
#include "core/text/utf.h"
#include "platform/win32/win32_common_dialogs.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_key_preview.h"
#include "platform/win32/win32_modal.h"
#include "platform/win32/win32_note_image.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window_class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>

namespace zerka::win32 {

namespace {

constexpr int kTypingLimit = 0x4000;
constexpr BYTE kOpacity = 229;  // 0.9 of opaque, truncated as the toolkit does

constexpr COLORREF kSilver = RGB(192, 192, 192);

constexpr int kTextBoxId = 100;

int ButtonId(size_t index) { return kTextBoxId + 1 + static_cast<int>(index); }

constexpr DWORD kStyle = WS_POPUP | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_CONTROLPARENT;

// NOTE: Under Wine, EDIT controls built or destroyed on several threads at
// the same moment can hang or crash the process; note windows are built and
// destroyed one at a time. Never held while a window is shown or its
// messages are run.
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}

struct NoteWindowTraits : WindowTraits {
    static void Release(HWND window) {
        const std::lock_guard<std::mutex> lock(CreationLock());
        DestroyWindow(window);
    }
};
// The note window with its controls, destroyed under the creation lock.
using NoteWindowHandle = Owned<NoteWindowTraits>;

COLORREF ToColorRef(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }
uint32_t ToArgb(COLORREF colour) {
    return 0xFF000000u | (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

int ScreenDpi() { return DpiFor(nullptr); }

// U+E107 is a private-use glyph of "Segoe UI Symbol" alone; elsewhere a
// delete sign that a replacement face can draw.
std::u16string DeleteSign() {
    constexpr char16_t kSymbolFace[] = u"Segoe UI Symbol";
    if (GdiFaceExists(kSymbolFace)) return u"\uE107";
    for (const char16_t* candidate : {u"\u232B", u"\u2421", u"\u2717", u"\u00D7"}) {
        if (GdiFaceDraws(ResolveGdiFace(kSymbolFace, candidate), candidate)) return candidate;
    }
    return u"x";
}

}  // namespace

struct NoteWindowState {
    int dpi = 96;
    HWND textBox = nullptr;
    std::array<HWND, kNoteButtonCount> buttons{};
    std::array<Font, kNoteButtonCount> buttonFonts;
    std::array<std::u16string, kNoteButtonCount> buttonLabels;

    LOGFONTW logFont{};
    platform::NoteFont noteFont;
    Font textFont;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    Brush backBrush;
    // The colour choosers' custom colours, this editor's own: editors on
    // other threads choose at the same time.
    CustomColours customColours = WhiteCustomColours();

    bool dragging = false;
    POINT dragOrigin{};
    POINT dragWindowOrigin{};

    bool finished = false;
    platform::NoteOutcome outcome = platform::NoteOutcome::Cancelled;
    platform::NotePixels image;
    // Why an accepted note could not be rendered, raised once the loop ends.
    std::exception_ptr failure;

    Brush windowBrush;
    std::unique_ptr<WindowClass> windowClass;
    // Last, so it goes first: its class, fonts and brushes outlive it.
    NoteWindowHandle window;

    SIZE MinimumSize() const { return NoteMinimumWindowSizeAt(dpi); }
};

namespace {

void LayOut(NoteWindowState& state) {
    RECT client{};
    GetClientRect(state.window.Get(), &client);
    const NoteLayout layout = NoteLayoutAt(state.dpi, SIZE{Width(client), Height(client)});
    MoveTo(state.textBox, layout.textBox);
    for (size_t i = 0; i < kNoteButtonCount; ++i) MoveTo(state.buttons[i], layout.buttons[i]);
}

std::u16string TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    const int copied = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void ApplyFont(NoteWindowState& state, const LOGFONTW& logFont, const platform::NoteFont& noteFont) {
    Font font(CreateFontIndirectW(&logFont));
    if (!font) ThrowLastError("Creating the note's font " + text::Excerpt(noteFont.family));
    SendMessageW(state.textBox, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    state.textFont = std::move(font);
    state.logFont = logFont;
    state.noteFont = noteFont;
}

void ApplyColours(NoteWindowState& state, COLORREF text, COLORREF back) {
    Brush brush(CreateSolidBrush(back));
    if (!brush) ThrowLastError("Creating the note's back colour brush");
    state.textColour = text;
    state.backColour = back;
    state.backBrush = std::move(brush);
    InvalidateRect(state.textBox, nullptr, TRUE);
}

// The text box paints itself, without caret or selection, into an image of
// its text area.
platform::NotePixels DrawImageCore(NoteWindowState& state) {
    const HWND focus = GetFocus();
    if (focus == state.textBox || (focus && IsChild(state.window.Get(), focus))) {
        SetFocus(state.buttons[static_cast<size_t>(NoteAction::Accept)]);
    }
    RedrawWindow(state.window.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT box{};
    GetWindowRect(state.textBox, &box);
    const int width = std::max(1, Width(box) - GetSystemMetrics(SM_CXVSCROLL));
    const int height = std::max(1, Height(box));
    return PaintTextArea(state.textBox, width, height);
}

// The closing rule. Runs inside the window's messages, so nothing may leave it.
void Close(NoteWindowState& state, platform::NoteOutcome outcome) noexcept {
    if (state.finished) return;
    if (outcome == platform::NoteOutcome::Accepted) {
        if (GetWindowTextLengthW(state.textBox) == 0) {
            outcome = platform::NoteOutcome::Deleted;
        } else {
            try {
                state.image = DrawImageCore(state);
            } catch (...) {
                state.failure = std::current_exception();
            }
        }
    }
    SetWindowPos(state.window.Get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    state.outcome = outcome;
    state.finished = true;
}

void SetTextAreaSize(NoteWindowState& state, int width, int height) {
    RECT window{};
    RECT box{};
    GetWindowRect(state.window.Get(), &window);
    GetWindowRect(state.textBox, &box);
    const int64_t newWidth =
        int64_t{Width(window)} - Width(box) + GetSystemMetrics(SM_CXVSCROLL) + static_cast<int64_t>(width);
    const int64_t newHeight = int64_t{Height(window)} - Height(box) + static_cast<int64_t>(height);
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    SetWindowPos(state.window.Get(), nullptr, 0, 0, clamp(newWidth), clamp(newHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChooseNoteFont(NoteWindowState& state) {
    const std::optional<FontChoice> chosen = ChooseFontFrom(state.window.Get(), state.logFont, state.textColour);
    if (!chosen) return;
    platform::NoteFont font;
    font.family = Utf16(chosen->font.lfFaceName);
    font.sizePoints = chosen->pointSizeTenths > 0 ? static_cast<float>(chosen->pointSizeTenths) / 10.0f
                                                  : std::abs(static_cast<float>(chosen->font.lfHeight)) * 72.0f / state.dpi;
    font.bold = chosen->font.lfWeight >= FW_BOLD;
    font.italic = chosen->font.lfItalic != 0;
    ApplyFont(state, chosen->font, font);
}

void ChooseNoteColour(NoteWindowState& state, bool text) {
    const COLORREF current = text ? state.textColour : state.backColour;
    const std::optional<COLORREF> chosen = ChooseColourFrom(state.window.Get(), current, state.customColours);
    if (!chosen) return;
    if (text) {
        ApplyColours(state, *chosen, state.backColour);
    } else {
        ApplyColours(state, state.textColour, *chosen);
    }
}

// DrawText with the edit control's formatting and no prefix characters,
// without word breaks: lines end at the text's own line breaks only.
void FitToText(NoteWindowState& state) {
    const std::u16string text = TextOf(state.textBox);
    RECT client{};
    GetClientRect(state.textBox, &client);
    RECT measured{0, 0, Width(client), Height(client) + 1000};
    WindowDc dc(state.textBox);
    if (!dc) ThrowLastError("Measuring the note's text");
    Selection selected(dc.Get(), state.textFont.Get());
    DrawTextW(dc.Get(), reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &measured,
              DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT);
    SetTextAreaSize(state, Width(measured), Height(measured));
}

void RunAction(NoteWindowState& state, NoteAction action) {
    switch (action) {
        case NoteAction::Font: ChooseNoteFont(state); break;
        case NoteAction::TextColour: ChooseNoteColour(state, true); break;
        case NoteAction::BackColour: ChooseNoteColour(state, false); break;
        case NoteAction::Fit: FitToText(state); break;
        case NoteAction::Accept: Close(state, platform::NoteOutcome::Accepted); break;
        case NoteAction::Cancel: Close(state, platform::NoteOutcome::Cancelled); break;
        case NoteAction::Delete: Close(state, platform::NoteOutcome::Deleted); break;
    }
}

void DrawButton(NoteWindowState& state, const DRAWITEMSTRUCT& item, size_t index) {
    const NoteButtonSpec& spec = kNoteButtons[index];
    RECT bounds = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF back = spec.backColour == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : spec.backColour;
    const COLORREF text = spec.textColour == CLR_INVALID ? GetSysColor(COLOR_BTNTEXT) : spec.textColour;
    Brush brush(CreateSolidBrush(back));
    FillRect(item.hDC, &bounds, brush ? brush.Get() : GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(item.hDC, &bounds, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    if (pressed) OffsetRect(&bounds, 1, 1);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, text);
    {
        Selection selected(item.hDC, state.buttonFonts[index].Get());
        DrawTextW(item.hDC, Wide(state.buttonLabels[index]), -1, &bounds,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(item.hDC, &focus);
    }
}

bool IsModifierDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Keys seen before the controls: Escape alone cancels, Ctrl+Enter accepts,
// Tab moves on from the text box (which would otherwise type a tab).
// True when the key was taken.
bool PreviewKey(NoteWindowState& state, const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != state.window.Get() && !IsChild(state.window.Get(), message.hwnd)) return false;
    const bool control = IsModifierDown(VK_CONTROL);
    const bool shift = IsModifierDown(VK_SHIFT);
    const bool alt = IsModifierDown(VK_MENU);
    switch (message.wParam) {
        case VK_ESCAPE:
            // NOTE: A multi-line EDIT that has seen dialog navigation closes
            // its parent on Escape; with a modifier held, Escape does nothing.
            if (!(control || shift || alt)) Close(state, platform::NoteOutcome::Cancelled);
            return true;
        case VK_RETURN:
            if (!control || shift || alt) return false;
            Close(state, platform::NoteOutcome::Accepted);
            return true;
        case VK_TAB:
            if (control || alt || message.hwnd != state.textBox) return false;
            if (HWND next = GetNextDlgTabItem(state.window.Get(), state.textBox, shift)) SetFocus(next);
            return true;
    }
    return false;
}

LRESULT HandleMessage(NoteWindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE minimum = state.MinimumSize();
            info->ptMinTrackSize = {minimum.cx, minimum.cy};
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            // The minimum size holds for the program's own resizing too.
            auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!(position->flags & SWP_NOSIZE)) {
                const SIZE minimum = state.MinimumSize();
                position->cx = std::max<int>(position->cx, minimum.cx);
                position->cy = std::max<int>(position->cy, minimum.cy);
            }
            break;
        }
        case WM_SIZE:
            if (state.textBox) LayOut(state);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const int id = LOWORD(wParam);
                if (id > kTextBoxId && id <= kTextBoxId + static_cast<int>(kNoteButtonCount)) {
                    try {
                        RunAction(state, kNoteButtons[static_cast<size_t>(id - kTextBoxId - 1)].action);
                    } catch (...) {
                        // A font, colour or fit that could not be applied
                        // leaves the note as it was.
                    }
                }
                return 0;
            }
            break;
        case WM_CTLCOLOREDIT:
            if (reinterpret_cast<HWND>(lParam) == state.textBox) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, state.textColour);
                SetBkColor(dc, state.backColour);
                return reinterpret_cast<LRESULT>(state.backBrush.Get());
            }
            break;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            const int index = static_cast<int>(item->CtlID) - kTextBoxId - 1;
            if (item->CtlType == ODT_BUTTON && index >= 0 && index < static_cast<int>(kNoteButtonCount)) {
                DrawButton(state, *item, static_cast<size_t>(index));
                return TRUE;
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            RECT bounds{};
            GetWindowRect(window, &bounds);
            GetCursorPos(&state.dragOrigin);
            state.dragWindowOrigin = {bounds.left, bounds.top};
            state.dragging = true;
            SetCapture(window);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (state.dragging && GetCapture() == window) {
                POINT mouse{};
                GetCursorPos(&mouse);
                SetWindowPos(window, nullptr, mouse.x + state.dragWindowOrigin.x - state.dragOrigin.x,
                             mouse.y + state.dragWindowOrigin.y - state.dragOrigin.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (state.dragging) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            state.dragging = false;
            return 0;
        case WM_CLOSE:
            // Closed by other means than its buttons and keys.
            Close(state, platform::NoteOutcome::Cancelled);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK NoteWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = StateOf<NoteWindowState>(window, message, lParam);
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    return HandleMessage(*state, window, message, wParam, lParam);
}

// A face that draws each button's sign, where the named one is missing.
void MakeButtonFonts(NoteWindowState& state) {
    for (size_t i = 0; i < kNoteButtonCount; ++i) {
        const NoteButtonSpec& spec = kNoteButtons[i];
        state.buttonLabels[i] = spec.action == NoteAction::Delete ? DeleteSign() : std::u16string(spec.label);
        state.buttonFonts[i] =
            CreateGdiFont(spec.fontFace, spec.fontPoints, state.dpi, spec.bold, state.buttonLabels[i]);
    }
}

void CreateWindowAndControls(NoteWindowState& state, HWND owner) {
    const SIZE client = NoteClientSizeAt(state.dpi);
    RECT outer{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    state.window.Reset(CreateWindowExW(kExStyle, state.windowClass->Name(), L"", kStyle, 0, 0, Width(outer),
                                       Height(outer), owner, nullptr, ThisModule(), &state));
    if (!state.window) ThrowLastError("Creating the note window");
    SetLayeredWindowAttributes(state.window.Get(), 0, kOpacity, LWA_ALPHA);

    // Placed by LayOut once the window has its font.
    constexpr RECT kUnplaced{0, 0, 0, 0};
    state.textBox = CreateChild(state.window.Get(), L"EDIT", L"",
                                ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP, kUnplaced,
                                kTextBoxId, nullptr, "Creating the note's text box");
    // Only typing and pasting are limited; the text set later stays whole.
    SendMessageW(state.textBox, EM_SETLIMITTEXT, kTypingLimit, 0);

    for (size_t i = 0; i < kNoteButtonCount; ++i) {
        const NoteButtonSpec& spec = kNoteButtons[i];
        const DWORD style = WS_TABSTOP | (spec.ownerDrawn ? BS_OWNERDRAW : BS_PUSHBUTTON);
        state.buttons[i] = CreateChild(state.window.Get(), L"BUTTON", Wide(state.buttonLabels[i]), style, kUnplaced,
                                       ButtonId(i), state.buttonFonts[i].Get(), "Creating a note button");
    }
}

}  // namespace

NoteWindow::NoteWindow(const platform::NoteLook& look, SIZE textArea, HWND owner)
    : state_(std::make_unique<NoteWindowState>()) {
    NoteWindowState& state = *state_;
    state.dpi = ScreenDpi();
    state.windowBrush.Reset(CreateSolidBrush(kSilver));
    if (!state.windowBrush) ThrowLastError("Creating the note window's back colour brush");
    state.windowClass = std::make_unique<WindowClass>(L"ZerkaNote", NoteWindowProcedure, state.windowBrush.Get());
    const std::lock_guard<std::mutex> lock(CreationLock());
    MakeButtonFonts(state);
    platform::NoteFont font = look.font;
    font.family = ResolveGdiFace(look.font.family);
    const LOGFONTW logFont = FontRequest(font.family, font.sizePoints, state.dpi, font.bold, font.italic);
    CreateWindowAndControls(state, owner);
    ApplyFont(state, logFont, font);
    ApplyColours(state, ToColorRef(look.textColour), ToColorRef(look.backColour));
    LayOut(state);
    SetTextAreaSize(state, textArea.cx, textArea.cy);
    // NOTE: Wine's EDIT drops a text of megabytes given with the window, and
    // lays its whole text out again on every change of font or size, in time
    // that grows with the square of a paragraph's length: the text comes last,
    // once the text box has its size. Font lookups and the text setting stay
    // under this lock: outside it, notes rendered on several threads at once
    // crashed the process.
    if (!SetWindowTextW(state.textBox, Wide(look.text))) ThrowLastError("Setting the note's text");
}

NoteWindow::~NoteWindow() = default;

HWND NoteWindow::Handle() const { return state_->window.Get(); }

POINT NoteWindow::TextBoxScreenLocation() const {
    RECT box{};
    GetWindowRect(state_->textBox, &box);
    return {box.left, box.top};
}

void NoteWindow::SetTextBoxScreenLocation(POINT location) {
    RECT window{};
    GetWindowRect(state_->window.Get(), &window);
    const POINT corner = TextBoxScreenLocation();
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    SetWindowPos(state_->window.Get(), nullptr, clamp(int64_t{location.x} + window.left - corner.x),
                 clamp(int64_t{location.y} + window.top - corner.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

platform::NoteOutcome NoteWindow::ShowModal(const RECT& targetScreen) {
    NoteWindowState& state = *state_;
    RECT bounds{};
    GetWindowRect(state.window.Get(), &bounds);
    const int left = std::max<int>(bounds.left, targetScreen.left);
    const int top = std::max<int>(bounds.top, targetScreen.top);
    // Beyond the right or bottom edge the window is made smaller, not moved.
    const int right = std::min(left + Width(bounds), std::max<int>(targetScreen.right, left));
    const int bottom = std::min(top + Height(bounds), std::max<int>(targetScreen.bottom, top));
    SetWindowPos(state.window.Get(), nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);

    HWND owner = GetWindow(state.window.Get(), GW_OWNER);
    ShowWindow(state.window.Get(), SW_SHOW);
    SetForegroundWindow(state.window.Get());
    SetFocus(state.textBox);
    SendMessageW(state.textBox, EM_SETSEL, 0, -1);
    {
        KeyPreview preview([&state](const MSG& message) { return PreviewKey(state, message); },
                           "Watching the note window's keys");
        RunModalLoop(state.window.Get(), owner, [&state] { return state.finished; });
    }
    if (!state.finished) Close(state, platform::NoteOutcome::Cancelled);
    ShowWindow(state.window.Get(), SW_HIDE);
    if (state.failure) std::rethrow_exception(state.failure);
    return state.outcome;
}

void NoteWindow::RenderUnseen() {
    NoteWindowState& state = *state_;
    state.image = DrawImageCore(state);
    state.outcome = platform::NoteOutcome::Accepted;
    state.finished = true;
}

platform::NoteLook NoteWindow::Look() const {
    platform::NoteLook look;
    look.font = state_->noteFont;
    look.text = TextOf(state_->textBox);
    look.textColour = ToArgb(state_->textColour);
    look.backColour = ToArgb(state_->backColour);
    return look;
}

platform::NotePixels NoteWindow::TakeImage() { return std::move(state_->image); }

}  // namespace zerka::win32
