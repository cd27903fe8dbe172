// Value rules and built-in functions of the expression evaluator.
//
// Conversions: the "number" of a value uses the variant conversion (program
// thousands separators removed, program decimal separator); the strict
// conversion (marked S below) takes only the plain form. The "integer" of a
// value is a number rounded half to even, a text holding a whole number, or
// 0 for the empty value.
//
// LOWER/UPPER (ASCII letters), TRIM, LENGTH, LEFT, RIGHT, MID (characters are
// UTF-8 code points), SUBSTR_AFTER, SUBSTR_BEFORE, REPLACE (search ignores
// ASCII letter case), SOUNDEX (weighted code), ASNUMBER (S, 0 when not a
// number), FIX/TRUNC (S, fixed decimals), FORMAT (one %-directive), SIN, COS,
// SQRT, SQR, CEIL, FLOOR, ISNUMERIC (S), ISDATE, YEAR, MONTH, DAY, DATEADD,
// EASTER, WEEKNUMBER.

#include "sql/internal/qelSQLFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/NumberText.h"
#include "platform/TextCompare.h"

// Provides the evaluator's value conversions, comparison, arithmetic, LIKE matching, date-text
// handling and built-in functions, and reports every evaluation failure by throwing TqelEvalError
// through FailEvaluation. A caller asks FunctionArity how many arguments an operator takes, then
// passes that many values to ApplyFunction, which turns each argument into text, a number or an
// integer with the helpers in the anonymous namespace. Every text result goes back through the
// caller's TqelScratchTexts via Keep, and the value Keep returns is the result. Dates are texts
// that ReadDate parses and WriteDate prints as zero-padded year-month-day, and date arithmetic
// works on a day count from 1970-01-01.
void FailEvaluation() { throw TqelEvalError{}; }

namespace {

// Booleans use these spellings when CompareValues compares them as text, so "True" sorts before
// "true" in that byte-wise comparison.
const std::string kTrueText = "True";
const std::string kFalseText = "False";

std::string TextOf(const TqelSQLValue& value) { return SQLValueToText(value); }

// Empty, Text and Boolean values are not numeric here, even when a text holds digits.
bool IsNumeric(const TqelSQLValue& value) {
    return value.Kind == TqelValueKind::Number || value.Kind == TqelValueKind::Integer;
}

double NumericOf(const TqelSQLValue& value) {
    return value.Kind == TqelValueKind::Integer ? static_cast<double>(value.IntValue)
                                                : value.NumValue;
}

// Rejects NaN, infinities and anything outside the int32 range before the cast, because that cast
// would be undefined for such values. A fractional value inside the range is truncated toward
// zero.
int32_t CheckedInt32(double value) {
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) FailEvaluation();
    return static_cast<int32_t>(value);
}

// The Number case rounds half to even after a range check, so 2.5 gives 2 and 3.5 gives 4. Text
// must hold a whole number in strict form, so "2.0" fails. Boolean always fails.
int32_t IntegerOf(const TqelSQLValue& value) {
    switch (value.Kind) {
        case TqelValueKind::Empty:
            return 0;
        case TqelValueKind::Integer:
            return value.IntValue;
        case TqelValueKind::Number: {
            if (!std::isfinite(value.NumValue) || std::fabs(value.NumValue) > 2147483647.0)
                FailEvaluation();
            return static_cast<int32_t>(RoundHalfEven(value.NumValue));
        }
        case TqelValueKind::Text: {
            const std::optional<int32_t> number = StrToIntStrict(value.TextValue());
            if (!number) FailEvaluation();
            return *number;
        }
        case TqelValueKind::Boolean:
            FailEvaluation();
    }
    // The switch has no default, so a Kind value outside the listed cases reaches this final
    // failure.
    FailEvaluation();
}

// Code point boundaries of UTF-8 text: offsets[i] is the byte offset of
// character i, offsets.back() the size.
std::vector<size_t> CharacterOffsets(const std::string& text) {
    // Any byte that is not a continuation byte (10xxxxxx) starts a character. For "aé", the bytes
    // are 61 C3 A9 and the offsets are {0, 1, 3}.
    std::vector<size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (size_t index = 0; index < text.size(); ++index) {
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) offsets.push_back(index);
    }
    offsets.push_back(text.size());
    return offsets;
}

