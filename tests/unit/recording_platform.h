#pragma once
// Recording doubles of every platform interface. All of them write into one
// log, so a test sees every call in order, and any call can be told to fail
// at its n-th occurrence.

#include "core/error.h"
#include "core/image/image.h"
#include "core/text/utf.h"
#include "fake_note_editor.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zerka::testing {

inline std::string U8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

enum class Failure { Error, OutOfMemory };

class CallLog {
public:
    // Records "name(arguments)"; raises when told to fail at this occurrence.
    void Record(const std::string& name, const std::string& arguments = "") {
        calls.push_back(name + "(" + arguments + ")");
        const int occurrence = ++occurrences_[name];
        for (const Planned& plan : planned_) {
            if (plan.name != name || occurrence < plan.first || occurrence - plan.first >= plan.count) continue;
            if (plan.failure == Failure::OutOfMemory) throw std::bad_alloc();
            throw Error(name + " failed");
        }
    }

    // Occurrences first, first + 1, ... (count of them) of `name` raise.
    void FailAt(const std::string& name, int first, int count = 1, Failure failure = Failure::Error) {
        planned_.push_back(Planned{name, first, count, failure});
    }
    void FailAlways(const std::string& name) { FailAt(name, 1, INT_MAX); }

    // The recorded calls that start with one of the prefixes, in order.
    std::vector<std::string> Matching(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> matching;
        for (const std::string& call : calls) {
            for (std::string_view prefix : prefixes) {
                if (call.compare(0, prefix.size(), prefix) == 0) {
                    matching.push_back(call);
                    break;
                }
            }
        }
        return matching;
    }

    int Count(const std::string& name) const {
        const auto found = occurrences_.find(name);
        return found == occurrences_.end() ? 0 : found->second;
    }

    std::vector<std::string> calls;

private:
    struct Planned {
        std::string name;
        int first;
        int count;
        Failure failure;
    };
    std::map<std::string, int> occurrences_;
    std::vector<Planned> planned_;
};

inline std::string CallArgs(std::initializer_list<int64_t> values) {
    std::string text;
    for (int64_t value : values) {
        if (!text.empty()) text += ", ";
        text += std::to_string(value);
    }
    return text;
}

struct FakeWindow {
    platform::WindowHandle parent = 0;
    platform::WindowHandle root = 0;
    uint32_t showState = 1;
    bool enabled = true;
    platform::Rect client;
    platform::Point origin;  // screen position of the client area's top-left corner
    // Client area and origin while the parent is maximised, when they change.
    std::optional<platform::Rect> maximizedClient;
    platform::Point maximizedOrigin;
};

class RecordingWindows : public platform::Windows {
public:
    explicit RecordingWindows(CallLog& log) : log_(log) {}

    platform::WindowHandle Parent(platform::WindowHandle window) override {
        log_.Record("Windows.Parent", CallArgs({window}));
        const FakeWindow* found = Find(window);
        return found ? found->parent : 0;
    }
    platform::WindowHandle Root(platform::WindowHandle window) override {
        log_.Record("Windows.Root", CallArgs({window}));
        const FakeWindow* found = Find(window);
        return found ? found->root : 0;
    }
    uint32_t ShowState(platform::WindowHandle window) override {
        log_.Record("Windows.ShowState", CallArgs({window}));
        const FakeWindow* found = Find(window);
        return found ? found->showState : 0;
    }
    void Show(platform::WindowHandle window, uint32_t showCommand) override {
        log_.Record("Windows.Show", CallArgs({window, showCommand}));
        if (FakeWindow* found = Find(window)) found->showState = showCommand;
    }
    void Update(platform::WindowHandle window) override { log_.Record("Windows.Update", CallArgs({window})); }
    bool IsEnabled(platform::WindowHandle window) override {
        log_.Record("Windows.IsEnabled", CallArgs({window}));
        const FakeWindow* found = Find(window);
        return found && found->enabled;
    }
    void Enable(platform::WindowHandle window, bool enabled) override {
        log_.Record("Windows.Enable", CallArgs({window, enabled}));
        if (FakeWindow* found = Find(window)) found->enabled = enabled;
    }
    void SendKeyMessage(platform::WindowHandle window, uint32_t message, uint32_t wParam, uint32_t lParam) override {
        log_.Record("Windows.SendKeyMessage", CallArgs({window, message, wParam, lParam}));
    }
    void Redraw(platform::WindowHandle window, uint32_t flags) override {
        log_.Record("Windows.Redraw", CallArgs({window, flags}));
    }
    platform::Rect ClientRect(platform::WindowHandle window) override {
        log_.Record("Windows.ClientRect", CallArgs({window}));
        const FakeWindow* found = Find(window);
        if (!found) return {};
        return ParentMaximized(*found) ? *found->maximizedClient : found->client;
    }
    platform::Point ClientToScreen(platform::WindowHandle window, platform::Point point) override {
        log_.Record("Windows.ClientToScreen", CallArgs({window, point.x, point.y}));
        const FakeWindow* found = Find(window);
        if (!found) return point;
        const platform::Point origin = ParentMaximized(*found) ? found->maximizedOrigin : found->origin;
        return platform::Point{origin.x + point.x, origin.y + point.y};
    }

