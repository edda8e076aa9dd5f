#pragma once
// Keys seen before the window they are for, on this thread, for the time of
// one modal loop: a WH_GETMESSAGE hook of the thread.

#include <windows.h>

#include <functional>

namespace zerka::win32 {

class KeyPreview {
public:
    // `preview` sees each message taken from this thread's queue; true takes
    // it (it becomes WM_NULL). Raises with `step` when the system refuses.
    KeyPreview(std::function<bool(const MSG&)> preview, const char* step);
    ~KeyPreview();
    KeyPreview(const KeyPreview&) = delete;
    KeyPreview& operator=(const KeyPreview&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM removal, LPARAM lParam);

    std::function<bool(const MSG&)> preview_;
    KeyPreview* previous_;
    HHOOK hook_;
};

}  // namespace zerka::win32
