#pragma once
// Day numbers of date-time values: days since 1899-12-30 (day 0), the
// integral part of every date-time the program keeps. Conversions to and
// from civil dates of the proleptic Gregorian calendar, for any year.

#include <cstdint>

int64_t DayNumberFromCivil(int64_t year, unsigned month, unsigned day);

// The civil date of a day number.
void CivilFromDayNumber(int64_t dayNumber, int64_t& year, unsigned& month, unsigned& day);
