#pragma once
// What a trader sees of a note program: the bitmap label on the chart and its
// picture, and the same note rendered by the DLL directly, to compare with.

#include "mql_test_terminal.h"

#include <string>
#include <vector>

namespace mql::test {

// The chart's bitmap labels, by name.
inline std::vector<std::wstring> BitmapLabels(const Chart& chart) {
    std::vector<std::wstring> names;
    for (const auto& [name, object] : chart.objects) {
        if (object.type == OBJ_BITMAP_LABEL) names.push_back(name);
    }
    return names;
}

inline std::wstring Base64OfUtf8(const std::wstring& text) {
    array<uchar> bytes, key, encoded;
    const int size =
        WideCharToMultiByte(65001, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    bytes.Items().resize(static_cast<size_t>(size));
    WideCharToMultiByte(65001, 0, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<char*>(bytes.data()),
                        size, nullptr, nullptr);
    CryptEncode(CRYPT_BASE64, bytes, key, encoded);
    return std::wstring(encoded.Items().begin(), encoded.Items().end());
}

// A note as the DLL's document has it, written here without the include.
struct NoteFields {
    std::wstring text;
    std::wstring font;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    color textColor = 0;  // 0x00BBGGRR
    color backColor = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND window = nullptr;
};

inline std::wstring Rgb(color c) { return std::to_wstring(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

// The DLL's own pixels of the note, fetched as the label's are (no key).
inline std::vector<uint> DllRendering(zerka::e2e::ZerkaDll& dll, const NoteFields& note) {
    wchar_t number[64];
    _snwprintf(number, 64, L"%.8f", note.fontSize);
    const std::wstring document =
        L"<EditMultilineText ImageDirectory=\"C:\\notes\" X=\"" + std::to_wstring(note.x) + L"\" Y=\"" +
        std::to_wstring(note.y) + L"\" Width=\"" + std::to_wstring(note.width) + L"\" Height=\"" +
        std::to_wstring(note.height) + L"\" TextColor=\"" + Rgb(note.textColor) + L"\" Background=\"" +
        Rgb(note.backColor) + L"\" Window=\"" + std::to_wstring(reinterpret_cast<uintptr_t>(note.window)) +
        L"\" Anchor=\"0\" Font=\"" + note.font + L"\" FontSize=\"" + number + L"\" FontBold=\"" +
        (note.bold ? L"true" : L"false") + L"\" FontItalic=\"" + (note.italic ? L"true" : L"false") +
        L"\" UserText=\"" + Base64OfUtf8(note.text) + L"\"/>";
    std::vector<wchar_t> so1(70000), so2(256), so3(64);
    int io1 = 0, io2 = 0, io3 = 0;
    double do1 = 0, do2 = 0, do3 = 0;
    zerka::e2e::Call render;
    render.client = dll.OpenClient();
    render.s1 = document.c_str();
    render.i1 = static_cast<int>(so1.size());
    render.i2 = static_cast<int>(so2.size());
    render.i3 = static_cast<int>(so3.size());
    render.so1 = so1.data();
    render.so2 = so2.data();
    render.so3 = so3.data();
    render.io1 = &io1;
    render.io2 = &io2;
    render.io3 = &io3;
    render.do1 = &do1;
    render.do2 = &do2;
    render.do3 = &do3;
    if (dll.Send(L"RenderMultilineText", render) != 0) return {};
    std::vector<uint> pixels(static_cast<size_t>(note.width) * note.height);
    zerka::e2e::Call fetch;
    fetch.client = render.client;
    fetch.io1 = reinterpret_cast<int*>(pixels.data());
    fetch.i1 = static_cast<int>(pixels.size());
    fetch.i2 = 1;
    if (dll.Send(L"GetLastRenderedImage", fetch) != 0) return {};
    return pixels;
}

}  // namespace mql::test
