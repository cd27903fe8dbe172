// Day numbers of date-time values against civil dates. The expected numbers
// come from an independent calendar (Python's date.toordinal() - 693594).

#include <gtest/gtest.h>

#include "platform/Calendar.h"

namespace {

TEST(CalendarTest, DayNumbersOfCivilDatesAndBack) {
    const struct {
        int64_t Year;
        unsigned Month, Day;
        int64_t Number;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1},     {1900, 3, 1, 61},   {1970, 1, 1, 25569},
        {2024, 2, 29, 45351}, {1600, 2, 29, -109512}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.Year) + "-" + std::to_string(entry.Month) + "-" +
                     std::to_string(entry.Day));
        EXPECT_EQ(DayNumberFromCivil(entry.Year, entry.Month, entry.Day), entry.Number);
        int64_t year = 0;
        unsigned month = 0, day = 0;
        CivilFromDayNumber(entry.Number, year, month, day);
        EXPECT_EQ(year, entry.Year);
        EXPECT_EQ(month, entry.Month);
        EXPECT_EQ(day, entry.Day);
    }
    // Every day of four centuries goes there and back.
    for (int64_t number = -200000; number <= 200000; ++number) {
        int64_t year = 0;
        unsigned month = 0, day = 0;
        CivilFromDayNumber(number, year, month, day);
        ASSERT_EQ(DayNumberFromCivil(year, month, day), number);
    }
}

}  // namespace
