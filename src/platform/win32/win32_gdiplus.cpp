#include "platform/win32/win32_gdiplus.h"

#include "core/error.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"

#include <vector>

namespace zerka::win32 {

namespace {

const char* StatusName(Gdiplus::Status status) {
    static const char* const kNames[] = {
        "Ok",
        "GenericError",
        "InvalidParameter",
        "OutOfMemory",
        "ObjectBusy",
        "InsufficientBuffer",
        "NotImplemented",
        "Win32Error",
        "WrongState",
        "Aborted",
        "FileNotFound",
        "ValueOverflow",
        "AccessDenied",
        "UnknownImageFormat",
        "FontFamilyNotFound",
        "FontStyleNotFound",
        "NotTrueTypeFont",
        "UnsupportedGdiplusVersion",
        "GdiplusNotInitialized",
        "PropertyNotFound",
        "PropertyNotSupported",
        "ProfileNotFound",
    };
    const auto index = static_cast<size_t>(status);
    return index < sizeof(kNames) / sizeof(kNames[0]) ? kNames[index] : "unknown status";
}

std::unique_ptr<Gdiplus::FontFamily> NamedFamily(const wchar_t* name, INT style) {
    auto family = std::make_unique<Gdiplus::FontFamily>(name);
    if (family->GetLastStatus() != Gdiplus::Ok || !family->IsAvailable() || !family->IsStyleAvailable(style)) {
        return nullptr;
    }
    return family;
}

std::unique_ptr<Gdiplus::FontFamily> InstalledFamily(INT style) {
    Gdiplus::InstalledFontCollection installed;
    const INT count = installed.GetFamilyCount();
    if (count <= 0) return nullptr;
    std::vector<Gdiplus::FontFamily> families(static_cast<size_t>(count));
    INT found = 0;
    if (installed.GetFamilies(count, families.data(), &found) != Gdiplus::Ok) return nullptr;
    const Gdiplus::FontFamily* chosen = nullptr;
    for (INT i = 0; i < found && !chosen; ++i) {
        if (families[i].IsAvailable() && families[i].IsStyleAvailable(style)) chosen = &families[i];
    }
    if (!chosen && found > 0) chosen = &families[0];
    return chosen ? std::unique_ptr<Gdiplus::FontFamily>(chosen->Clone()) : nullptr;
}

}  // namespace

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    CheckStatus(Gdiplus::GdiplusStartup(&token_, &input, nullptr), "Starting GDI+");
}

GdiplusSession::~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

void CheckStatus(Gdiplus::Status status, const std::string& step) {
    if (status != Gdiplus::Ok) throw Error(step + " failed: " + StatusName(status));
}

std::unique_ptr<Gdiplus::FontFamily> FindFontFamily(const std::u16string& name, INT style) {
    const auto exists = [style](const std::u16string& face) {
        return !face.empty() && NamedFamily(Wide(face), style) != nullptr;
    };
    if (const auto face = FirstExistingFace(name, exists)) return NamedFamily(Wide(*face), style);
    for (const wchar_t* fallback : {L"Arial", L"Segoe UI", L"Liberation Sans", L"DejaVu Sans"}) {
        if (auto family = NamedFamily(fallback, style)) return family;
    }
    if (auto family = InstalledFamily(style)) return family;
    throw Error("Finding a font failed: no font family is installed.");
}

}  // namespace zerka::win32
