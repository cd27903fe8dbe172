#pragma once
// Long-time formatting for log lines: the local time of day as "hh:mm:ss";
// an elapsed time is the difference of two clock readings in the same form,
// so five seconds read as 00:00:05.

#include <chrono>
#include <string>

using TClockReading = std::chrono::system_clock::time_point;

TClockReading ClockNow();

// The local time of day of the reading, "hh:mm:ss".
std::string FormatLongTime(TClockReading reading);

// The current local time, "hh:mm:ss".
std::string NowLongTime();

// The difference end - start as "hh:mm:ss" (whole seconds, truncated; hours
// wrap at 24 as a time of day would).
std::string FormatElapsed(TClockReading start, TClockReading end);

// The local date and time of the reading as days since 1899-12-30 with the
// time of day as the fraction (the form date-time fields hold).
double LocalDateTimeDays(TClockReading reading);

// The local date of the reading in the system's short date format (the C
// library's "%x" of the current locale), a blank, and the long time.
std::string FormatShortDateLongTime(TClockReading reading);
