#pragma once
// The real platform: one implementation of each interface of platform.h,
// handed out as the table a module is built on.

#include "platform/platform.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_cursor.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_message_pump.h"
#include "platform/win32/win32_note_editor.h"
#include "platform/win32/win32_pool_workers.h"
#include "platform/win32/win32_regional.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_text_drawing.h"
#include "platform/win32/win32_windows.h"

namespace zerka::win32 {

// Destroyed at unload, under the loader lock: the members start no threads
// and make no windows there. Only the workers hold a pool, which they close
// without waiting for its idle threads.
struct Win32Platform {
    Win32Windows windows;
    Win32MessagePump pump;
    Win32Screen screen;
    Win32Cursor cursor;
    Win32Clock clock;
    Win32FileSystem files;
    Win32Clipboard clipboard;
    Win32Shell shell;
    Win32MessageBoxes messageBoxes;
    Win32TextDrawing text;
    Win32Dialogs dialogs;
    Win32Regional regional;
    Win32NoteEditor noteEditor;
    Win32PoolWorkers workers;

    // Refers to the members: valid while this platform lives.
    platform::Services Services();
};

}  // namespace zerka::win32