// start and count are in characters, not bytes. A negative start becomes 0, a count of zero or
// less or a start past the end gives "", and count is cut at the end: ("héllo", 1, 10) gives
// "éllo".
std::string CopyCharacters(const std::string& text, int64_t start, int64_t count) {
    const std::vector<size_t> offsets = CharacterOffsets(text);
    const int64_t length = static_cast<int64_t>(offsets.size()) - 1;
    if (start < 0) start = 0;
    if (count <= 0 || start >= length) return std::string();
    const int64_t end = std::min(length, start + count);
    return text.substr(offsets[static_cast<size_t>(start)],
                       offsets[static_cast<size_t>(end)] - offsets[static_cast<size_t>(start)]);
}

// Counts characters with the same lead-byte test as CharacterOffsets, so the two agree on every
// input without building the vector.
int64_t CharacterCount(const std::string& text) {
    int64_t count = 0;
    for (const char ch : text) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string MapAsciiCase(const std::string& text, bool upper) {
    return upper ? UpperCaseAscii(text) : LowerCaseAscii(text);
}

// Searches in ASCII-lowercased copies but copies bytes from the original text. ASCII lowercasing
// keeps every byte offset, so positions found in lowerText hold in text. An empty search string
// returns the text unchanged, which also keeps the loop from matching forever at one position.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& from,
                                const std::string& to) {
    if (from.empty()) return text;
    const std::string lowerText = LowerCaseAscii(text);
    const std::string lowerFrom = LowerCaseAscii(from);
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t found = lowerText.find(lowerFrom, start);
        if (found == std::string::npos) break;
        out.append(text, start, found - start);
        out += to;
        // Searching resumes after the replaced match, so a replacement that contains the search
        // text is not replaced again: REPLACE("aa", "a", "aa") gives "aaaa".
        start = found + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

int SoundexDigit(unsigned char ch) {
    // Or-ing 0x20 folds ASCII capitals to lower case, so 'B' and 'b' both give 1. Vowels and h, w,
    // y fall to the default 0.
    switch (ch | 0x20) {
        case 'b':
        case 'f':
        case 'p':
        case 'v':
            return 1;
        case 'c':
        case 'g':
        case 'j':
        case 'k':
        case 'q':
        case 's':
        case 'x':
        case 'z':
            return 2;
        case 'd':
        case 't':
            return 3;
        case 'l':
            return 4;
        case 'm':
        case 'n':
            return 5;
        case 'r':
            return 6;
        default:
            return 0;
    }
}

// The result is the first character's code point plus up to three consonant digits weighted 26,
// 156 and 936. For "Robert": 'R' is 82, then b adds 1*26, r adds 6*156, t adds 3*936, and the
// total is 3852.
int32_t Soundex(const std::string& text) {
    if (text.empty()) return 0;
    // The first character's code after upper-casing (a whole UTF-8 character).
    const std::string first = UpperCaseUtf8(CopyCharacters(text, 0, 1));
    int32_t code = 0;
    const unsigned char lead = static_cast<unsigned char>(first[0]);
    if (lead < 0x80) {
        code = lead;
    } else {
        // Counts continuation bytes from the lead byte and masks off the length prefix, so a
        // two-byte lead keeps 5 bits, a three-byte lead 4 and a four-byte lead 3. Each following
        // byte then adds 6 bits.
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        code = lead & (0x3F >> extra);
        for (int index = 1; index <= extra && index < static_cast<int>(first.size()); ++index) {
            code = (code << 6) |
                   (static_cast<unsigned char>(first[static_cast<size_t>(index)]) & 0x3F);
        }
    }
    int32_t weight = 26;
    int lastDigit = -1;
    // Index 1 of the offsets is the byte after the first character, so a multi-byte first letter
    // is not scanned again as consonants.
    const size_t start = CharacterOffsets(text)[1];
    for (size_t index = start; index < text.size(); ++index) {
        const unsigned char ch = static_cast<unsigned char>(text[index]);
        const int digit =
            (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? SoundexDigit(ch) : 0;
        // Letters coded 0, including vowels, are skipped without resetting lastDigit. Because of
        // this, consonants with the same digit that are split only by a vowel count once: "Bob"
        // adds a single 1 for its final b, because b already set lastDigit to 1.
        if (digit == 0 || digit == lastDigit) continue;
        code += digit * weight;
        lastDigit = digit;
        // After the digit with weight 936 is added, the loop stops, so no more than three digits
        // are added.
        if (weight == 936) break;
        weight *= 6;
    }
    return code;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    // month must be 1 to 12 here; ValidDate checks the range before this lookup runs.
    return kDays[month - 1];
}

bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int year, int month, int day) {
    // Counts years from March so that the leap day is the last day of its year. 400-year eras of
    // 146097 days then make the arithmetic exact for dates before year 0 as well, and 719468 moves
    // the zero point to 1970-01-01.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reverses DaysFromCivil: day 0 gives 1970-01-01 and day -1 gives 1969-12-31. The month index
// counts from March, so index 10 and 11 become January and February of the next year.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// 0 = Sunday.
int DayOfWeek(int64_t days) { return static_cast<int>(((days % 7) + 7 + 4) % 7); }

// Reads exactly count decimal digits at start. It fails when the text is too short or a byte there
// is not a digit, and value may hold a partial result after a failure.
bool DigitsAt(const std::string& text, size_t start, size_t count, int& value) {
    if (text.size() < start + count) return false;
    value = 0;
    for (size_t index = start; index < start + count; ++index) {
        if (text[index] < '0' || text[index] > '9') return false;
        value = value * 10 + (text[index] - '0');
    }
    return true;
}

// Reads the digits without checking the date, so YEAR("2024-13-99") gives 2024 and a text that is
// too short or holds non-digits gives 0.
int32_t DatePart(const TqelSQLValue& value, size_t start, size_t count) {
    int part = 0;
    return DigitsAt(TextOf(value), start, count, part) ? part : 0;
}

TqelSQLValue DateAdd(const TqelSQLValue& intervalValue, const TqelSQLValue& countValue,
                     const TqelSQLValue& dateValue, TqelScratchTexts& texts) {
    // The interval letter is matched without regard to case. An interval not listed below leaves
    // the date as it is, but the date is still rewritten through WriteDate.
    const std::string interval = LowerCaseAscii(TextOf(intervalValue));
    const int32_t count = IntegerOf(countValue);
    const std::string dateText = TextOf(dateValue);
    int year = 0, month = 0, day = 0;
    // A text that is not a valid date comes back unchanged instead of failing.
    if (!ReadDate(dateText, year, month, day)) return texts.Keep(dateText);
    if (interval == "d" || interval == "w") {
        const int64_t days =
            DaysFromCivil(year, month, day) + (interval == "w" ? 7LL : 1LL) * count;
        CivilFromDays(days, year, month, day);
    } else if (interval == "m" || interval == "q") {
        // Works on a month count since year 0. From 2024-01-31, adding 1 "m" gives month 2 of
        // 2024, and the day is clamped to 29, so the result is 2024-02-29.
        const int64_t months =
            static_cast<int64_t>(year) * 12 + (month - 1) + (interval == "q" ? 3LL : 1LL) * count;
        if (months < 0 || months / 12 > 9999) return texts.Keep(dateText);
        year = static_cast<int>(months / 12);
        month = static_cast<int>(months % 12) + 1;
        // Year 0 is skipped because DaysInMonth would run with a year that ValidDate rejects next
        // anyway.
        if (year >= 1) day = std::min(day, DaysInMonth(year, month));
    } else if (interval == "y") {
        const int64_t newYear = static_cast<int64_t>(year) + count;
        if (newYear < 1 || newYear > 9999) return texts.Keep(dateText);
        year = static_cast<int>(newYear);
        // A 29 February that the target year does not have is an error.
        if (month == 2 && day == 29 && !IsLeapYear(year)) FailEvaluation();
    }
    // Day arithmetic can move outside years 1 to 9999; such a result gives back the original text.
    if (!ValidDate(year, month, day)) return texts.Keep(dateText);
    return texts.Keep(WriteDate(year, month, day));
}

TqelSQLValue Easter(const TqelSQLValue& yearValue, TqelScratchTexts& texts) {
    const int32_t year = IntegerOf(yearValue);
    // Years outside 1 to 9999 give an empty text, not an error.
    if (year < 1 || year > 9999) return texts.Keep(std::string());
    const int golden = year % 19 + 1;
    const int century = year / 100 + 1;
    const int x = 3 * century / 4 - 12;
    const int z = (8 * century + 5) / 25 - 5;
    const int d = 5 * year / 4 - x - 10;
    int epact = (11 * golden + 20 + z - x) % 30;
    if (epact < 0) epact += 30;
    // These epact adjustments keep the computed full moon from landing one day too late in the
    // listed cases.
    if ((epact == 25 && golden > 11) || epact == 24) ++epact;
    int n = 44 - epact;
    if (n < 21) n += 30;
    n = n + 7 - ((d + n) % 7);
    // n counts days from 1 March, so n = 32 means 1 April.
    if (n > 31) return texts.Keep(WriteDate(year, 4, n - 31));
    return texts.Keep(WriteDate(year, 3, n));
}

// Weeks start on Sunday. Every day before the first Sunday after 1 January is week 1. If 1 January
// is a Wednesday, 5 January starts week 2 and 12 January starts week 3.
int32_t WeekNumber(const TqelSQLValue& value) {
    int year = 1899, month = 12, day = 30;
    // ReadDate may have changed the outputs before it failed, so the fallback date 1899-12-30 is
    // set again.
    if (!ReadDate(TextOf(value), year, month, day)) {
        year = 1899;
        month = 12;
        day = 30;
    }
    const int64_t date = DaysFromCivil(year, month, day);
    const int64_t januaryFirst = DaysFromCivil(year, 1, 1);
    // Subtracting the weekday gives the Sunday on or before 1 January, and adding 7 moves to the
    // next Sunday. When 1 January is itself a Sunday, this start is 8 January.
    const int64_t start = januaryFirst - DayOfWeek(januaryFirst) + 7;
    if (date < start) return 1;
    const int64_t sundayBefore = date - DayOfWeek(date);
    return static_cast<int32_t>(2 + (sundayBefore - start) / 7);
}

// snprintf writes "." under the C locale. Only that character changes, so the result follows the
// program's decimal separator.
std::string ReplaceDecimalPoint(std::string text) {
    const char separator = ProgramNumberFormat().DecimalSeparator;
    if (separator != '.') {
        for (char& ch : text) {
            if (ch == '.') ch = separator;
        }
    }
    return text;
}

TqelSQLValue Fix(const TqelSQLValue& value, const TqelSQLValue& digitsValue,
                 TqelScratchTexts& texts) {
    // Uses the strict conversion, so "1,5" is not a number here unless it is the plain form.
    const std::optional<double> number = StrictNumberOf(value);
    int32_t digits = -1;
    // A digits argument that cannot become an integer is treated as -1, so the caller gets the
    // text of the value back instead of an error.
    try {
        digits = IntegerOf(digitsValue);
    } catch (const TqelEvalError&) {
        digits = -1;
    }
    // 30 decimals at most. With the 400-byte buffer, even the largest finite double, 309 integer
    // digits, fits, and FIX("3.14159", 2) gives "3.14".
    if (!number || digits < 0 || digits > 30 || !std::isfinite(*number)) {
        return texts.Keep(TextOf(value));
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, *number);
    return texts.Keep(ReplaceDecimalPoint(buffer));
}

// Groups integer digits in threes from the right: "-1234567.8" gives "-1,234,567.8" when the
// separator is ",". The sign and the fractional part are copied unchanged.
std::string InsertThousands(const std::string& fixed) {
    // fixed: [-]digits[.digits] with "." as the point.
    const size_t sign = !fixed.empty() && fixed[0] == '-' ? 1 : 0;
    size_t point = fixed.find('.');
    if (point == std::string::npos) point = fixed.size();
    std::string integer = fixed.substr(sign, point - sign);
    std::string grouped;
    const char thousands = ProgramNumberFormat().ThousandSeparator;
    for (size_t index = 0; index < integer.size(); ++index) {
        if (index > 0 && (integer.size() - index) % 3 == 0) grouped.push_back(thousands);
        grouped.push_back(integer[index]);
    }
    return fixed.substr(0, sign) + grouped + fixed.substr(point);
}

// One directive: %[-][width][.precision]letter.
TqelSQLValue Format(const TqelSQLValue& value, const TqelSQLValue& formatValue,
                    TqelScratchTexts& texts) {
    // Any text that is not exactly one directive, or any value the directive cannot format, gives
    // back the value's own text instead of failing.
    const std::string format = TextOf(formatValue);
    const std::string fallback = TextOf(value);
    if (format.empty()) return texts.Keep(fallback);
    size_t index = 0;
    if (format[index++] != '%') return texts.Keep(fallback);
    bool left = false;
    if (index < format.size() && format[index] == '-') {
        left = true;
        ++index;
    }
    int width = 0;
    // The width <= 1000 test stops reading at a value above 1000. The check below then turns a
    // width that is too large, or leftover digits, into the fallback.
    while (index < format.size() && format[index] >= '0' && format[index] <= '9' && width <= 1000) {
        width = width * 10 + (format[index++] - '0');
    }
    int precision = -1;
    if (index < format.size() && format[index] == '.') {
        ++index;
        precision = 0;
        while (index < format.size() && format[index] >= '0' && format[index] <= '9' &&
               precision <= 1000) {
            precision = precision * 10 + (format[index++] - '0');
        }
    }
    // The directive letter must be the final character. Precision is capped at 100 so that each
    // snprintf result fits in the 512-byte buffer.
    if (index + 1 != format.size() || width > 1000 || precision > 100) {
        return texts.Keep(fallback);
    }
    // Letters are folded to lower case, so "%D" and "%d" are the same directive, while hex output
    // is always in upper case.
    const char letter = static_cast<char>(format[index] | 0x20);
    std::string body;
    char buffer[512];
    try {
        switch (letter) {
            case 'd':
            case 'x': {
                const int32_t number = IntegerOf(value);
                if (letter == 'd') {
                    // The minimum digit count defaults to 1, so "%.5d" of 42 gives "00042".
                    std::snprintf(buffer, sizeof buffer, "%.*d", precision < 0 ? 1 : precision,
                                  number);
                } else {
                    // The cast to uint32_t prints negative integers in two's complement: -1 gives
                    // "FFFFFFFF".
                    std::snprintf(buffer, sizeof buffer, "%.*X", precision < 0 ? 1 : precision,
                                  static_cast<uint32_t>(number));
                }
                body = buffer;
                break;
            }
            case 's':
                body = fallback;
                // Precision for %s counts characters, not bytes, so a multi-byte character is
                // never cut in the middle.
                if (precision >= 0) body = CopyCharacters(body, 0, precision);
                break;
            case 'f':
            case 'e':
            case 'g':
            case 'n':
            case 'm': {
                const std::optional<double> number = StrictNumberOf(value);
                // Values larger than 1e300 in magnitude go to the fallback, because "%f" would
                // print more than 300 digits and could overflow the buffer.
                if (!number || !std::isfinite(*number) || std::fabs(*number) > 1e300) {
                    return texts.Keep(fallback);
                }
                if (letter == 'g') {
                    // Default precisions: 15 significant digits for g and e, and 2 decimals for f,
                    // n and m. A g precision of 0 is raised to 1.
                    std::snprintf(buffer, sizeof buffer, "%.*G",
                                  precision < 0 ? 15 : std::max(precision, 1), *number);
                } else if (letter == 'e') {
                    std::snprintf(buffer, sizeof buffer, "%.*E", precision < 0 ? 15 : precision,
                                  *number);
                } else {
                    std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : precision,
                                  *number);
                }
                body = buffer;
                if (letter == 'n' || letter == 'm') {
                    // Group the integer digits first, then set the decimal separator
                    // at the point's position (the thousands separator may be ".").
                    std::string grouped = InsertThousands(body);
                    const size_t point = body.find('.');
                    if (point != std::string::npos) {
                        // The point keeps its distance from the end of the text when digits are
                        // grouped, so it is found at the same offset from the end. "1234.50"
                        // becomes "1,234.50", and the character at size - 3 is the point.
                        grouped[grouped.size() - (body.size() - point)] =
                            ProgramNumberFormat().DecimalSeparator;
                    }
                    body = grouped;
                } else {
                    body = ReplaceDecimalPoint(body);
                }
                break;
            }
            default:
                return texts.Keep(fallback);
        }
    } catch (const TqelEvalError&) {
        return texts.Keep(fallback);
    }
    // Width counts characters, so "%6s" pads "é" with five spaces. Text longer than the width is
    // never cut.
    const int64_t length = CharacterCount(body);
    if (width > length) {
        const std::string padding(static_cast<size_t>(width - length), ' ');
        body = left ? body + padding : padding + body;
    }
    return texts.Keep(body);
}

// Turns overflow and NaN results of the math functions into evaluation errors instead of stored
// values.
TqelSQLValue CheckedNumber(double value) {
    if (!std::isfinite(value)) FailEvaluation();
    return TqelSQLValue::MakeNumber(value);
}

}  // namespace