    std::map<platform::WindowHandle, FakeWindow> windows;

private:
    FakeWindow* Find(platform::WindowHandle window) {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    bool ParentMaximized(const FakeWindow& window) {
        const FakeWindow* parent = Find(window.parent);
        return window.maximizedClient && parent && parent->showState == 3;
    }

    CallLog& log_;
};

class RecordingPump : public platform::MessagePump {
public:
    explicit RecordingPump(CallLog& log) : log_(log) {}

    void ProcessPending() override {
        log_.Record("Pump.ProcessPending");
        if (onPending) onPending();
    }
    void WaitDispatching(uint32_t milliseconds) override {
        log_.Record("Pump.WaitDispatching", CallArgs({milliseconds}));
        if (milliseconds > 2147483647u) throw ArgumentError("The wait is longer than a timer can wait.");
        if (onWait) onWait();
    }
    void Sleep(uint32_t milliseconds) override { log_.Record("Pump.Sleep", CallArgs({milliseconds})); }
    // Asks `done` up to `asksPerWait` times; before each ask, onAsk hears its
    // number (1, 2, ...), as if that much of the time had passed.
    bool WaitDispatchingUntil(uint32_t milliseconds, const std::function<bool()>& done) override {
        log_.Record("Pump.WaitDispatchingUntil", CallArgs({milliseconds}));
        if (milliseconds > 2147483647u) throw ArgumentError("The wait is longer than a timer can wait.");
        for (int ask = 1; ask <= asksPerWait; ++ask) {
            if (onAsk) onAsk(ask);
            if (done()) return true;
        }
        return false;
    }

    // What other window procedures do while the thread's messages run.
    std::function<void()> onPending;
    std::function<void()> onWait;
    std::function<void(int ask)> onAsk;
    int asksPerWait = 4;

private:
    CallLog& log_;
};

// What the fake screen shows at (x, y): a colour that names the position.
inline uint32_t ScreenPixel(int64_t x, int64_t y) {
    return image::kOpaque | static_cast<uint32_t>((x & 0xFFF) << 12) | static_cast<uint32_t>(y & 0xFFF);
}

class RecordingScreen : public platform::Screen {
public:
    explicit RecordingScreen(CallLog& log) : log_(log) {}

    void Copy(image::Image& target, platform::Point origin, int32_t width, int32_t height) override {
        log_.Record("Screen.Copy", CallArgs({origin.x, origin.y, width, height}));
        const int32_t rows = std::min(height, target.Height());
        const int32_t columns = std::min(width, target.Width());
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < columns; ++x) {
                target.At(x, y) = image::kOpaque | content(int64_t(origin.x) + x, int64_t(origin.y) + y);
            }
        }
    }

    std::function<uint32_t(int64_t, int64_t)> content = ScreenPixel;

private:
    CallLog& log_;
};

class RecordingCursor : public platform::Cursor {
public:
    explicit RecordingCursor(CallLog& log) : log_(log) {}

    platform::Point Position() override {
        log_.Record("Cursor.Position");
        return position;
    }
    void MoveTo(platform::Point to) override {
        log_.Record("Cursor.MoveTo", CallArgs({to.x, to.y}));
        position = to;
    }

    platform::Point position{640, 480};

private:
    CallLog& log_;
};

class RecordingClock : public platform::Clock {
public:
    explicit RecordingClock(CallLog& log) : log_(log) {}

    DateTime LocalNow() override {
        log_.Record("Clock.LocalNow");
        return now;
    }

    DateTime now{2024, 3, 5, 14, 7, 9};

private:
    CallLog& log_;
};

class RecordingFiles : public platform::FileSystem {
    // The bytes as they were when the hold began.
    class HeldCopy : public platform::HeldFile {
    public:
        explicit HeldCopy(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
        uint64_t Size() override { return bytes_.size(); }
        const uint8_t* Bytes() override { return bytes_.empty() ? nullptr : bytes_.data(); }

    private:
        std::vector<uint8_t> bytes_;
    };

public:
    explicit RecordingFiles(CallLog& log) : log_(log) {}

