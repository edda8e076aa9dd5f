#pragma once
// The modal date picker: the candidate texts in a drop-down list, with OK
// and Cancel, in English and Japanese.

#include "platform/platform.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zerka::win32 {

// The entry selected when the picker opens: `requested`, or the last entry
// when `requested` lies outside the list; -1 (none) for an empty list.
int PreselectedIndex(size_t count, int32_t requested);

// Where the picker's fixed-size parts go at `dpi`; the labels start at their
// origins and take the size of their text. Panel parts are panel-relative.
struct DatePickerLayout {
    SIZE client;
    RECT panel;
    POINT label1;
    POINT label2;
    RECT comboBox;
    RECT buttonCancel;
    RECT buttonOk;
};
DatePickerLayout DatePickerLayoutAt(int dpi);

// Shows the picker modally on the calling thread, owned by the thread's
// active window when it has one, and returns how it was closed: accepted
// with the selected entry's text (none when nothing was selected), or not
// accepted (Cancel, Escape, the close box, WM_QUIT) with no text.
// Raises with the failed step when the window cannot be built.
platform::DatePick ShowDatePicker(const std::vector<std::u16string>& candidates, int32_t defaultIndex);

}  // namespace zerka::win32