// Empty and Boolean fail through the default case. Text is read with the variant conversion, so
// program thousands separators are allowed.
double ValueToNumber(const TqelSQLValue& value) {
    switch (value.Kind) {
        case TqelValueKind::Number:
            return value.NumValue;
        case TqelValueKind::Integer:
            return value.IntValue;
        case TqelValueKind::Text: {
            const std::optional<double> number = StrToFloatVariant(value.TextValue());
            if (!number) FailEvaluation();
            return *number;
        }
        default:
            FailEvaluation();
    }
}

// Unlike ValueToNumber, this never throws: Empty, Boolean and text that is not strictly numeric
// all give nullopt.
std::optional<double> StrictNumberOf(const TqelSQLValue& value) {
    if (value.Kind == TqelValueKind::Number) return value.NumValue;
    if (value.Kind == TqelValueKind::Integer) return static_cast<double>(value.IntValue);
    if (value.Kind == TqelValueKind::Text) return StrToFloatStrict(value.TextValue());
    return std::nullopt;
}

// Infinite and NaN results count as 0, just like text that is not a number.
double StrictNumberOrZero(std::string_view text) {
    const std::optional<double> number = StrToFloatStrict(text);
    return number && std::isfinite(*number) ? *number : 0.0;
}

// Returns -1, 0 or 1. Empty sorts before every other value and equals only Empty. Two numeric
// kinds compare as doubles, so Integer 2 equals Number 2.0.
int CompareValues(const TqelSQLValue& left, const TqelSQLValue& right) {
    if (left.IsEmpty() || right.IsEmpty()) {
        if (left.IsEmpty() && right.IsEmpty()) return 0;
        return left.IsEmpty() ? -1 : 1;
    }
    if (IsNumeric(left) && IsNumeric(right)) {
        const double a = NumericOf(left), b = NumericOf(right);
        return (a > b) - (a < b);
    }
    if (IsNumeric(left) || IsNumeric(right)) {
        // A boolean never compares with a number.
        if (left.Kind == TqelValueKind::Boolean || right.Kind == TqelValueKind::Boolean)
            FailEvaluation();
        // A number against a text converts the text with the variant conversion, and text that is
        // not a number fails the evaluation.
        const double a = ValueToNumber(left), b = ValueToNumber(right);
        return (a > b) - (a < b);
    }
    // Texts and booleans compare as texts, byte by byte.
    const std::string_view a = left.Kind == TqelValueKind::Boolean
                                   ? std::string_view(left.BoolValue ? kTrueText : kFalseText)
                                   : left.TextValue();
    const std::string_view b = right.Kind == TqelValueKind::Boolean
                                   ? std::string_view(right.BoolValue ? kTrueText : kFalseText)
                                   : right.TextValue();
    // This comparison is byte-wise and case-sensitive, unlike LIKE without wildcards, which also
    // accepts texts that the locale comparison finds equal.
    const int result = a.compare(b);
    return (result > 0) - (result < 0);
}

