#pragma once
// Recording doubles of the platform interfaces.

#include "host/dispatch.h"
#include "module/module.h"
#include "fake_note_editor.h"
#include "platform/platform.h"
#include "recording_platform.h"

#include <map>
#include <string>
#include <vector>

namespace zerka::testing {

class FakeClipboard : public platform::Clipboard {
public:
    bool SetText(const std::u16string& text) override {
        if (held) return false;
        contents = text;
        ++writes;
        return true;
    }
    void Replace(const platform::ClipboardEntry&) override { ++writes; }
    bool held = false;
    std::u16string contents;
    int writes = 0;
};

class FakeFileSystem : public platform::FileSystem {
public:
    platform::DeleteOutcome Remove(const std::u16string& path) override {
        removed.push_back(path);
        auto file = files.find(path);
        if (file == files.end()) return platform::DeleteOutcome::NotFound;
        if (file->second == Kind::Locked) return platform::DeleteOutcome::Failed;
        files.erase(file);
        return platform::DeleteOutcome::Deleted;
    }
    bool IsExistingFile(const std::u16string& path) override {
        auto file = files.find(path);
        return file != files.end() && file->second != Kind::Folder;
    }
    bool Exists(const std::u16string& path) override { return files.count(path) != 0; }
    void CreateFolders(const std::u16string& path) override { files.emplace(path, Kind::Folder); }
    void WriteNewFile(const std::u16string& path, const std::vector<uint8_t>&) override {
        files.emplace(path, Kind::File);
    }

    enum class Kind { File, Locked, Folder };
    std::map<std::u16string, Kind> files;
    std::vector<std::u16string> removed;
};

class FakeMessageBoxes : public platform::MessageBoxes {
public:
    void ShowPlain(const std::u16string& text) override { shown.push_back(text); }
    void Show(const std::u16string& text, const std::u16string&, platform::MessageIcon,
              platform::WindowHandle) override {
        shown.push_back(text);
    }
    std::vector<std::u16string> shown;
};

class FakeRegional : public platform::Regional {
public:
    Culture CurrentCulture() override { return culture; }
    Culture culture;
};

struct FakePlatform {
    FakeClipboard clipboard;
    FakeFileSystem files;
    FakeMessageBoxes messageBoxes;
    FakeRegional regional;
    FakeNoteEditor noteEditor;
    // The interfaces the tests of this fake do not look at.
    RecordingPlatform others;
    platform::Services Services() {
        return {others.windows, others.pump,  others.screen, others.cursor,  others.clock, files,      clipboard,
                others.shell,   messageBoxes, others.text,   others.dialogs, regional,     noteEditor, others.workers};
    }
};

// The module over fake platform services, with helpers to send commands.
class TestModule {
public:
    TestModule() : module(fake.Services()) {}

    int32_t Send(const char16_t* command, host::HandlerArgs args = {}) { return module.Dispatch(command, args); }
    host::ClientHandle Open() { return Send(host::kOpenCommandName.data()); }

    FakePlatform fake;
    module::Module module;
};

}  // namespace zerka::testing
