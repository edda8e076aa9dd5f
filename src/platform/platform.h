#pragma once
// The small interfaces through which commands reach the outside world.
// platform/win32 implements them for real; tests pass recording doubles.
// Window handles are opaque integers here; 0 names no window.

#include "core/concurrency/workers.h"
#include "core/culture/culture.h"
#include "core/date_time.h"
#include "core/window_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zerka::image {
class Image;
}

namespace zerka::platform {

using zerka::WindowHandle;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// The Win32 values the Windows interface passes through unchanged, named
// once; platform/win32 checks them against the system's headers.
inline constexpr uint32_t kShowMaximized = 3;         // SW_SHOWMAXIMIZED
inline constexpr uint32_t kKeyDown = 0x100;           // WM_KEYDOWN
inline constexpr uint32_t kKeyUp = 0x101;             // WM_KEYUP
inline constexpr uint32_t kVirtualKeyLeft = 0x25;     // VK_LEFT
inline constexpr uint32_t kVirtualKeyRight = 0x27;    // VK_RIGHT
inline constexpr uint32_t kRedrawInvalidate = 0x1;    // RDW_INVALIDATE
inline constexpr uint32_t kRedrawAllChildren = 0x80;  // RDW_ALLCHILDREN
inline constexpr uint32_t kRedrawUpdateNow = 0x100;   // RDW_UPDATENOW

// The user32 steps of a window capture. None of them reports failure: with
// a handle that names no window they do nothing and read zeros.
class Windows {
public:
    virtual ~Windows() = default;
    virtual WindowHandle Parent(WindowHandle window) = 0;
    // The top-level window that contains `window`; 0 for no window.
    virtual WindowHandle Root(WindowHandle window) = 0;
    // showCmd of the window's placement record, whatever the call returned.
    virtual uint32_t ShowState(WindowHandle window) = 0;
    virtual void Show(WindowHandle window, uint32_t showCommand) = 0;
    virtual void Update(WindowHandle window) = 0;
    virtual bool IsEnabled(WindowHandle window) = 0;
    virtual void Enable(WindowHandle window, bool enabled) = 0;
    // A synchronous keystroke message; lParam holds the keystroke flags as
    // the system fills them, so a 64-bit LPARAM gets an empty upper half.
    virtual void SendKeyMessage(WindowHandle window, uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
    // RedrawWindow with no rectangle and no region.
    virtual void Redraw(WindowHandle window, uint32_t flags) = 0;
    virtual Rect ClientRect(WindowHandle window) = 0;
    virtual Point ClientToScreen(WindowHandle window, Point point) = 0;
};

// The calling thread's window messages.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Dispatches every message waiting in the thread's queue, then returns.
    virtual void ProcessPending() = 0;
    // Lets the time pass while the thread's messages are dispatched. Raises
    // ArgumentError above 2147483647 ms, the longest a timer can wait.
    virtual void WaitDispatching(uint32_t milliseconds) = 0;
    // Blocks the thread without dispatching anything.
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Asks `done` at once and then every few milliseconds, dispatching the
    // thread's messages in between, until it answers true (true) or the time
    // has passed (false, once it was asked at the end too). Raises as
    // WaitDispatching does, and what `done` raises.
    virtual bool WaitDispatchingUntil(uint32_t milliseconds, const std::function<bool()>& done) = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    // Copies the width x height block of screen pixels whose top-left corner
    // is `origin` into `target` at (0, 0), made opaque; clipped to the target.
    // An empty block copies nothing. Raises with the failed step.
    virtual void Copy(image::Image& target, Point origin, int32_t width, int32_t height) = 0;
};

// The system-wide mouse pointer.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual Point Position() = 0;
    virtual void MoveTo(Point position) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime LocalNow() = 0;
};

enum class DeleteOutcome { Deleted, NotFound, Failed };

// A file held open for reading: others may read it, nobody may write it
// until the hold ends.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    virtual uint64_t Size() = 0;
    // The file's bytes, mapped for as long as the hold lasts; null for an
    // empty file. Raises with the reason when they cannot be mapped.
    virtual const uint8_t* Bytes() = 0;
};

enum class HoldOutcome { Held, NotFound, BeingWritten };

struct FileHold {
    HoldOutcome outcome = HoldOutcome::NotFound;
    std::unique_ptr<HeldFile> file;  // when Held
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // A name too long for any file system is Failed, never NotFound.
    virtual DeleteOutcome Remove(const std::u16string& path) = 0;
    // True only for an existing file, never for a folder, a device name or an
    // unreadable path.
    virtual bool IsExistingFile(const std::u16string& path) = 0;
    // True when anything (file or folder) stands under the name.
    virtual bool Exists(const std::u16string& path) = 0;
    // Creates the folder with its missing parents; an existing folder is
    // fine. Raises with the reason.
    virtual void CreateFolders(const std::u16string& path) = 0;
    // Writes the bytes under a temporary name in the same folder and renames
    // it to `path`, so no partial file ever stands under the final name.
    // Never replaces an existing file. Raises with the reason.
    virtual void WriteNewFile(const std::u16string& path, const std::vector<uint8_t>& bytes) = 0;
    // Holds the file for reading. NotFound when no file stands under the
    // name or a folder on its way is missing; BeingWritten while a program
    // has it open for writing. Raises with the reason otherwise (a folder,
    // no right to read). Never changes the file.
    virtual FileHold HoldForReading(const std::u16string& path) = 0;
};

