/*
 * Turns a double into display text by a number pattern. FormatFloat splits the pattern into
 * sections, parses the chosen one into a TPatternSection, and hands the magnitude to FormatFixed
 * or FormatScientific; it then wraps the result in the section's prefix, an optional minus and its
 * suffix. Both formatters round through RoundedFixed, which works on decimal digit text, not on
 * the binary value. RoundsToZero uses the same rounding to decide the sign and whether the zero
 * section applies. The two-argument overload takes its separators from ProgramNumberFormat.
 */
#include "platform/FloatFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/NumberFormat.h"
#include "platform/NumberText.h"

namespace {

// One section of a pattern, reduced to what the formatter needs.
struct TPatternSection {
    // Prefix is the literal text before the first placeholder, or the whole text when there is
    // none; Suffix is the literal text after the last one.
    std::string Prefix;
    std::string Suffix;
    int MinIntegerDigits = 0;  // 0s before the decimal point
    int MinDecimals = 0;       // up to the last 0 after the point
    int MaxDecimals = 0;       // every placeholder after the point
    bool Grouping = false;
    bool Scientific = false;
    bool ExponentPlus = false;  // "E+": always show the exponent's sign
    char ExponentLetter = 'E';
    int ExponentDigits = 0;
    bool HasPlaceholder = false;
};

// Splits at ";" outside quotes.
std::vector<std::string> SplitSections(const std::string& pattern) {
    // Starts with one empty section, so a pattern without ';' gives one element and a trailing ';'
    // gives an empty last section, which FormatFloat treats as missing.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char character : pattern) {
        if (quote != 0) {
            if (character == quote) quote = 0;
            sections.back().push_back(character);
        } else if (character == '"' || character == '\'') {
            quote = character;
            sections.back().push_back(character);
        } else if (character == ';') {
            sections.emplace_back();
        } else {
            sections.back().push_back(character);
        }
    }
    return sections;
}

// Example: "#,##0.00" gives Grouping, MinIntegerDigits 1, MinDecimals 2 and MaxDecimals 2; "0.0#"
// gives MinDecimals 1 and MaxDecimals 2.
TPatternSection ParseSection(const std::string& text) {
    TPatternSection section;
    std::string literal;  // literal text collected since the last placeholder
    bool afterPoint = false;
    bool inExponent = false;
    for (size_t position = 0; position < text.size(); ++position) {
        const char character = text[position];
        if (character == '"' || character == '\'') {
            // An unclosed quote takes the rest of the text as literal.
            const size_t close = text.find(character, position + 1);
            const size_t end = close == std::string::npos ? text.size() : close;
            literal += text.substr(position + 1, end - position - 1);
            position = end;
            continue;
        }
        // The letter starts an exponent only when a sign follows, after at least one placeholder,
        // and only once; otherwise it is literal text, so an "E" in a prefix stays.
        const bool exponentStart = (character == 'E' || character == 'e') &&
                                   position + 1 < text.size() &&
                                   (text[position + 1] == '+' || text[position + 1] == '-') &&
                                   section.HasPlaceholder && !section.Scientific;
        if (exponentStart) {
            section.Scientific = true;
            section.ExponentLetter = character;
            section.ExponentPlus = text[position + 1] == '+';
            inExponent = true;
            ++position;
            literal.clear();
            continue;
        }
        if (character == '0' || character == '#') {
            // The literal collected so far becomes the prefix only at the first placeholder;
            // literal text between later placeholders is cleared, so only the text after the last
            // one reaches the suffix.
            if (!section.HasPlaceholder) section.Prefix = literal;
            section.HasPlaceholder = true;
            literal.clear();
            if (inExponent) {
                if (character == '0') ++section.ExponentDigits;
            } else if (afterPoint) {
                ++section.MaxDecimals;
                // MinDecimals follows the position of the last 0, so in "0.#0" it is 2, because
                // the # before that 0 still counts.
                if (character == '0') section.MinDecimals = section.MaxDecimals;
            } else if (character == '0') {
                ++section.MinIntegerDigits;
            }
            continue;
        }
        if (character == '.' && !afterPoint && !inExponent) {
            afterPoint = true;
            // A point before any digit placeholder also ends the prefix, so ".00" has no integer
            // digits and shows 0.5 as ".50".
            if (!section.HasPlaceholder) {
                section.Prefix = literal;
                literal.clear();
                section.HasPlaceholder = true;
            }
            continue;
        }
        if (character == ',' && !afterPoint && !inExponent) {
            section.Grouping = true;
            continue;
        }
        literal.push_back(character);
    }
    // A section without any placeholder is pure text, kept as Prefix.
    if (section.HasPlaceholder)
        section.Suffix = literal;
    else
        section.Prefix = literal;
    return section;
}

