/*
 * Turns system_clock readings into local wall-clock text and day counts. Each conversion goes
 * through localtime_r, so results follow the process time zone, and FormatShortDateLongTime reuses
 * FormatLongTime for its time part.
 */
#include "platform/TimeFormat.h"

#include <cstdio>
#include <ctime>

namespace {

// Each field is padded to at least two digits; a larger value simply takes more.
std::string TwoDigits(long long hours, long long minutes, long long seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return buffer;
}

}  // namespace

TClockReading ClockNow() { return std::chrono::system_clock::now(); }

std::string FormatLongTime(TClockReading reading) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(reading);
    std::tm local{};
    localtime_r(&seconds, &local);
    return TwoDigits(local.tm_hour, local.tm_min, local.tm_sec);
}

std::string NowLongTime() { return FormatLongTime(ClockNow()); }

std::string FormatElapsed(TClockReading start, TClockReading end) {
    long long total = std::chrono::duration_cast<std::chrono::seconds>(end - start).count();
    // A reversed pair gives the same text as the pair in order.
    if (total < 0) total = -total;
    // The wrap keeps hours below 24: 90061 seconds (25 h 1 min 1 s) becomes 3661, shown as
    // 01:01:01.
    total %= 24 * 3600;
    return TwoDigits(total / 3600, (total / 60) % 60, total % 60);
}

double LocalDateTimeDays(TClockReading reading) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(reading);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local wall-clock time read as if it were UTC gives its seconds
    // since 1970-01-01, which is day 25569 after 1899-12-30.
    const long long wallClock = static_cast<long long>(timegm(&local));
    return static_cast<double>(wallClock) / 86400.0 + 25569.0;
}

std::string FormatShortDateLongTime(TClockReading reading) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(reading);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[64];
    // strftime returns 0 when the text does not fit, and the buffer is then indeterminate, so it
    // is emptied.
    if (std::strftime(date, sizeof date, "%x", &local) == 0) date[0] = 0;
    return std::string(date) + " " + FormatLongTime(reading);
}
