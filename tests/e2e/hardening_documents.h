#pragma once
// Documents the hardening programs send, and checks of what the DLL leaves
// on disk: a PNG is whole when every chunk's CRC holds and IEND ends it.

#include "test_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zerka::e2e {

// A ChartCaptureSetting document; `targets` are whole <Target .../> elements.
inline std::wstring ChartCaptureDocument(const std::wstring& rootAttributes, const std::wstring& targets = L"") {
    return L"<ChartCaptureSetting " + rootAttributes + L">" + targets + L"</ChartCaptureSetting>";
}

inline std::wstring TargetElement(const std::wstring& window, const std::wstring& symbol = L"EURUSD") {
    return L"<Target Symbol=\"" + symbol + L"\" TimeframeText=\"H1\" Window=\"" + window + L"\" Background=\"0\"/>";
}

// A note document that renders an empty note of the back colour only.
inline std::wstring NoteDocument(int width, int height, uint32_t background, const std::wstring& userText = L"") {
    return L"<EditMultilineText ImageDirectory=\"notes\" X=\"10\" Y=\"10\" Width=\"" + std::to_wstring(width) +
           L"\" Height=\"" + std::to_wstring(height) + L"\" Background=\"" + std::to_wstring(background) +
           L"\" Font=\"Arial\" FontSize=\"12\" UserText=\"" + userText + L"\"/>";
}

inline bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

inline uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// An empty text when `png` is a whole PNG file, else what is wrong with it.
inline std::string PngDefect(const std::vector<uint8_t>& png) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return "no PNG signature";
    size_t at = 8;
    bool sawHeader = false;
    while (at + 12 <= png.size()) {
        const uint32_t length =
            (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
        if (length > png.size() - at - 12) return "chunk runs past the end of the file";
        const std::string type(png.begin() + static_cast<ptrdiff_t>(at + 4),
                               png.begin() + static_cast<ptrdiff_t>(at + 8));
        const size_t crcAt = at + 8 + length;
        const uint32_t stored = (uint32_t{png[crcAt]} << 24) | (uint32_t{png[crcAt + 1]} << 16) |
                                (uint32_t{png[crcAt + 2]} << 8) | png[crcAt + 3];
        if (Crc32(png.data() + at + 4, length + 4) != stored) return "CRC mismatch in chunk " + type;
        if (!sawHeader && type != "IHDR") return "first chunk is not IHDR";
        sawHeader = true;
        at = crcAt + 4;
        if (type == "IEND") return at == png.size() ? "" : "bytes after IEND";
    }
    return "no IEND chunk (file cut short)";
}

}  // namespace zerka::e2e
