/*
 * Checks ClockTextOf from the epoch up to seconds whose year no longer fits an int, comparing the
 * date text and the week day's name.
 */
#include "core/clock_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(ClockText, ShowsLocalTimeAndTheWeekDayInWideText) {
    // ClockTextOf gives local time, so the zone is fixed to UTC first; tzset makes the C library
    // take up the new TZ.
    setenv("TZ", "UTC0", 1);
    tzset();
    const struct {
        int64_t seconds;
        const wchar_t* time;
        const wchar_t* weekDay;
    } cases[] = {
        {0, L"1970-01-01 00:00:00", L"星期四"},
        {1'767'016'800, L"2025-12-29 14:00:00", L"星期一"},
        {4'102'444'800, L"2100-01-01 00:00:00", L"星期五"},                 // beyond 32 bits of seconds
        {67'767'976'233'532'800, L"2147483648-01-01 00:00:00", L"星期三"},  // a year beyond an int
    };
    for (const auto& each : cases) {
        const auto text = ClockTextOf(each.seconds);
        ASSERT_TRUE(text) << each.seconds;
        EXPECT_EQ(text->time, each.time);
        EXPECT_EQ(text->weekDay, each.weekDay);
    }
}

}  // namespace
