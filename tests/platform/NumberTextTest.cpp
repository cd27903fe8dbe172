/*
 * Checks the conversions between doubles and text. FloatToStr writes 15 significant digits: fixed
 * form for decimal exponents -5 to 14, and exponent form with "E" outside that range. It uses the
 * separator it is given, or else the program's. StrToFloatStrict accepts only a plain number with
 * the given separator and returns nullopt for anything else. After these come the variant and
 * tolerant readers, the field-text conversions with their messages, checked division, half-even
 * rounding and the separator option. The random sweeps use fixed seeds, so a failure repeats on
 * every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

// One FloatToStr case: the value, the text expected with a dot and with a comma, and a name that
// SCOPED_TRACE prints when the case fails.
struct TFloatCase {
    const char* Name;
    double Value;
    const char* Dot;
    const char* Comma;
};

TEST(FloatToStrTest, GeneralFormatWithFifteenDigits) {
    // The form changes between 1e14 (fixed) and 1e15 (exponent), and between 1e-5 (fixed) and 1e-6
    // (exponent). 999999999999999.9 rounds at 15 digits to 1000000000000000, so it crosses into
    // exponent form as 1E15. 123456789012345678 keeps its first 15 digits rounded,
    // 1.23456789012346E17. Negative zero is written without its sign.
    const TFloatCase cases[] = {
        {"one third", 1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {"two thirds", 2.0 / 3.0, "0.666666666666667", "0,666666666666667"},
        {"0.1+0.2", 0.1 + 0.2, "0.3", "0,3"},
        {"1e15", 1e15, "1E15", "1E15"},
        {"1e16", 1e16, "1E16", "1E16"},
        {"1e14", 1e14, "100000000000000", "100000000000000"},
        {"1e-4", 1e-4, "0.0001", "0,0001"},
        {"1e-5", 1e-5, "0.00001", "0,00001"},
        {"1e-6", 1e-6, "1E-6", "1E-6"},
        {"large integer", 123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
        {"minus half", -0.5, "-0.5", "-0,5"},
        {"hundred", 100, "100", "100"},
        {"zero", 0, "0", "0"},
        {"negative zero", -0.0, "0", "0"},
        {"one and a half", 1.5, "1.5", "1,5"},
        {"rounds up to next power", 999999999999999.9, "1E15", "1E15"},
        {"negative small", -2.5e-7, "-2.5E-7", "-2,5E-7"},
        {"two places", 2.25, "2.25", "2,25"},
        {"thousandth", 0.001, "0.001", "0,001"},
        {"negative four places", -1234.5678, "-1234.5678", "-1234,5678"},
        {"fifteen digits, five places", 1234567890.12345, "1234567890.12345", "1234567890,12345"},
        {"fifteen digits, one place", 99999999999999.9, "99999999999999.9", "99999999999999,9"},
        {"eight places, exponent form", 1e-8, "1E-8", "1E-8"},
        {"sixteen digits rounded", 12345678.87654321, "12345678.8765432", "12345678,8765432"},
        {"just above a tenth", std::nextafter(0.1, 1.0), "0.1", "0,1"},
        {"nine places", 0.123456789, "0.123456789", "0,123456789"},
    };
    // Each value is written with both separators; texts in exponent form with a single digit, such
    // as 1E15, hold no separator, so both columns agree for them.
    for (const TFloatCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        EXPECT_EQ(FloatToStr(testCase.Value, '.'), testCase.Dot);
        EXPECT_EQ(FloatToStr(testCase.Value, ','), testCase.Comma);
    }
}

// The digits FloatToStr shows, worked out independently: printf's rounding
// to 15 significant digits, trailing zeros dropped. Compared over values
// whose shortest form has few digits, many digits, and subnormal values
// (where the shortest form has fewer digits than the rounded one).
TEST(FloatToStrTest, ShowsTheValueRoundedToFifteenDigits) {
    // Keeps only the mantissa's digits, before any "E", then drops leading and trailing zeros:
    // "0.00012" gives "000012" and then "12", and "-2.5E-7" gives "25".
    const auto shownDigits = [](const std::string& text) {
        std::string digits;
        for (const char character : text.substr(0, text.find('E'))) {
            if (character >= '0' && character <= '9') digits.push_back(character);
        }
        // For a text of zeros only, find_first_not_of returns npos; taking the minimum with size -
        // 1 keeps one "0" instead of erasing every digit.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return digits;
    };
    // "%.14e" prints one digit before the point and fourteen after, so 15 significant digits
    // rounded by printf. fabs drops the sign, which shownDigits skips as well. For 0.1 the buffer
    // holds "1.00000000000000e-01" and the digits come out as "1".
    const auto roundedDigits = [](double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
        std::string digits;
        for (const char* cursor = buffer; *cursor != 'e'; ++cursor) {
            if (*cursor != '.') digits.push_back(*cursor);
        }
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return digits;
    };
    // Fixed extremes first: the smallest subnormal, another subnormal, the smallest normal double
    // and the largest, then values with short and with endless expansions.
    std::vector<double> values = {
        5e-324, 1e-310, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 12.375, 2.0 / 3.0};
    // A 64-bit linear congruential generator with a fixed seed; shifting right by 11 leaves 53
    // bits, which convert to double exactly.
    uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    for (int index = 0; index < 20000; ++index) {
        values.push_back(static_cast<double>(next() % 1000000) / 1000.0);         // few digits
        values.push_back(static_cast<double>(next() % 100000) / 7.0);             // many digits
        // At most 999 times 2^-1070 stays below 2^-1060, far under the smallest normal 2^-1022, so
        // these values are subnormal, or zero when the draw is 0.
        values.push_back(std::ldexp(static_cast<double>(next() % 1000), -1070));  // subnormal
        // A 53-bit integer scaled by a power of two from 2^-100 to 2^99.
        values.push_back(
            std::ldexp(static_cast<double>(next()), static_cast<int>(next() % 200) - 100));
    }
    for (const double value : values) {
        SCOPED_TRACE(value);
        const std::string text = FloatToStr(value, '.');
        ASSERT_EQ(shownDigits(text), roundedDigits(value));
        // A nonzero value must never be written as a text that reads back as zero, and zero must
        // read back as zero; this guards tiny subnormals such as 5e-324.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr) == 0.0, value == 0.0);
    }
}

// The whole text, worked out independently from printf's rounding to 15
// significant digits and its exponent, for values with a few decimal places
// (the most common kind of quantity, which has its own path), their nearest
// neighbours (whose shortest forms have 16 or 17 digits) and values with
// many digits, over magnitudes on both sides of the fixed/exponent limits.
TEST(FloatToStrTest, FewDecimalPlacesAndTheirNeighboursAsPrintfRoundsThem) {
    // Builds the expected whole text from printf: the 15 digits without trailing zeros, and the
    // exponent read after the "e" (atoi takes "+03" or "-05" as they are). The fixed and exponent
    // limits match FloatToStr. Traced for -1234.5678: digits "12345678", exponent 3, four integer
    // digits, giving "-1234.5678".
    const auto expectedText = [](double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
        std::string digits;
        const char* cursor = buffer;
        for (; *cursor != 'e'; ++cursor) {
            if (*cursor != '.') digits.push_back(*cursor);
        }
        const int exponent = std::atoi(cursor + 1);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        std::string text = value < 0 ? "-" : "";
        if (exponent >= 15 || exponent < -5) {
            text += digits.substr(0, 1);
            if (digits.size() > 1) text += "." + digits.substr(1);
            return text + "E" + std::to_string(exponent);
        }
        // With a negative exponent, -exponent - 1 zeros follow "0.": for 0.0001 the digits are "1"
        // and the exponent -4, giving "0.0001".
        if (exponent < 0) return text + "0." + std::string(-exponent - 1, '0') + digits;
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        // When every digit falls before the point, zeros fill the rest: 100 gives digits "1" and
        // exponent 2, so "1" followed by two zeros.
        if (digits.size() <= integerDigits)
            return text + digits + std::string(integerDigits - digits.size(), '0');
        return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    };
    uint64_t state = 777;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    std::vector<double> values;
    double power = 1;
    // power is 10 to the number of places, from 1 up to 10^12.
    for (int places = 0; places <= 12; ++places, power *= 10) {
        for (int index = 0; index < 3000; ++index) {
            // 1 to 16 digits, then places of them after the point.
            uint64_t limit = 10;
            // limit becomes 10 to the power 1 + d for d from 0 to 15, so whole has 1 to 16 digits.
            for (uint64_t digits = next() % 16; digits > 0; --digits) limit *= 10;
            const auto whole = static_cast<double>(next() % limit);
            // Dividing by power gives the double nearest to a decimal with that many places; the
            // sign is drawn at random.
            const double value = whole / power * (next() % 2 ? 1 : -1);
            // Zero is skipped because both nextafter calls below would return zero itself.
            if (value == 0) continue;
            values.push_back(value);
            // The neighbours one step toward zero and one step away from it; value * 2 has the
            // same sign and a larger magnitude.
            values.push_back(std::nextafter(value, 0.0));
            values.push_back(std::nextafter(value, value * 2));
        }
    }
    for (const double value : values) {
        SCOPED_TRACE(value);
        ASSERT_EQ(FloatToStr(value, '.'), expectedText(value));
    }
}

// Without a separator argument FloatToStr uses the program's decimal separator; making that a
// comma also makes the thousand separator a dot.
TEST(FloatToStrTest, FollowsTheProgramSeparator) {
    TNumberFormatScope scope(',');
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, '.');
}

// Blanks around the number are accepted, but one inside it is not. Only the given separator counts
// as the decimal point, and a thousands separator is rejected. A lone leading or trailing point, a
// sign and an exponent are read. An exponent without digits, inf, nan and an out-of-range 1e999
// all give nullopt.
TEST(StrToFloatTest, StrictConversion) {
    struct TCase {
        const char* Text;
        char Separator;
        std::optional<double> Expected;
    } cases[] = {
        {" 12.5 ", '.', 12.5},
        {"12,5", ',', 12.5},
        {"12.5", ',', std::nullopt},
        {"1,234.5", '.', std::nullopt},
        {".5", '.', 0.5},
        {"5.", '.', 5.0},
        {"-3e2", '.', -300.0},
        {"1E-3", '.', 0.001},
        {"", '.', std::nullopt},
        {"abc", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"1e999", '.', std::nullopt},
        {"+7", '.', 7.0},
        {"12 5", '.', std::nullopt},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        EXPECT_EQ(StrToFloatStrict(testCase.Text, testCase.Separator), testCase.Expected);
    }
}

// Short decimals (up to 15 digits) are the double nearest to their value,
// as the compiler reads the same literal; signs, zeros and the digit limit.
TEST(StrToFloatTest, ShortDecimalsAreTheNearestDouble) {
    // 9007199254740993 is 2^53 + 1, halfway between the doubles 2^53 and 2^53 + 2; the tie goes to
    // the even one, 2^53.
    struct TCase {
        const char* Text;
        double Expected;
    } cases[] = {
        {"0.1", 0.1},
        {"0.3", 0.3},
        {"24", 24.0},
        {"-7.25", -7.25},
        {"+0.7", 0.7},
        {"123456789012345", 123456789012345.0},
        {"1234567890.12345", 1234567890.12345},
        {"0.000000000000001", 1e-15},
        {"99999999999999.9", 99999999999999.9},
        {"0.123456789012345", 0.123456789012345},
        {"1234567890123456", 1234567890123456.0},  // 16 digits: the general reading
        {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
        {"-0", -0.0},
        {"-0.0", -0.0},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        const std::optional<double> read = StrToFloatStrict(testCase.Text, '.');
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, testCase.Expected);
        // Negative zero equals zero under ==, so the sign is checked on its own with signbit.
        EXPECT_EQ(std::signbit(*read), std::signbit(testCase.Expected));
    }
    // A lone sign or point, two signs, two points and a trailing sign are not numbers.
    for (const char* text : {"-", ".", "+-1", "1.2.3", "1-"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToFloatStrict(text, '.'), std::nullopt);
    }
}

// A seeded sweep of decimals of 1 to 17 digits with the point anywhere in
// them reads as the C library reads them, bit for bit (the short ones take
// the direct reading, the longer ones the general one).
TEST(StrToFloatTest, RandomDecimalsReadAsTheCLibraryReadsThem) {
    unsigned state = 12345;
    // A 32-bit linear congruential generator; the lowest eight bits are dropped before the
    // remainder is taken.
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    for (int round = 0; round < 20000; ++round) {
        const unsigned digits = 1 + next(17);
        std::string text = next(2) == 0 ? "" : "-";
        // point runs from 0 to digits. At 0 the text starts with ".", and at digits the loop never
        // reaches it, so the text has no point. Leading zeros are kept as drawn.
        const unsigned point = next(digits + 1);
        for (unsigned digit = 0; digit < digits; ++digit) {
            if (digit == point) text += '.';
            text += static_cast<char>('0' + next(10));
        }
        SCOPED_TRACE(text);
        const std::optional<double> read = StrToFloatStrict(text, '.');
        ASSERT_TRUE(read.has_value());
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(*read, expected);
        EXPECT_EQ(std::signbit(*read), std::signbit(expected));
    }
}

// Every finite number written reads back: as itself when it has at most 15
// significant digits, and the extremes of the double range as themselves.
TEST(StrToFloatTest, WrittenNumbersReadBack) {
    const double max = std::numeric_limits<double>::max();
    // Values that must come back exactly under both separators, among them both extremes of the
    // range and zero.
    const double exact[] = {max,
                            -max,
                            std::numeric_limits<double>::denorm_min(),
                            1e15,
                            -1e15,
                            0.1,
                            123456.789012345,
                            1e-300,
                            7.5e300,
                            0};
    for (const char separator : {'.', ','}) {
        for (const double value : exact) {
            const std::string text = FloatToStr(value, separator);
            SCOPED_TRACE(text);
            EXPECT_EQ(StrToFloatStrict(text, separator), value);
        }
        // Written with 15 digits, the smallest normal double reads back as
        // the nearest value to those digits, just below it.
        const std::string smallest = FloatToStr(std::numeric_limits<double>::min(), separator);
        const std::optional<double> read = StrToFloatStrict(smallest, separator);
        ASSERT_TRUE(read.has_value()) << smallest;
        // Rounding to 15 digits moves a value by at most half a unit in the 15th digit, under
        // 1e-14 of it, so the ratio must lie within that distance of 1.
        EXPECT_NEAR(*read / std::numeric_limits<double>::min(), 1, 1e-14);
    }
    // The 15-digit form written for the largest double lies above its exact value
    // 1.7976931348623157e308. The lines below show that this form, written in other ways too,
    // reads as that double, while 1.79769313486233E308 and larger give nullopt.
    EXPECT_EQ(FloatToStr(max, '.'), "1.79769313486232E308");
    // The largest double in any written form, and nothing beyond it.
    EXPECT_EQ(StrToFloatStrict("1.79769313486232e+308", '.'), max);
    EXPECT_EQ(StrToFloatStrict("+1.79769313486232E308", '.'), max);
    EXPECT_EQ(StrToFloatStrict("0.179769313486232E309", '.'), max);
    EXPECT_EQ(StrToFloatStrict("179769313486232" + std::string(294, '0'), '.'), max);
    EXPECT_EQ(StrToFloatStrict("-1,79769313486232E308", ','), -max);
    EXPECT_EQ(StrToFloatStrict("1.79769313486233E308", '.'), std::nullopt);
    EXPECT_EQ(StrToFloatStrict("2E308", '.'), std::nullopt);
    // Exponents at the limits of int are rejected rather than wrapped, and 1E-400, below the
    // smallest subnormal, gives nullopt rather than zero.
    EXPECT_EQ(StrToFloatStrict("1E2147483647", '.'), std::nullopt);
    EXPECT_EQ(StrToFloatStrict("1E-2147483648", '.'), std::nullopt);
    EXPECT_EQ(StrToFloatStrict("1E-400", '.'), std::nullopt);
}

TEST(StrToFloatTest, VariantConversionDropsThousandsSeparators) {
    {
        // With a dot as the decimal separator, the comma is the thousands separator and is
        // dropped. Blanks before the number are skipped, but one after it makes the text invalid.
        TNumberFormatScope scope('.');
        EXPECT_EQ(StrToFloatVariant("1,234.5"), 1234.5);
        EXPECT_EQ(StrToFloatVariant("  7"), 7.0);
        EXPECT_EQ(StrToFloatVariant("7 "), std::nullopt);
        EXPECT_EQ(StrToFloatVariant("x"), std::nullopt);
        EXPECT_EQ(StrToFloatVariant(std::string(300, '1')), std::nullopt);
        // Texts with nothing to drop or skip read as they are.
        EXPECT_EQ(StrToFloatVariant("12.5"), 12.5);
        EXPECT_EQ(StrToFloatVariant("-0.25"), -0.25);
        EXPECT_EQ(StrToFloatVariant("\t4"), 4.0);
        EXPECT_EQ(StrToFloatVariant(""), std::nullopt);
        EXPECT_EQ(StrToFloatVariant("1.2.3"), std::nullopt);
    }
    // With a comma as the decimal separator the roles swap, and the dot is dropped.
    TNumberFormatScope scope(',');
    EXPECT_EQ(StrToFloatVariant("1.234,5"), 1234.5);
    EXPECT_EQ(StrToFloatVariant("2,5"), 2.5);
}

TEST(StrToFloatTest, TolerantConversionReadsBothConventions) {
    // The program separator makes no difference here: "1.234,5" and "1,234.5" both read as 1234.5,
    // and "1.234.567" reads as 1234.567.
    for (char separator : {'.', ','}) {
        TNumberFormatScope scope(separator);
        SCOPED_TRACE(separator);
        EXPECT_EQ(StrToFloatTolerant("1.234,5"), 1234.5);
        EXPECT_EQ(StrToFloatTolerant("1,234.5"), 1234.5);
        EXPECT_EQ(StrToFloatTolerant("1234.5"), 1234.5);
        EXPECT_EQ(StrToFloatTolerant("1.234.567"), 1234.567);
        EXPECT_EQ(StrToFloatTolerant("12"), 12.0);
        EXPECT_EQ(StrToFloatTolerant(""), std::nullopt);
        EXPECT_EQ(StrToFloatTolerant("1x"), std::nullopt);
    }
}

// Integers may have blanks around them, and 3000000000, beyond the 32-bit int range, fails.
// Booleans are read without regard to case from texts such as "t", "True" and "fAL". Each failure
// raises EMervaneError quoting the text and naming the type.
TEST(FieldTextTest, ConversionsAndTheirMessages) {
    TNumberFormatScope scope('.');
    EXPECT_EQ(FieldTextToFloat("2.25"), 2.25);
    EXPECT_EQ(FieldTextToInteger(" -12 "), -12);
    EXPECT_TRUE(FieldTextToBoolean("t"));
    EXPECT_TRUE(FieldTextToBoolean("True"));
    EXPECT_FALSE(FieldTextToBoolean("fAL"));
    try {
        FieldTextToFloat("2,25");
        FAIL();
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "\"2,25\" is not a valid float");
    }
    try {
        FieldTextToInteger("3000000000");
        FAIL();
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "\"3000000000\" is not a valid integer");
    }
    try {
        FieldTextToBoolean("yes");
        FAIL();
    } catch (const EMervaneError& error) {
        EXPECT_STREQ(error.what(), "\"yes\" is not a valid boolean");
    }
}

// A nonzero number over zero raises EZeroDivide whatever its sign; 0/0, a NaN and infinity over
// infinity raise EInvalidOp.
TEST(CheckedDivideTest, RaisesOnZeroAndInvalid) {
    EXPECT_EQ(CheckedDivide(1, 4), 0.25);
    EXPECT_THROW(CheckedDivide(1, 0), EZeroDivide);
    EXPECT_THROW(CheckedDivide(-1, 0), EZeroDivide);
    EXPECT_THROW(CheckedDivide(0, 0), EInvalidOp);
    EXPECT_THROW(CheckedDivide(std::nan(""), 1), EInvalidOp);
    EXPECT_THROW(CheckedDivide(std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity()),
                 EInvalidOp);
}

// Halves go to the even neighbour, so -2.5 goes to -2. 1e30, too large to round to an integer
// here, raises EInvalidOp.
TEST(RoundHalfEvenTest, HalvesGoToEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
    EXPECT_THROW(RoundHalfEven(1e30), EInvalidOp);
}

// The comma option sets the decimal and thousand separators together; ";" and the empty text are
// refused and leave the earlier setting in place.
TEST(NumberFormatTest, OptionTextSetsBothSeparators) {
    TNumberFormatScope scope('.');
    EXPECT_TRUE(ApplyDecimalSeparatorOption(","));
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, ',');
    EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, '.');
    EXPECT_FALSE(ApplyDecimalSeparatorOption(";"));
    EXPECT_FALSE(ApplyDecimalSeparatorOption(""));
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, ',');
}

}  // namespace
