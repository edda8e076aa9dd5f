#include "capture/description_date.h"
#include "core/error.h"
#include "cultures.h"
#include "recording_platform.h"

#include <gtest/gtest.h>

using namespace zerka;
using namespace zerka::capture;
using namespace zerka::testing;
using Calls = std::vector<std::string>;

namespace {

std::optional<std::u16string> Choose(RecordingPlatform& platform, const DateTime& start, const DateTime& end,
                                     const DateTime& preselect,
                                     const std::optional<std::u16string>& pattern = u"yyyy.MM.dd") {
    return ChooseDescriptionDate(platform.dialogs, platform.pump, start, end, preselect, pattern, EnUs());
}

}  // namespace

TEST(DescriptionDate, ARangeWithinOneDayNeedsNoDialog) {
    RecordingPlatform platform;
    const auto date =
        Choose(platform, {2023, 11, 20, 9, 0, 0}, {2023, 11, 20, 17, 0, 0}, {2023, 1, 1, 0, 0, 0}, u"yyyy.MM.dd HH:mm");
    EXPECT_EQ(date, u"2023.11.20 09:00");
    EXPECT_TRUE(platform.log.calls.empty());
}

TEST(DescriptionDate, OffersEveryDayOfTheRangeAndPreselectsTheDefault) {
    struct Case {
        const char* name;
        DateTime start, end, preselect;
        std::u16string pattern;
        const char* dialog;
    };
    const Case cases[] = {
        {"default on the second day",
         {2023, 11, 19, 22, 0, 0},
         {2023, 11, 21, 3, 0, 0},
         {2023, 11, 20, 13, 45, 0},
         u"yyyy.MM.dd",
         "Dialogs.PickDate(2023.11.19 2023.11.20 2023.11.21, 1)"},
        {"default outside the range: the last day",
         {2023, 11, 19, 0, 0, 0},
         {2023, 11, 21, 0, 0, 0},
         {2023, 12, 1, 0, 0, 0},
         u"yyyy.MM.dd",
         "Dialogs.PickDate(2023.11.19 2023.11.20 2023.11.21, 2)"},
        {"the default's time is formatted too, so it matches no midnight",
         {2023, 11, 19, 0, 0, 0},
         {2023, 11, 21, 0, 0, 0},
         {2023, 11, 19, 10, 0, 0},
         u"dd HH",
         "Dialogs.PickDate(19 00 20 00 21 00, 2)"},
        {"equal texts: the last of them",
         {2023, 11, 19, 0, 0, 0},
         {2023, 11, 21, 0, 0, 0},
         {2023, 11, 20, 0, 0, 0},
         u"MM",
         "Dialogs.PickDate(11 11 11, 2)"},
        {"across a year's end",
         {2023, 12, 31, 0, 0, 0},
         {2024, 1, 1, 0, 0, 0},
         {2023, 12, 31, 0, 0, 0},
         u"yyyyMMdd",
         "Dialogs.PickDate(20231231 20240101, 0)"},
        {"February of a leap year",
         {2024, 2, 28, 0, 0, 0},
         {2024, 3, 1, 0, 0, 0},
         {2024, 2, 29, 0, 0, 0},
         u"MMdd",
         "Dialogs.PickDate(0228 0229 0301, 1)"},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        Choose(platform, c.start, c.end, c.preselect, c.pattern);
        EXPECT_EQ(platform.log.Matching({"Dialogs"}), Calls{c.dialog}) << c.name;
    }
}

TEST(DescriptionDate, WithoutAPatternTheGeneralFormIsUsed) {
    RecordingPlatform platform;
    Choose(platform, {2023, 11, 19, 8, 0, 0}, {2023, 11, 20, 8, 0, 0}, {2023, 11, 19, 8, 0, 0}, std::nullopt);
    EXPECT_EQ(platform.log.Matching({"Dialogs"}),
              Calls{"Dialogs.PickDate(11/19/2023 12:00:00 AM 11/20/2023 12:00:00 AM, 1)"});
    EXPECT_EQ(Choose(platform, {2023, 11, 19, 8, 0, 0}, {2023, 11, 19, 9, 0, 0}, {}, std::nullopt),
              u"11/19/2023 8:00:00 AM");
}

TEST(DescriptionDate, AChoiceIsFollowedByASecondsPause) {
    RecordingPlatform platform;
    platform.dialogs.answer = [](const std::vector<std::u16string>& candidates, int32_t) {
        return platform::DatePick{true, candidates[0]};
    };
    EXPECT_EQ(Choose(platform, {2023, 11, 19, 0, 0, 0}, {2023, 11, 21, 0, 0, 0}, {2023, 11, 21, 0, 0, 0}),
              u"2023.11.19");
    EXPECT_EQ(platform.log.calls, (Calls{"Dialogs.PickDate(2023.11.19 2023.11.20 2023.11.21, 2)", "Pump.Sleep(1000)"}));
}

TEST(DescriptionDate, DecliningGivesNoneWithoutAPause) {
    RecordingPlatform platform;
    platform.dialogs.answer = [](const std::vector<std::u16string>&, int32_t) {
        return platform::DatePick{false, std::u16string(u"2023.11.19")};
    };
    EXPECT_EQ(Choose(platform, {2023, 11, 19, 0, 0, 0}, {2023, 11, 20, 0, 0, 0}, {}), std::nullopt);
    EXPECT_EQ(platform.log.Matching({"Pump"}), Calls{});
}

TEST(DescriptionDate, AcceptingWithNothingSelectedGivesTheEmptyDate) {
    RecordingPlatform platform;
    platform.dialogs.answer = [](const std::vector<std::u16string>&, int32_t) {
        return platform::DatePick{true, std::nullopt};
    };
    EXPECT_EQ(Choose(platform, {2023, 11, 19, 0, 0, 0}, {2023, 11, 20, 0, 0, 0}, {}), u"");
}

TEST(DescriptionDate, ARangeEndingOnAnEarlierDayIsRefused) {
    RecordingPlatform platform;
    EXPECT_THROW(Choose(platform, {2023, 11, 20, 0, 0, 0}, {2023, 11, 19, 23, 59, 59}, {}), ArgumentError);
    EXPECT_TRUE(platform.log.calls.empty());
    // An earlier time on the same day is still one day.
    EXPECT_EQ(Choose(platform, {2023, 11, 20, 18, 0, 0}, {2023, 11, 20, 6, 0, 0}, {}), u"2023.11.20");
}