// One clipboard entry: a picture (with its PNG encoding), a text, or both.
struct ClipboardEntry {
    const image::Image* picture = nullptr;
    const std::vector<uint8_t>* png = nullptr;
    std::optional<std::u16string> text;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's contents with the text; false when the
    // clipboard could not be opened or set.
    virtual bool SetText(const std::u16string& text) = 0;
    // One try: empties the clipboard and hands the entry over so that it stays
    // after the DLL unloads. Raises with the reason when it cannot.
    virtual void Replace(const ClipboardEntry& entry) = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // The user's desktop folder without a trailing backslash; empty if none.
    virtual std::u16string DesktopFolder() = 0;
    // Opens the file with the application registered for its type. Raises
    // with the reason.
    virtual void OpenDocument(const std::u16string& path) = 0;
    // Starts the program with the argument string; not waited for. Raises
    // with the reason.
    virtual void StartProgram(const std::u16string& program, const std::u16string& arguments) = 0;
};

enum class MessageIcon { None, Warning };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with no caption, an OK button and no icon.
    virtual void ShowPlain(const std::u16string& text) = 0;
    // A modal box with an OK button, owned by `owner` when it is a window.
    virtual void Show(const std::u16string& text, const std::u16string& caption, MessageIcon icon,
                      WindowHandle owner) = 0;
};

struct FontSpec {
    std::u16string family;  // replaced by an existing family when missing
    float sizePoints = 0;   // greater than 0
    bool bold = false;
};

struct TextSize {
    float width = 0;
    float height = 0;
};

// One-line text on a picture, with the drawing library's default layout.
class TextDrawing {
public:
    virtual ~TextDrawing() = default;
    // The layout box of the text as drawing it on `surface` would make it.
    virtual TextSize Measure(const image::Image& surface, const FontSpec& font, const std::u16string& text) = 0;
    // Draws the text with its box's top-left corner at (x, y), clipped to the
    // picture, in a solid 0xAARRGGBB colour.
    virtual void Draw(image::Image& surface, const FontSpec& font, uint32_t colour, const std::u16string& text, float x,
                      float y) = 0;
};

struct DatePick {
    bool accepted = false;
    std::optional<std::u16string> selectedText;  // none when no entry was selected
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The modal date picker over the candidate texts.
    virtual DatePick PickDate(const std::vector<std::u16string>& candidates, int32_t defaultIndex) = 0;
};

class Regional {
public:
    virtual ~Regional() = default;
    // The calling thread's regional format, read anew on every call.
    virtual Culture CurrentCulture() = 0;
};

// A text note as its editor window shows it.
struct NoteFont {
    std::u16string family;
    float sizePoints = 0;  // finite and greater than 0
    bool bold = false;
    bool italic = false;
};

struct NoteLook {
    NoteFont font;
    std::u16string text;
    uint32_t textColour = 0;  // opaque 0xAARRGGBB
    uint32_t backColour = 0;  // opaque 0xAARRGGBB
};

// The note's text area as the text box paints it, without caret or
// selection: width x height values 0xFFRRGGBB, rows top to bottom.
struct NotePixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

struct NoteRequest {
    NoteLook look;
    int32_t width = 0;   // text area size asked for; the window's minimum
    int32_t height = 0;  // size may make it larger
    Point location;      // the text area's top-left corner on screen
    Rect targetScreen;   // full bounds of the display the note belongs to
};

enum class NoteOutcome { Accepted, Cancelled, Deleted };

struct NoteResult {
    NoteOutcome outcome = NoteOutcome::Cancelled;
    NoteLook look;     // as the window left it; the family is the one in use
    Point location;    // the text area's top-left corner on screen
    NotePixels image;  // the rendering, for an accepted note only
};

// The note editor window over a chart, and the coordinates it is placed in.
class NoteEditor {
public:
    virtual ~NoteEditor() = default;
    // Client point of `window` to screen and back; with no such window the
    // point comes back unchanged.
    virtual Point ClientToScreen(WindowHandle window, Point point) = 0;
    virtual Point ScreenToClient(WindowHandle window, Point point) = 0;
    // Full bounds of the display that contains the point, else the nearest.
    virtual Rect DisplayBounds(Point screenPoint) = 0;
    // Shows the editor modal, clamped to the target screen, until the user
    // closes it; an accepted note with text comes back rendered, one accepted
    // empty comes back Deleted. Raises when the font or window cannot be made.
    virtual NoteResult Edit(const NoteRequest& request) = 0;
    // Renders the note out of sight and reports it Accepted at the location
    // asked for. Raises when the font, window or image cannot be made.
    virtual NoteResult Render(const NoteRequest& request) = 0;
};

// Everything a command may touch, owned by whoever builds the module.
struct Services {
    Windows& windows;
    MessagePump& pump;
    Screen& screen;
    Cursor& cursor;
    Clock& clock;
    FileSystem& files;
    Clipboard& clipboard;
    Shell& shell;
    MessageBoxes& messageBoxes;
    TextDrawing& text;
    Dialogs& dialogs;
    Regional& regional;
    NoteEditor& noteEditor;
    concurrency::Workers& workers;
};

}  // namespace zerka::platform
