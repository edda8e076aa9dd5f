#include "platform/win32/win32_common_dialogs.h"

#include <commdlg.h>

namespace zerka::win32 {

std::optional<FontChoice> ChooseFontFrom(HWND owner, const LOGFONTW& current, COLORREF textColour) {
    FontChoice choice{current, 0};
    CHOOSEFONTW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpLogFont = &choice.font;
    dialog.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    dialog.rgbColors = textColour;
    if (!ChooseFontW(&dialog)) return std::nullopt;
    choice.pointSizeTenths = dialog.iPointSize;
    return choice;
}

CustomColours WhiteCustomColours() {
    CustomColours colours;
    colours.fill(RGB(255, 255, 255));
    return colours;
}

std::optional<COLORREF> ChooseColourFrom(HWND owner, COLORREF current, CustomColours& customColours) {
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.rgbResult = current;
    dialog.lpCustColors = customColours.data();
    dialog.Flags = CC_RGBINIT;
    if (!ChooseColorW(&dialog)) return std::nullopt;
    return dialog.rgbResult;
}

}  // namespace zerka::win32