// The magnitude as fixed text with exactly `decimals` fraction digits (no
// point when 0). The value is first taken to 15 significant digits, then
// rounded half away from zero, so 2.675 gives 2.68 and 2.25 gives 2.3 at one
// decimal, as a user reading the digits expects.
std::string RoundedFixed(double magnitude, int decimals) {
    char buffer[64];
    // "%.14e" yields one digit, a point and 14 more, which is 15 significant digits, followed by
    // the exponent.
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    const std::string_view text(buffer);
    const size_t exponentAt = text.find('e');
    std::string digits;
    for (size_t index = 0; index < exponentAt; ++index) {
        if (text[index] != '.') digits.push_back(text[index]);
    }
    const int exponent = std::atoi(buffer + exponentAt + 1);
    // digits hold d1 d2 ... with the point after (exponent + 1) digits.
    int pointAt = exponent + 1;
    // Worked example: 0.005 at 2 decimals gives digits 500000000000000 with exponent -3, so
    // pointAt is -2. Three zeros are inserted and pointAt becomes 1, so wanted is 3. The digit at
    // index 3 is 5, so 000 rounds to 001, giving 0.01.
    if (pointAt <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    const size_t wanted = static_cast<size_t>(pointAt + decimals);
    if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
    // Only the first dropped digit decides; since the magnitude is non-negative, this rounds half
    // away from zero.
    const bool roundUp = digits.size() > wanted && digits[wanted] >= '5';
    digits.resize(wanted);
    if (roundUp) {
        size_t index = wanted;
        while (index > 0) {
            --index;
            if (digits[index] == '9') {
                digits[index] = '0';
            } else {
                ++digits[index];
                break;
            }
            // Every kept digit was 9: 9.996 at 2 decimals turns 999 into 000, then gets a leading
            // 1 and pointAt 2, giving 10.00.
            if (index == 0) {
                digits.insert(digits.begin(), '1');
                ++pointAt;
            }
        }
    }
    std::string out = digits.substr(0, static_cast<size_t>(pointAt));
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits, static_cast<size_t>(pointAt), std::string::npos);
    }
    return out;
}

// Puts a separator before each digit whose count of remaining digits is a multiple of three:
// 1234567 gives 1,234,567, and 123 gets none.
std::string GroupThousands(const std::string& digits, char separator) {
    std::string out;
    const size_t count = digits.size();
    for (size_t index = 0; index < count; ++index) {
        if (index > 0 && (count - index) % 3 == 0) out.push_back(separator);
        out.push_back(digits[index]);
    }
    return out;
}

// Formats a non-negative magnitude as fixed text with the section's digits.
std::string FormatFixed(const TPatternSection& section, double magnitude, char decimalSeparator,
                        char thousandSeparator) {
    const std::string text = RoundedFixed(magnitude, section.MaxDecimals);
    std::string integerPart = text;
    std::string fraction;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        integerPart = text.substr(0, point);
        fraction = text.substr(point + 1);
    }
    // Trailing zeros are trimmed down to MinDecimals: "0.0#" shows 2.5 as 2.5 rather than 2.50,
    // and 2 as 2.0.
    while (static_cast<int>(fraction.size()) > section.MinDecimals && !fraction.empty() &&
           fraction.back() == '0') {
        fraction.pop_back();
    }
    // Leading zeros beyond the required integer digits are dropped ("#.##"
    // shows 0.5 as ".5").
    size_t firstDigit = 0;
    while (firstDigit < integerPart.size() && integerPart[firstDigit] == '0' &&
           static_cast<int>(integerPart.size() - firstDigit) > section.MinIntegerDigits) {
        ++firstDigit;
    }
    integerPart = integerPart.substr(firstDigit);
    // Pads to the required integer digits: "000" shows 7 as 007.
    while (static_cast<int>(integerPart.size()) < section.MinIntegerDigits) {
        integerPart.insert(integerPart.begin(), '0');
    }
    if (section.Grouping) integerPart = GroupThousands(integerPart, thousandSeparator);
    std::string out = integerPart;
    if (!fraction.empty()) {
        out.push_back(decimalSeparator);
        out += fraction;
    }
    return out;
}

