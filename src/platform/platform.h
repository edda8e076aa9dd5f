#pragma once
// The small interfaces through which commands reach the outside world.
// platform/win32 implements them for real; tests pass recording doubles.

#include "core/culture/culture.h"

#include <string>

namespace zerka::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's contents with the text; false when the
    // clipboard could not be opened or set.
    virtual bool SetText(const std::u16string& text) = 0;
};

enum class DeleteOutcome { Deleted, NotFound, Failed };

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual DeleteOutcome Remove(const std::u16string& path) = 0;
    // True only for an existing file, never for a folder or an unreadable path.
    virtual bool IsExistingFile(const std::u16string& path) = 0;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with no caption, an OK button and no icon.
    virtual void ShowPlain(const std::u16string& text) = 0;
};

class Regional {
public:
    virtual ~Regional() = default;
    // The calling thread's regional format, read anew on every call.
    virtual Culture CurrentCulture() = 0;
};

// Everything a command may touch, owned by whoever builds the host.
struct Services {
    Clipboard& clipboard;
    FileSystem& files;
    MessageBoxes& messageBoxes;
    Regional& regional;
};

}  // namespace zerka::platform
