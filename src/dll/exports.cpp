// The two functions the terminal imports. Their decorated names are fixed by
// the .def file; nothing may throw across them.

#include "dll/process_module.h"
#include "host/version.h"
#include "platform/win32/win32_text.h"

using zerka::win32::Utf16;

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
        return zerka::dll::ProcessModule().Dispatch(Utf16(command), args);
    } catch (...) {
        // Only the first-use construction of the module can get here.
        return -1;
    }
}

}  // extern "C"