std::string FormatScientific(const TPatternSection& section, double magnitude,
                             char decimalSeparator) {
    // A pattern with no 0 before the point still keeps one mantissa digit.
    const int integerDigits = section.MinIntegerDigits > 0 ? section.MinIntegerDigits : 1;
    int exponent = 0;
    double mantissa = magnitude;
    if (magnitude != 0) {
        // The exponent leaves integerDigits digits before the point. For example, "00.0E+0" with
        // 12345 gives floor(log10) 4 minus 1, so the exponent is 3 and the mantissa 12.345, shown
        // as 12.3E+3.
        exponent = static_cast<int>(std::floor(std::log10(magnitude))) - (integerDigits - 1);
        // Rounding the mantissa may carry into one more digit (9.99 -> 10.0).
        for (int attempt = 0; attempt < 2; ++attempt) {
            mantissa = magnitude / std::pow(10.0, exponent);
            const std::string text = RoundedFixed(mantissa, section.MaxDecimals);
            const size_t point = text.find('.');
            const size_t length = point == std::string::npos ? text.size() : point;
            // When rounding leaves too many integer digits, the exponent rises by one and the
            // mantissa is recomputed: 9.99 under "0.0E+0" first gives 10.0, then 1.0 with exponent
            // 1.
            if (static_cast<int>(length) <= integerDigits) break;
            ++exponent;
        }
    }
    TPatternSection fixed = section;
    // Grouping is switched off so the mantissa never gets a thousands separator; the ',' passed
    // below therefore goes unused.
    fixed.Grouping = false;
    std::string out = FormatFixed(fixed, mantissa, decimalSeparator, ',');
    out.push_back(section.ExponentLetter);
    if (exponent < 0)
        out.push_back('-');
    else if (section.ExponentPlus)
        out.push_back('+');
    std::string digits = std::to_string(std::abs(exponent));
    // ExponentDigits is only a minimum: "E+0" still shows 12 in full, and with no 0 after the sign
    // one digit is still shown.
    while (static_cast<int>(digits.size()) < section.ExponentDigits)
        digits.insert(digits.begin(), '0');
    return out + digits;
}

bool RoundsToZero(const TPatternSection& section, double magnitude) {
    if (section.Scientific) return magnitude == 0;
    // In fixed form, -0.004 under "0.00" rounds to 0.00, so it counts as zero.
    for (char digit : RoundedFixed(magnitude, section.MaxDecimals)) {
        if (digit >= '1' && digit <= '9') return false;
    }
    return true;
}

}  // namespace

std::string FormatFloat(const std::string& pattern, double value, char decimalSeparator,
                        char thousandSeparator) {
    if (pattern.empty() || !std::isfinite(value)) return FloatToStr(value, decimalSeparator);
    const std::vector<std::string> texts = SplitSections(pattern);
    const TPatternSection positive = ParseSection(texts[0]);
    const double magnitude = std::fabs(value);
    // A one-section pattern with no placeholder is plain text, shown for every value.
    if (!positive.HasPlaceholder && texts.size() == 1) return positive.Prefix;

    // A negative value that rounds to zero under the positive section is treated as zero: it gets
    // no minus, and the zero section may apply.
    bool negative = value < 0 && !RoundsToZero(positive, magnitude);
    const TPatternSection* section = &positive;
    TPatternSection other;
    bool addMinus = negative;
    // A non-empty negative section supplies its own sign text instead of a minus: "0.00;(0.00)"
    // shows -5 as (5.00).
    if (negative && texts.size() > 1 && !texts[1].empty()) {
        other = ParseSection(texts[1]);
        section = &other;
        addMinus = false;
    } else if (!negative && RoundsToZero(positive, magnitude) && texts.size() > 2 &&
               !texts[2].empty()) {
        other = ParseSection(texts[2]);
        section = &other;
    }
    // A chosen section that is only text is shown as it is: the pattern 0.00;;"none" shows 0 as
    // none.
    if (!section->HasPlaceholder) return section->Prefix;
    const std::string number =
        section->Scientific ? FormatScientific(*section, magnitude, decimalSeparator)
                            : FormatFixed(*section, magnitude, decimalSeparator, thousandSeparator);
    // The minus goes after the prefix: "$0.00" shows -5 as $-5.00.
    return section->Prefix + (addMinus ? "-" : "") + number + section->Suffix;
}

std::string FormatFloat(const std::string& pattern, double value) {
    const TNumberFormat& format = ProgramNumberFormat();
    return FormatFloat(pattern, value, format.DecimalSeparator, format.ThousandSeparator);
}
