#pragma once
// GDI+'s own PNG encoder, the reference that the tests and benchmarks hold
// the DLL's pictures against.

#include "platform/win32/win32_gdiplus.h"

#include <optional>
#include <string>
#include <vector>

namespace zerka::e2e {

// The encoder's class id; none when GDI+ has no PNG encoder. GDI+ must be started.
inline std::optional<CLSID> GdiplusPngEncoder() {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok) return std::nullopt;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return std::nullopt;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") return encoders[i].Clsid;
    }
    return std::nullopt;
}

}  // namespace zerka::e2e
