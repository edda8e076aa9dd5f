#include "capture/description_date.h"

#include "core/culture/date_formatting.h"
#include "core/error.h"

#include <vector>

namespace zerka::capture {

namespace {

constexpr uint32_t kPauseAfterChoice = 1000;

DateTime DatePart(const DateTime& t) { return DateTime{t.year, t.month, t.day, 0, 0, 0}; }

DateTime NextDay(DateTime day) {
    if (++day.day > DaysInMonth(day.year, day.month)) {
        day.day = 1;
        if (++day.month > 12) {
            day.month = 1;
            ++day.year;
        }
    }
    return day;
}

std::u16string Format(const std::optional<std::u16string>& pattern, const DateTime& t, const Culture& culture) {
    return pattern ? FormatDate(*pattern, t, culture) : FormatGeneralDate(t, culture);
}

}  // namespace

std::optional<std::u16string> ChooseDescriptionDate(platform::Dialogs& dialogs, platform::MessagePump& pump,
                                                    const DateTime& rangeStart, const DateTime& rangeEnd,
                                                    const DateTime& defaultSelection,
                                                    const std::optional<std::u16string>& datePattern,
                                                    const Culture& culture) {
    const DateTime firstDay = DatePart(rangeStart);
    const DateTime lastDay = DatePart(rangeEnd);
    if (lastDay < firstDay) throw ArgumentError("The chart's visible range ends on an earlier day than it starts.");
    if (firstDay == lastDay) return Format(datePattern, rangeStart, culture);

    std::vector<std::u16string> candidates;
    for (DateTime day = firstDay; !(lastDay < day); day = NextDay(day)) {
        candidates.push_back(Format(datePattern, day, culture));
    }
    const std::u16string preselected = Format(datePattern, defaultSelection, culture);
    int32_t index = static_cast<int32_t>(candidates.size()) - 1;
    for (int32_t i = index; i >= 0; --i) {
        if (candidates[i] == preselected) {
            index = i;
            break;
        }
    }

    const platform::DatePick pick = dialogs.PickDate(candidates, index);
    if (!pick.accepted) return std::nullopt;
    pump.Sleep(kPauseAfterChoice);
    return pick.selectedText.value_or(std::u16string());
}

std::optional<std::u16string> DescriptionDateFor(const platform::Services& services,
                                                 const settings::CaptureSettingCommon& setting,
                                                 const std::optional<std::u16string>& datePattern,
                                                 const Culture& culture) {
    if (!setting.PrintDescription) return std::u16string();
    return ChooseDescriptionDate(services.dialogs, services.pump, setting.ChartViewportStart, setting.ChartViewportEnd,
                                 setting.DefaultChartViewTime, datePattern, culture);
}

}  // namespace zerka::capture
