#pragma once
// What Windows file systems make of a path name, decided on the text alone.

#include <string_view>

namespace zerka {

// True when the path's last component names a device (CON, PRN, AUX, NUL,
// COM0-COM9, LPT0-LPT9, CONIN$, CONOUT$), with or without an extension:
// opening such a name reaches the device, never a file.
bool NamesDevice(std::u16string_view path);

// True when the path starts in the device namespace: "\\.\" (devices and
// pipes), or "\\?\" not followed by a drive or "UNC\". Either slash counts,
// as the system reads them alike.
bool NamesDeviceNamespace(std::u16string_view path);

// True when a component is longer than 255 units or the whole path longer
// than 32767: no file of that name can exist.
bool ExceedsNameLimits(std::u16string_view path);

}  // namespace zerka