// Any operator other than add, subtract and divide is computed as a multiplication. Only text plus
// text joins texts; text with a number goes through ValueToNumber.
TqelSQLValue Arithmetic(TTokenOperator op, const TqelSQLValue& left, const TqelSQLValue& right,
                        TqelScratchTexts& texts) {
    if (op == toAdd && left.Kind == TqelValueKind::Text && right.Kind == TqelValueKind::Text) {
        std::string text(left.TextValue());
        text += right.TextValue();
        return texts.Keep(std::move(text));
    }
    if (op == toDivide) {
        // Division fails on an empty operand, but the other operators give Empty.
        if (left.IsEmpty() || right.IsEmpty()) FailEvaluation();
        const double divisor = ValueToNumber(right);
        const double dividend = ValueToNumber(left);
        if (divisor == 0.0 || std::isnan(dividend) || std::isnan(divisor)) FailEvaluation();
        return CheckedNumber(dividend / divisor);
    }
    if (left.IsEmpty() || right.IsEmpty()) return TqelSQLValue();
    if (left.Kind == TqelValueKind::Boolean || right.Kind == TqelValueKind::Boolean)
        FailEvaluation();
    // int32 operands are widened to int64, so sums and products cannot overflow. A result outside
    // int32 becomes a Number: 2147483647 + 1 gives 2148483648.0.
    if (left.Kind == TqelValueKind::Integer && right.Kind == TqelValueKind::Integer) {
        const int64_t a = left.IntValue, b = right.IntValue;
        const int64_t result = op == toAdd ? a + b : op == toSubtract ? a - b : a * b;
        if (result >= INT32_MIN && result <= INT32_MAX) {
            return TqelSQLValue::MakeInteger(static_cast<int32_t>(result));
        }
        return TqelSQLValue::MakeNumber(static_cast<double>(result));
    }
    const double a = ValueToNumber(left), b = ValueToNumber(right);
    const double result = op == toAdd ? a + b : op == toSubtract ? a - b : a * b;
    return CheckedNumber(result);
}

