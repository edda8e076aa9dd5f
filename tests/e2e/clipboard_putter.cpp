// Puts the sample picture entry on the clipboard and ends, so a test can see
// that the entry outlives the process that put it.

#include "clipboard_sample.h"
#include "platform/win32/win32_clipboard.h"

#include <cstdio>
#include <exception>

int main() {
    try {
        const zerka::e2e::ClipboardSample sample;
        zerka::win32::Win32Clipboard().Replace(sample.Entry());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
