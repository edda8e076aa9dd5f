// The two functions the terminal imports. Their decorated names are fixed by
// the .def file; nothing may throw across them.

#include "host/version.h"
#include "module/module.h"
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
#include "platform/win32/win32_text.h"

namespace {

using zerka::win32::Utf16;

// Built on first use, so the state exists before the first call is served and
// no constructor runs under the loader lock.
zerka::module::Module& ProcessModule() {
    static zerka::win32::Win32Windows windows;
    static zerka::win32::Win32MessagePump pump;
    static zerka::win32::Win32Screen screen;
    static zerka::win32::Win32Cursor cursor;
    static zerka::win32::Win32Clock clock;
    static zerka::win32::Win32FileSystem files;
    static zerka::win32::Win32Clipboard clipboard;
    static zerka::win32::Win32Shell shell;
    static zerka::win32::Win32MessageBoxes messageBoxes;
    static zerka::win32::Win32TextDrawing text;
    static zerka::win32::Win32Dialogs dialogs;
    static zerka::win32::Win32Regional regional;
    static zerka::win32::Win32NoteEditor noteEditor;
    static zerka::win32::Win32PoolWorkers workers;
    static zerka::module::Module module(zerka::platform::Services{windows, pump, screen, cursor, clock, files,
                                                                  clipboard, shell, messageBoxes, text, dialogs,
                                                                  regional, noteEditor, workers});
    return module;
}

}  // namespace

extern "C" {

int __stdcall QuonExtension_GetVersion(wchar_t* buffer, int bufferLengthInChars) {
    try {
        return zerka::host::GetVersion(Utf16(buffer), bufferLengthInChars);
    } catch (...) {
        // Only running out of memory for the text can get here; nothing was written.
        return -2;
    }
}

int __stdcall lIOO0Io11o111OIOI0IO0IO1o(const wchar_t* command, int clientHandle, const wchar_t* s1, const wchar_t* s2,
                                        const wchar_t* s3, int i1, int i2, int i3, double d1, double d2, double d3,
                                        wchar_t* so1, wchar_t* so2, wchar_t* so3, int* io1, int* io2, int* io3,
                                        double* do1, double* do2, double* do3) {
    zerka::host::HandlerArgs args;
    args.clientHandle = clientHandle;
    args.s1 = Utf16(s1);
    args.s2 = Utf16(s2);
    args.s3 = Utf16(s3);
    args.i1 = i1;
    args.i2 = i2;
    args.i3 = i3;
    args.d1 = d1;
    args.d2 = d2;
    args.d3 = d3;
    args.so1 = Utf16(so1);
    args.so2 = Utf16(so2);
    args.so3 = Utf16(so3);
    args.io1 = reinterpret_cast<int32_t*>(io1);
    args.io2 = reinterpret_cast<int32_t*>(io2);
    args.io3 = reinterpret_cast<int32_t*>(io3);
    args.do1 = do1;
    args.do2 = do2;
    args.do3 = do3;
    try {
        return ProcessModule().Dispatch(Utf16(command), args);
    } catch (...) {
        // Only the first-use construction of the module can get here.
        return -1;
    }
}

}  // extern "C"
