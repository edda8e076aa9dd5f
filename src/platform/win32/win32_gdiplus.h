#pragma once
// GDI+ as the commands use it: started for one use, every status checked,
// and a font family that exists whatever the system has installed.

#include <windows.h>
// GDI+ needs the COM stream types that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <memory>
#include <string>

namespace zerka::win32 {

// GDI+ from construction to destruction. Each use starts its own, so no
// session is ever started or ended while the loader lock is held. Every GDI+
// object must be gone before its session ends.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
};

// Raises "<step> failed: <status name>" unless the status is Ok.
void CheckStatus(Gdiplus::Status status, const std::string& step);

// The family of that name when it exists with the style, else its first
// replacement that does (the rule GDI's users follow, win32_fonts.h);
// otherwise the first of "Arial", "Segoe UI", "Liberation Sans", "DejaVu Sans"
// that does, then the first installed family that has the style, then any
// installed family.
// NOTE: GDI+ refuses a missing family instead of substituting one, and under
// Wine the generic sans-serif family can be missing too. GDI+ under Wine
// knows fontconfig's families only, so where GDI takes one of Wine's own
// faces (Tahoma for "Segoe UI") GDI+ goes on down the list.
std::unique_ptr<Gdiplus::FontFamily> FindFontFamily(const std::u16string& name, INT style);

}  // namespace zerka::win32