    platform::DeleteOutcome Remove(const std::u16string& path) override {
        log_.Record("Files.Remove", U8(path));
        if (locked.count(path)) return platform::DeleteOutcome::Failed;
        return files.erase(path) ? platform::DeleteOutcome::Deleted : platform::DeleteOutcome::NotFound;
    }
    bool IsExistingFile(const std::u16string& path) override {
        log_.Record("Files.IsExistingFile", U8(path));
        return files.count(path) != 0;
    }
    bool Exists(const std::u16string& path) override {
        log_.Record("Files.Exists", U8(path));
        return files.count(path) != 0 || folders.count(path) != 0;
    }
    void CreateFolders(const std::u16string& path) override {
        log_.Record("Files.CreateFolders", U8(path));
        if (files.count(path)) throw Error("A file stands where the folder should be.");
        folders.insert(path);
    }
    void WriteNewFile(const std::u16string& path, const std::vector<uint8_t>& bytes) override {
        log_.Record("Files.WriteNewFile", U8(path));
        if (files.count(path) || folders.count(path)) throw Error("The file exists already.");
        files[path] = bytes;
        written.push_back(path);
    }

    platform::FileHold HoldForReading(const std::u16string& path) override {
        log_.Record("Files.HoldForReading", U8(path));
        if (beingWritten.count(path)) return {platform::HoldOutcome::BeingWritten, {}};
        const auto found = files.find(path);
        if (found == files.end()) {
            if (folders.count(path)) throw Error("Reading the file failed: it is a folder.");
            return {platform::HoldOutcome::NotFound, {}};
        }
        return {platform::HoldOutcome::Held, std::make_unique<HeldCopy>(found->second)};
    }

    std::map<std::u16string, std::vector<uint8_t>> files;
    std::set<std::u16string> beingWritten;  // files that a writer keeps open
    std::set<std::u16string> folders;
    std::set<std::u16string> locked;      // files that another program keeps open
    std::vector<std::u16string> written;  // in the order they were written

private:
    CallLog& log_;
};

struct ClipboardRecord {
    std::optional<image::Image> picture;
    std::vector<uint8_t> png;
    std::optional<std::u16string> text;
};

class RecordingClipboard : public platform::Clipboard {
public:
    explicit RecordingClipboard(CallLog& log) : log_(log) {}

    bool SetText(const std::u16string& text) override {
        log_.Record("Clipboard.SetText", U8(text));
        if (held) return false;
        entries.push_back(ClipboardRecord{std::nullopt, {}, text});
        return true;
    }
    void Replace(const platform::ClipboardEntry& entry) override {
        std::string description;
        if (entry.picture) {
            description =
                "picture " + std::to_string(entry.picture->Width()) + "x" + std::to_string(entry.picture->Height());
        }
        if (entry.text) description += (description.empty() ? "text " : ", text ") + U8(*entry.text);
        log_.Record("Clipboard.Replace", description);
        if (held) throw Error("OpenClipboard failed: another program holds the clipboard.");
        ClipboardRecord record;
        if (entry.picture) record.picture = *entry.picture;
        if (entry.png) record.png = *entry.png;
        record.text = entry.text;
        entries.push_back(std::move(record));
    }

    std::vector<ClipboardRecord> entries;  // the entries handed over, in order
    bool held = false;                     // another program keeps the clipboard open

private:
    CallLog& log_;
};

class RecordingShell : public platform::Shell {
public:
    explicit RecordingShell(CallLog& log) : log_(log) {}

    std::u16string DesktopFolder() override {
        log_.Record("Shell.DesktopFolder");
        return desktop;
    }
    void OpenDocument(const std::u16string& path) override { log_.Record("Shell.OpenDocument", U8(path)); }
    void StartProgram(const std::u16string& program, const std::u16string& arguments) override {
        log_.Record("Shell.StartProgram", U8(program) + ", " + U8(arguments));
    }

    std::u16string desktop = u"C:\\Users\\trader\\Desktop";

private:
    CallLog& log_;
};

struct ShownBox {
    std::u16string text;
    std::u16string caption;
    platform::MessageIcon icon = platform::MessageIcon::None;
    platform::WindowHandle owner = 0;
};

class RecordingMessageBoxes : public platform::MessageBoxes {
public:
    explicit RecordingMessageBoxes(CallLog& log) : log_(log) {}

