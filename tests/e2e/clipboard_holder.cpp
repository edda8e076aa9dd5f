// Holds the clipboard open until told to let go, so a test can see how the
// DLL behaves while another process owns it.
// Usage: clipboard_holder <held-event-name> <release-event-name>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    if (!held || !release) return 3;
    // NOTE: Wine lets two threads hold the clipboard at once when both open it
    // without a window, so the holder opens it with one, as programs do.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window || !OpenClipboard(window)) return 4;
    SetEvent(held);
    WaitForSingleObject(release, 30000);
    CloseClipboard();
    DestroyWindow(window);
    return 0;
}
