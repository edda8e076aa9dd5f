#include "platform/win32/win32_fonts.h"

#include "core/text/ascii_case.h"
#include "core/text/excerpt.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zerka::win32 {

namespace {

struct Replacement {
    std::u16string face;
    std::vector<std::u16string> candidates;
};

// NOTE: Under Wine only fontconfig's families exist unless the prefix maps
// the Windows names, so every list ends with faces of free font packages
// (Liberation, DejaVu, Noto CJK).
const std::vector<Replacement>& Replacements() {
    static const std::vector<Replacement> table = [] {
        const std::vector<std::u16string> japaneseUi = {
            u"Meiryo UI",          u"Yu Gothic UI", u"MS UI Gothic",     u"Meiryo",
            u"Yu Gothic",          u"MS PGothic",   u"Noto Sans CJK JP", u"Noto Sans JP",
            u"Source Han Sans JP", u"IPAPGothic",   u"VL PGothic",       u"TakaoPGothic",
            u"Droid Sans Fallback"};
        const std::vector<std::u16string> japaneseMono = {
            u"MS Gothic", u"Osaka-Mono",  u"Noto Sans Mono CJK JP", u"Source Han Code JP", u"IPAGothic",
            u"VL Gothic", u"TakaoGothic", u"Noto Sans CJK JP",      u"Droid Sans Fallback"};
        // Arial's metric twins come first for Arial; Windows' UI faces first for the UI faces.
        const std::vector<std::u16string> uiSans = {u"Segoe UI", u"Tahoma",          u"Microsoft Sans Serif",
                                                    u"Arial",    u"Liberation Sans", u"DejaVu Sans",
                                                    u"Noto Sans"};
        const std::vector<std::u16string> arial = {u"Liberation Sans", u"Arimo",       u"Helvetica", u"Segoe UI",
                                                   u"Tahoma",          u"DejaVu Sans", u"Noto Sans"};
        const std::vector<std::u16string> serif = {u"Liberation Serif", u"Tinos", u"Times", u"DejaVu Serif",
                                                   u"Noto Serif"};
        const std::vector<std::u16string> mono = {u"Courier New",    u"Consolas",         u"Liberation Mono",
                                                  u"Cousine",        u"DejaVu Sans Mono", u"Courier",
                                                  u"Noto Sans Mono", u"MS Gothic",        u"Noto Sans Mono CJK JP"};
        const std::vector<std::u16string> casual = {u"Comic Neue", u"Comic Relief", u"Segoe Print",
                                                    u"Segoe UI",   u"DejaVu Sans",  u"Liberation Sans"};
        const std::vector<std::u16string> symbol = {u"Segoe UI Emoji", u"Symbola", u"Noto Sans Symbols",
                                                    u"Noto Sans Symbols2", u"DejaVu Sans"};
        return std::vector<Replacement>{
            {u"Meiryo UI", japaneseUi},        {u"Meiryo", japaneseUi},       {u"Yu Gothic UI", japaneseUi},
            {u"Yu Gothic", japaneseUi},        {u"MS UI Gothic", japaneseUi}, {u"MS PGothic", japaneseUi},
            {u"MS Gothic", japaneseMono},      {u"Segoe UI", uiSans},         {u"Tahoma", uiSans},
            {u"Microsoft Sans Serif", uiSans}, {u"Verdana", uiSans},          {u"Arial", arial},
            {u"Times New Roman", serif},       {u"Courier New", mono},        {u"Consolas", mono},
            {u"Comic Sans MS", casual},        {u"Segoe UI Symbol", symbol},
        };
    }();
    return table;
}

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

const std::vector<std::u16string>& WideCoverageFaces() {
    static const std::vector<std::u16string> faces = {
        u"Meiryo UI",           u"Yu Gothic UI",     u"MS UI Gothic",       u"Microsoft YaHei UI",
        u"Malgun Gothic",       u"Arial Unicode MS", u"Noto Sans CJK JP",   u"Source Han Sans JP",
        u"Droid Sans Fallback", u"DejaVu Sans",      u"Noto Sans Symbols2", u"Symbola"};
    return faces;
}

bool GdiFaceExists(const std::u16string& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(wanted.lfFaceName, face.c_str(), face.size() * sizeof(char16_t));
    WindowDc screen(nullptr);
    if (!screen) return false;
    bool found = false;
    EnumFontFamiliesExW(screen.Get(), &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

const std::vector<std::u16string>& ReplacementFaces(const std::u16string& face) {
    static const std::vector<std::u16string> none;
    for (const Replacement& replacement : Replacements()) {
        if (text::EqualsIgnoringAsciiCase(replacement.face, face)) return replacement.candidates;
    }
    return none;
}

std::optional<std::u16string> FirstExistingFace(const std::u16string& face,
                                                const std::function<bool(const std::u16string&)>& exists) {
    if (exists(face)) return face;
    for (const std::u16string& candidate : ReplacementFaces(face)) {
        if (!text::EqualsIgnoringAsciiCase(candidate, face) && exists(candidate)) return candidate;
    }
    return std::nullopt;
}

LOGFONTW FontRequest(const std::u16string& face, float points, int dpi, bool bold, bool italic) {
    LOGFONTW wanted{};
    wanted.lfHeight = -static_cast<LONG>(std::lround(static_cast<double>(points) * dpi / 72.0));
    wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wanted.lfItalic = italic ? TRUE : FALSE;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfOutPrecision = OUT_TT_PRECIS;
    wanted.lfQuality = CLEARTYPE_QUALITY;
    const size_t length = std::min(face.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(wanted.lfFaceName, face.c_str(), length * sizeof(char16_t));
    return wanted;
}

std::u16string MessageFontFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    Font messageFont;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        messageFont.Reset(CreateFontIndirectW(&metrics.lfMessageFont));
    }
    // NOTE: The message font may name a substitute ("MS Shell Dlg" under
    // Wine) that is no family of its own; the face GDI picks for it is.
    WindowDc screen(nullptr);
    wchar_t face[LF_FACESIZE] = L"";
    if (screen) {
        Selection selected(screen.Get(), messageFont ? messageFont.Get() : GetStockObject(DEFAULT_GUI_FONT));
        GetTextFaceW(screen.Get(), LF_FACESIZE, face);
    }
    if (face[0] == 0) return Utf16(metrics.lfMessageFont.lfFaceName);
    return Utf16(face);
}

bool GdiFaceDraws(const std::u16string& face, const std::u16string& text) {
    const LOGFONTW request = FontRequest(face, 10, 96, false);
    Font font(CreateFontIndirectW(&request));
    WindowDc screen(nullptr);
    if (!font || !screen) return false;
    Selection selected(screen.Get(), font.Get());
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(screen.Get(), Wide(text), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Glyph indices are per UTF-16 unit; halves of a pair are not judged.
        const bool surrogate = text[i] >= 0xD800 && text[i] <= 0xDFFF;
        if (!surrogate && glyphs[i] == 0xFFFF) return false;
    }
    return true;
}

std::u16string ResolveGdiFace(const std::u16string& face, const std::u16string& text) {
    const auto drawsText = [&text](const std::u16string& candidate) {
        return GdiFaceExists(candidate) && (text.empty() || GdiFaceDraws(candidate, text));
    };
    if (auto replacement = FirstExistingFace(face, drawsText)) return std::move(*replacement);
    if (!text.empty()) {
        for (const std::u16string& candidate : WideCoverageFaces()) {
            if (drawsText(candidate)) return candidate;
        }
        if (auto replacement = FirstExistingFace(face, GdiFaceExists)) return std::move(*replacement);
    }
    return MessageFontFace();
}

Font CreateGdiFont(const std::u16string& face, float points, int dpi, bool bold, const std::u16string& text) {
    const std::u16string resolved = ResolveGdiFace(face, text);
    const LOGFONTW request = FontRequest(resolved, points, dpi, bold);
    Font font(CreateFontIndirectW(&request));
    if (!font) ThrowLastError("Creating the font " + text::Excerpt(resolved));
    return font;
}

}  // namespace zerka::win32