    void ShowPlain(const std::u16string& text) override {
        log_.Record("Boxes.ShowPlain");
        shown.push_back(ShownBox{text, u"", platform::MessageIcon::None, 0});
    }
    void Show(const std::u16string& text, const std::u16string& caption, platform::MessageIcon icon,
              platform::WindowHandle owner) override {
        log_.Record("Boxes.Show", U8(caption) + ", " +
                                      (icon == platform::MessageIcon::Warning ? "warning" : "no icon") + ", " +
                                      std::to_string(owner));
        shown.push_back(ShownBox{text, caption, icon, owner});
    }

    std::vector<ShownBox> shown;

private:
    CallLog& log_;
};

inline std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class RecordingTextDrawing : public platform::TextDrawing {
public:
    explicit RecordingTextDrawing(CallLog& log) : log_(log) {}

    platform::TextSize Measure(const image::Image&, const platform::FontSpec& font,
                               const std::u16string& text) override {
        log_.Record("Text.Measure",
                    U8(font.family) + ", " + FloatText(font.sizePoints) + (font.bold ? ", bold, " : ", ") + U8(text));
        return size(text);
    }
    // Fills the text's box, clipped to the picture.
    void Draw(image::Image& surface, const platform::FontSpec&, uint32_t colour, const std::u16string& text, float x,
              float y) override {
        log_.Record("Text.Draw", U8(text) + ", " + FloatText(x) + ", " + FloatText(y));
        const platform::TextSize box = size(text);
        const int64_t left = std::max<int64_t>(int64_t(x), 0);
        const int64_t top = std::max<int64_t>(int64_t(y), 0);
        const int64_t right = std::min<int64_t>(int64_t(x + box.width), surface.Width());
        const int64_t bottom = std::min<int64_t>(int64_t(y + box.height), surface.Height());
        for (int64_t row = top; row < bottom; ++row) {
            for (int64_t column = left; column < right; ++column) {
                surface.At(int32_t(column), int32_t(row)) = colour;
            }
        }
    }

    // Ten pixels per character, 20 high, unless a test says otherwise.
    std::function<platform::TextSize(const std::u16string&)> size = [](const std::u16string& text) {
        return platform::TextSize{10.0f * static_cast<float>(text.size()), 20.0f};
    };

private:
    CallLog& log_;
};

class RecordingDialogs : public platform::Dialogs {
public:
    explicit RecordingDialogs(CallLog& log) : log_(log) {}

    platform::DatePick PickDate(const std::vector<std::u16string>& candidates, int32_t defaultIndex) override {
        std::string list;
        for (const std::u16string& candidate : candidates) list += (list.empty() ? "" : " ") + U8(candidate);
        log_.Record("Dialogs.PickDate", list + ", " + std::to_string(defaultIndex));
        if (answer) return answer(candidates, defaultIndex);
        return platform::DatePick{true, candidates.at(size_t(defaultIndex))};
    }

    // The user's answer; without one the preselected entry is accepted.
    std::function<platform::DatePick(const std::vector<std::u16string>&, int32_t)> answer;

private:
    CallLog& log_;
};

class RecordingRegional : public platform::Regional {
public:
    explicit RecordingRegional(CallLog& log) : log_(log) {}

    Culture CurrentCulture() override {
        log_.Record("Regional.CurrentCulture");
        return culture;
    }

    Culture culture;

private:
    CallLog& log_;
};

struct RecordingPlatform {
    CallLog log;
    RecordingWindows windows{log};
    RecordingPump pump{log};
    RecordingScreen screen{log};
    RecordingCursor cursor{log};
    RecordingClock clock{log};
    RecordingFiles files{log};
    RecordingClipboard clipboard{log};
    RecordingShell shell{log};
    RecordingMessageBoxes boxes{log};
    RecordingTextDrawing text{log};
    RecordingDialogs dialogs{log};
    RecordingRegional regional{log};
    FakeNoteEditor noteEditor;
    concurrency::StartedThreads workers;

    platform::Services Services() {
        return platform::Services{windows, pump,  screen, cursor,  clock,    files,      clipboard,
                                  shell,   boxes, text,   dialogs, regional, noteEditor, workers};
    }

    // A chart: a frame window holding a drawing area of the given client size
    // whose client area starts at `origin` on the screen, inside `root`.
    void AddChart(platform::WindowHandle root, platform::WindowHandle frame, platform::WindowHandle area, int32_t width,
                  int32_t height, platform::Point origin, uint32_t showState = 1) {
        windows.windows[frame] = FakeWindow{root, root, showState, true, {0, 0, width, height}, origin, {}, {}};
        windows.windows[area] = FakeWindow{frame, root, 1, true, {0, 0, width, height}, origin, {}, {}};
    }
};

}  // namespace zerka::testing
