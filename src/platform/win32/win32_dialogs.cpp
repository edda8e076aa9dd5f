#include "platform/win32/win32_dialogs.h"

#include "platform/win32/win32_date_picker.h"

namespace zerka::win32 {

platform::DatePick Win32Dialogs::PickDate(const std::vector<std::u16string>& candidates, int32_t defaultIndex) {
    return ShowDatePicker(candidates, defaultIndex);
}

}  // namespace zerka::win32
