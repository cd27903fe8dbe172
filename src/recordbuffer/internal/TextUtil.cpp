/*
 * Text helpers built on one rule for walking UTF-8: CharLength gives the byte length of the
 * character at a position, and Utf8Length and Utf8Substring step through a text with it, so a
 * malformed byte counts as one character and a walk never passes the text's end. ClampDays splits
 * a date-time number into whole days and seconds for both date writers, and TextToDateTime goes
 * the other way. FormatMessage builds the error texts, including the one TextToDateTime raises.
 */
#include "recordbuffer/internal/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Calendar.h"
#include "platform/Error.h"
#include "platform/TextCompare.h"

namespace recordbuffer_internal {

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    // A '%' that is last, or is followed by neither 's' nor 'd', is copied as it stands, and so is
    // a marker left after the arguments run out: "%s of %d" with {"a"} gives "a of %d". Extra
    // arguments are ignored.
    for (size_t index = 0; index < pattern.size(); ++index) {
        if (pattern[index] == '%' && index + 1 < pattern.size() &&
            (pattern[index + 1] == 's' || pattern[index + 1] == 'd') && next != args.end()) {
            out += *next++;
            // Skips the 's' or 'd', so the marker itself never reaches the output.
            ++index;
        } else {
            out += pattern[index];
        }
    }
    return out;
}

namespace {
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the character that starts with this byte; 1 for invalid bytes.
size_t CharLength(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    // A short or broken sequence counts as one character, so a walk moves one byte and tries
    // again: "é" (C3 A9) is 2, but C3 followed by 'x' is 1.
    if (length == 1 || at + length > text.size()) return 1;
    for (size_t offset = 1; offset < length; ++offset) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + offset]))) return 1;
    }
    return length;
}
}  // namespace

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += CharLength(text, at)) ++count;
    return count;
}

std::string Utf8Substring(std::string_view text, size_t start, size_t count) {
    size_t at = 0;
    // A start beyond the text's end stops at its size, so the result is empty rather than an
    // error; CharLength never steps past the end.
    for (size_t skipped = 0; skipped < start && at < text.size(); ++skipped) {
        at += CharLength(text, at);
    }
    size_t end = at;
    for (size_t taken = 0; taken < count && end < text.size(); ++taken) {
        end += CharLength(text, end);
    }
    return std::string(text.substr(at, end - at));
}

std::vector<std::string_view> SplitFieldNameViews(std::string_view names) {
    std::vector<std::string_view> result;
    size_t start = 0;
    for (;;) {
        // find gives npos when no ';' is left; the min turns it into the text's end, which also
        // ends the loop.
        const size_t end = std::min(names.find(';', start), names.size());
        const std::string_view name = TrimView(names.substr(start, end - start));
        // Empty pieces are dropped, so " a ; ;b" and "a;b;" both give {"a", "b"}. The views point
        // into names, which must outlive them.
        if (!name.empty()) result.push_back(name);
        if (end == names.size()) return result;
        start = end + 1;
    }
}

std::vector<std::string> SplitFieldNames(std::string_view names) {
    const std::vector<std::string_view> views = SplitFieldNameViews(names);
    return std::vector<std::string>(views.begin(), views.end());
}

namespace {
bool ClampDays(double value, long& days, long& seconds) {
    // A value that is NaN, infinite or more than three million days from zero is refused, which
    // keeps the floor and the long conversion in range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return false;
    // floor, not truncation: -0.25 gives day -1 and 64800 seconds (18:00:00), not day 0.
    days = static_cast<long>(std::floor(value));
    seconds = std::lround((value - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day: 1.9999999 gives 86400 seconds, which becomes day 2 at
    // 00:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    return true;
}
}  // namespace

std::string DateTimeToText(double value) {
    long days = 0, seconds = 0;
    // An out-of-range value gives an empty text instead of raising an error.
    if (!ClampDays(value, days, seconds)) return std::string();
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDayNumber(days, year, month, day);
    char buffer[48];
    // A value that rounds to midnight is written as a date only; 0.5 writes its date with
    // "12:00:00".
    if (seconds == 0) {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(year),
                      month, day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02ld:%02ld:%02ld",
                      static_cast<long long>(year), month, day, seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    }
    return buffer;
}

std::string DateToDtos(double value) {
    long days = 0, seconds = 0;
    // An out-of-range value gives eight zeros, keeping the fixed width.
    if (!ClampDays(value, days, seconds)) return "00000000";
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDayNumber(days, year, month, day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u", static_cast<long long>(year), month,
                  day);
    return buffer;
}

double TextToDateTime(std::string_view text) {
    const std::string trimmed = Trim(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The trailing %c catches any character after the seconds: then read is 7 and the text is
    // refused.
    const int read = std::sscanf(trimmed.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day,
                                 &hour, &minute, &second, &tail);
    const bool dateOnly = read == 3;
    const bool withTime = read == 6;
    if ((!dateOnly && !withTime) || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        // The message quotes the text as given, not the trimmed copy that was parsed.
        throw EMervaneError(FormatMessage("\"%s\" is not a valid date", {std::string(text)}));
    }
    const double days = static_cast<double>(DayNumberFromCivil(year, month, day));
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

}  // namespace recordbuffer_internal