bool LikeMatch(const std::string& value, const std::string& pattern) {
    // Without "%", the value must match the pattern exactly, byte for byte, or the locale
    // comparison must find them equal.
    if (pattern.find('%') == std::string::npos) {
        return value == pattern || CompareLocaleText(value, pattern) == 0;
    }
    // Only a leading and/or trailing "%" is a wildcard, and these matches are case-sensitive. A
    // pattern that has "%" only inside gives false, and "%" alone matches every value.
    const bool starts = pattern.front() == '%';
    const bool ends = pattern.size() > 1 && pattern.back() == '%';
    if (starts && ends) {
        const std::string inner = pattern.substr(1, pattern.size() - 2);
        return value.find(inner) != std::string::npos;
    }
    if (starts) {
        const std::string tail = pattern.substr(1);
        return value.size() >= tail.size() &&
               value.compare(value.size() - tail.size(), tail.size(), tail) == 0;
    }
    if (ends) {
        const std::string head = pattern.substr(0, pattern.size() - 1);
        return value.compare(0, head.size(), head) == 0;
    }
    return false;
}

bool ReadDate(const std::string& text, int& year, int& month, int& day) {
    int y = 0, m = 0, d = 0;
    // Only the digit positions are checked: the two separator bytes and any text after index 9 are
    // not read, so "2024/05/06 10:00" reads as a date.
    if (!DigitsAt(text, 0, 4, y) || !DigitsAt(text, 5, 2, m) || !DigitsAt(text, 8, 2, d))
        return false;
    // The outputs are written only after the date passes validation, so callers keep their
    // previous values on failure.
    if (!ValidDate(y, m, d)) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

std::string WriteDate(int year, int month, int day) {
    char buffer[32];
    // "%.4d" pads with zeros to at least four digits, so year 5 is written as "0005".
    std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2d", year, month, day);
    return buffer;
}

// Returns how many arguments ApplyFunction reads for op, or -1 for an operator that is not a
// function here. NOT, IN and LIKE are listed too.
int FunctionArity(TTokenOperator op) {
    switch (op) {
        case toLOWER:
        case toUPPER:
        case toTRIM:
        case toLen:
        case toSoundex:
        case toAsNumber:
        case toSin:
        case toCos:
        case toSqrt:
        case toSqr:
        case toCeil:
        case toFloor:
        case toIsNumeric:
        case toIsDate:
        case toYear:
        case toMonth:
        case toDay:
        case toEaster:
        case toWeekNumber:
        case toNot:
        case tosqlIN:
            return 1;
        case toLeft:
        case toRight:
        case tosubstr_after:
        case tosubstr_before:
        case toFix:
        case toFormat:
        case toLike:
            return 2;
        case toMid:
        case toReplace:
        case toDateAdd:
            return 3;
        default:
            return -1;
    }
}

// args must point to FunctionArity(op) values. A conversion helper may throw TqelEvalError, which
// leaves this function.
TqelSQLValue ApplyFunction(TTokenOperator op, const TqelSQLValue* args, TqelScratchTexts& texts) {
    switch (op) {
        case toLOWER:
            return texts.Keep(MapAsciiCase(TextOf(args[0]), false));
        case toUPPER:
            return texts.Keep(MapAsciiCase(TextOf(args[0]), true));
        case toTRIM:
            // Copied into a std::string before Keep, because the trimmed view refers to the
            // temporary text of the argument.
            return texts.Keep(std::string(TrimView(TextOf(args[0]))));
        case toLen:
            return TqelSQLValue::MakeInteger(
                CheckedInt32(static_cast<double>(CharacterCount(TextOf(args[0])))));
        case toLeft:
            return texts.Keep(CopyCharacters(TextOf(args[0]), 0, IntegerOf(args[1])));
        case toRight: {
            const std::string text = TextOf(args[0]);
            const int64_t count = IntegerOf(args[1]);
            const int64_t length = CharacterCount(text);
            if (count <= 0) return texts.Keep(std::string());
            // Takes characters from the end: RIGHT("abcdef", 2) starts at character 4 and gives
            // "ef". A count longer than the text gives the whole text.
            return texts.Keep(CopyCharacters(text, std::max<int64_t>(0, length - count), count));
        }
        case toMid: {
            // MID counts from 1, and a start below 1 is treated as 1, so MID("abc", 0, 2) gives
            // "ab".
            int64_t start = IntegerOf(args[1]);
            if (start < 1) start = 1;
            return texts.Keep(CopyCharacters(TextOf(args[0]), start - 1, IntegerOf(args[2])));
        }
        case tosubstr_after:
        case tosubstr_before: {
            const std::string text = TextOf(args[0]);
            const std::string part = TextOf(args[1]);
            // Uses the first match, compared case-sensitively. An empty or missing delimiter gives
            // "" for both functions.
            const size_t found = part.empty() ? std::string::npos : text.find(part);
            if (found == std::string::npos) return texts.Keep(std::string());
            if (op == tosubstr_before) return texts.Keep(text.substr(0, found));
            return texts.Keep(text.substr(found + part.size()));
        }
        case toReplace:
            return texts.Keep(
                ReplaceIgnoringCase(TextOf(args[0]), TextOf(args[1]), TextOf(args[2])));
        case toSoundex:
            return TqelSQLValue::MakeInteger(Soundex(TextOf(args[0])));
        case toAsNumber: {
            const std::optional<double> number = StrictNumberOf(args[0]);
            // Always gives a Number: text that is not strictly numeric, Empty, Boolean and
            // non-finite values all become 0.
            return TqelSQLValue::MakeNumber(number && std::isfinite(*number) ? *number : 0.0);
        }
        case toFix:
            return Fix(args[0], args[1], texts);
        case toFormat:
            return Format(args[0], args[1], texts);
        case toSin:
            return CheckedNumber(std::sin(ValueToNumber(args[0])));
        case toCos:
            return CheckedNumber(std::cos(ValueToNumber(args[0])));
        case toSqrt:
            // The square root of a negative value is NaN, which CheckedNumber turns into an
            // evaluation error.
            return CheckedNumber(std::sqrt(ValueToNumber(args[0])));
        case toSqr: {
            const int64_t integer = IntegerOf(args[0]);
            // The product is taken in int64, so SQR(50000) = 2500000000 does not wrap; it fails
            // the int32 check instead.
            return TqelSQLValue::MakeInteger(CheckedInt32(static_cast<double>(integer * integer)));
        }
        case toCeil:
            // CEIL and FLOOR read the argument with the variant conversion and return an Integer,
            // failing outside the int32 range.
            return TqelSQLValue::MakeInteger(CheckedInt32(std::ceil(ValueToNumber(args[0]))));
        case toFloor:
            return TqelSQLValue::MakeInteger(CheckedInt32(std::floor(ValueToNumber(args[0]))));
        case toIsNumeric:
            // Converts the argument to text first, then uses the strict conversion.
            return TqelSQLValue::MakeBoolean(StrToFloatStrict(TextOf(args[0])).has_value());
        case toIsDate: {
            int year = 0, month = 0, day = 0;
            return TqelSQLValue::MakeBoolean(ReadDate(TextOf(args[0]), year, month, day));
        }
        case toYear:
            return TqelSQLValue::MakeInteger(DatePart(args[0], 0, 4));
        case toMonth:
            return TqelSQLValue::MakeInteger(DatePart(args[0], 5, 2));
        case toDay:
            return TqelSQLValue::MakeInteger(DatePart(args[0], 8, 2));
        case toDateAdd:
            return DateAdd(args[0], args[1], args[2], texts);
        case toEaster:
            return Easter(args[0], texts);
        case toWeekNumber:
            return TqelSQLValue::MakeInteger(WeekNumber(args[0]));
        case toLike:
            return TqelSQLValue::MakeBoolean(LikeMatch(TextOf(args[0]), TextOf(args[1])));
        case toNot:
            // NOT accepts only booleans; Empty fails too.
            if (args[0].Kind != TqelValueKind::Boolean) FailEvaluation();
            return TqelSQLValue::MakeBoolean(!args[0].BoolValue);
        default:
            FailEvaluation();
    }
}
