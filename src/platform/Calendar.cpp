/*
 * Converts between civil dates and the program's day numbers by counting in 400-year eras of
 * 146097 days, with years starting on 1 March so that a leap day falls at a year's end.
 */
#include "platform/Calendar.h"

namespace {

// 1899-12-30 counted from 0000-03-01, the origin of the era arithmetic below.
constexpr int64_t kDayZeroFromEraStart = 719468 - 25569;

}  // namespace

int64_t DayNumberFromCivil(int64_t year, unsigned month, unsigned day) {
    // January and February count as months 11 and 12 of the previous year; e.g. 2000-02-29 becomes
    // year 1999.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // E.g. 1899-12-30: era 4, yearOfEra 299, dayOfYear 304, dayOfEra 109511; 584388 + 109511 -
    // 693899 = 0.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - kDayZeroFromEraStart;
}

void CivilFromDayNumber(int64_t dayNumber, int64_t& year, unsigned& month, unsigned& day) {
    const int64_t days = dayNumber + kDayZeroFromEraStart;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2);
}
