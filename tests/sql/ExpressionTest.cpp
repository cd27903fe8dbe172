// The expression evaluator: precedence, value rules, LIKE, IN and every
// built-in function.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "platform/NumberText.h"
#include "sql/internal/qelSQLExpression2.h"
#include "sql/internal/qelSQLFunctions.h"
#include "sql/qelRecordSet.h"

namespace {

// Resolves names to the fields of one table's current row.
class TOneTable : public TqelVariableResolver {
  public:
    // Holds a reference: the table must outlive the resolver and every expression that uses it.
    explicit TOneTable(TqelRecordSet& table) : table_(table) {}
    uint64_t BindingEpoch() const override { return 1; }
    TqelVariableBinding BindVariable(const std::string& name) override {
        const int field = table_.IndexOfField(name);
        // A name that is no field gets an empty binding, and the expression then reads the name as
        // its own text (see "ABC" below).
        if (field < 0) return {};
        return {&table_, field};
    }

  private:
    TqelRecordSet& table_;
};

// Builds a table with a single record: each pair adds a field name and the cell at the same index.
TqelRecordSet Row(const std::vector<std::pair<std::string, std::string>>& cells) {
    TqelRecordSet table;
    TqelRecord record;
    for (const auto& [name, value] : cells) {
        table.FieldNames.push_back(name);
        record.AddField(value);
    }
    table.Records.push_back(record);
    return table;
}

struct TCase {
    std::string expression;
    std::string text;  // SQLValueToText of the result
    TqelValueKind kind;
};

// Each case compiles a new expression against the one resolver and must compile. The text and kind
// of the value are then compared, with the kind cast to int so that a mismatch prints as a number.
void Check(const std::vector<TCase>& cases, TqelRecordSet& table) {
    TOneTable resolver(table);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.expression);
        TqelSQLExpression2 expression(&resolver);
        EXPECT_TRUE(expression.SetExpression(test.expression));
        const TqelSQLValue value = expression.Evaluate();
        EXPECT_EQ(SQLValueToText(value), test.text);
        EXPECT_EQ(static_cast<int>(value.Kind), static_cast<int>(test.kind));
    }
}

constexpr TqelValueKind kText = TqelValueKind::Text;
constexpr TqelValueKind kNumber = TqelValueKind::Number;
constexpr TqelValueKind kInteger = TqelValueKind::Integer;
constexpr TqelValueKind kBoolean = TqelValueKind::Boolean;
constexpr TqelValueKind kEmpty = TqelValueKind::Empty;

// a is 1 and b and c are 0, so a=1 is the only true comparison in the first two cases. e holds an
// empty text.
TEST(Expression, PrecedenceAndValueRules) {
    TqelRecordSet table = Row({{"a", "1"},
                               {"b", "0"},
                               {"c", "0"},
                               {"x", "1"},
                               {"y", "2"},
                               {"n", "abc"},
                               {"u", "ABC"},
                               {"w", "abcbc"},
                               {"e", ""}});
    // Because AND and OR share one priority and run left to right, "a=1 OR b=2 AND c=3" is (True
    // OR False) AND False. Two texts compare as texts ('10' and '10.0' differ, 'B' sorts before
    // 'a'), while a text next to a number is read as a number ('2' + 3 is 5). A text that is no
    // number, an empty cell or a division by zero gives Empty. LENGTH yields an Integer, and two
    // Integers add to an Integer.
    Check(
        {
            {"(a=1 OR b=2) AND c=3", "False", kBoolean},
            {"a=1 OR b=2 AND c=3", "False", kBoolean},  // AND and OR share one priority
            {"x = y - 1", "True", kBoolean},
            {"10 - 4 + 3", "9", kNumber},
            {"8 / 4 * 2", "4", kNumber},
            {"1 / 3", "0.333333333333333", kNumber},
            {"'10' = 10", "True", kBoolean},
            {"'10' = '10.0'", "False", kBoolean},
            {"'abc' > 1", "", kEmpty},
            {"'ab' + 'c'", "abc", kText},
            {"'2' + 3", "5", kNumber},
            {"'2' * '3'", "6", kNumber},
            {"'b' > 'abc'", "True", kBoolean},
            {"'ab' < 'abc'", "True", kBoolean},
            {"'B' < 'a'", "True", kBoolean},
            {"1 / 0", "", kEmpty},
            {"0 / 0", "", kEmpty},
            {"e + 1", "", kEmpty},
            {"ABC", "ABC", kText},  // a name that is no field is its own text
            {"'ABC' = ABC", "True", kBoolean},
            {"NULL", "NULL", kText},
            {"(1 = 1) = 'True'", "True", kBoolean},
            {"NOT (1 = 1)", "False", kBoolean},
            {"NOT x = 1", "", kEmpty},  // (NOT x) = 1: NOT of a text fails
            {"1 AND 2", "", kEmpty},
            {"(1=1) OR 'True'", "", kEmpty},
            {"LENGTH('ab') + LENGTH('c')", "3", kInteger},
            {"LENGTH('ab') * 1.5", "3", kNumber},
            {"", "", kEmpty},
            {"1 2", "2", kNumber},   // values below the top are ignored
            {"a *= b", "0", kText},  // join marks have no operation
        },
        table);
}

TEST(Expression, LikeAndIn) {
    TqelRecordSet table =
        Row({{"n", "abc"}, {"u", "ABC"}, {"w", "abcbc"}, {"one", "1"}, {"onef", "1.0"}});
    // LIKE is case-sensitive: "ABC" fails 'ab%' but matches 'abc'. "1" is IN (1, 2) while "1.0" is
    // not, and 'x][y' is one list item, not a set of characters.
    Check(
        {
            {"n LIKE 'ab%'", "True", kBoolean},
            {"u LIKE 'ab%'", "False", kBoolean},
            {"u LIKE 'abc'", "True", kBoolean},
            {"w LIKE '%bc'", "True", kBoolean},
            {"w LIKE '%cb%'", "True", kBoolean},
            {"w LIKE '%x%'", "False", kBoolean},
            {"n LIKE '%'", "True", kBoolean},
            {"n LIKE '%%'", "True", kBoolean},
            {"n LIKE 'a%c'", "False", kBoolean},
            {"n LIKE 'a_c'", "False", kBoolean},
            {"one IN (1, 2)", "True", kBoolean},
            {"onef IN (1, 2)", "False", kBoolean},
            {"'x' IN ('x][y')", "False", kBoolean},
            {"'b' IN ('a', 'b')", "True", kBoolean},
            {"1 + 1 IN (2)", "", kEmpty},  // IN binds like a function: 1 + False
        },
        table);
}

TEST(Expression, Functions) {
    TqelRecordSet table = Row({{"d", "2014-01-31"}});
    // d is the last day of January. LENGTH and LEFT count characters, not bytes ('héllo' has 5). A
    // month or quarter added to the 31st or 30th lands on the last day of the shorter month
    // (2014-02-28, and 2016-02-29 in a leap year). A year added to 2016-02-29 gives Empty, an
    // unknown unit such as 'h' leaves the date as it is, and a text that is no date comes back
    // unchanged. A FORMAT pattern that does not fit the value returns the value's own text.
    Check(
        {
            {"LOWER('AbC-Ä')", "abc-Ä", kText},
            {"UPPER('aBc')", "ABC", kText},
            {"TRIM('  a b ')", "a b", kText},
            {"LENGTH('héllo')", "5", kInteger},
            {"LEFT('héllo', 2)", "hé", kText},
            {"LEFT('abc', '2')", "ab", kText},
            {"LEFT('abc', 'x')", "", kEmpty},
            {"RIGHT('hello', 3)", "llo", kText},
            {"RIGHT('hi', 5)", "hi", kText},
            {"MID('hello', 2, 3)", "ell", kText},
            {"MID('hello', 0, 2)", "he", kText},
            {"SUBSTR_AFTER('a=b=c', '=')", "b=c", kText},
            {"SUBSTR_BEFORE('a=b=c', '=')", "a", kText},
            {"SUBSTR_AFTER('abc', 'x')", "", kText},
            {"REPLACE('aXbxc', 'x', '-')", "a-b-c", kText},
            {"SOUNDEX('Robert')", "3852", kInteger},
            {"SOUNDEX('')", "0", kInteger},
            {"ASNUMBER('abc')", "0", kNumber},
            {"ASNUMBER(' 2.5 ')", "2.5", kNumber},
            {"ASNUMBER('1,000')", "0", kNumber},
            {"FIX(3.14159, 2)", "3.14", kText},
            {"TRUNC('2.5', 0)", "2", kText},
            {"FIX('x', 2)", "x", kText},
            {"FIX(2.5, 'a')", "2.5", kText},
            {"SIN(0)", "0", kNumber},
            {"COS(0)", "1", kNumber},
            {"SQRT(16)", "4", kNumber},
            {"SQRT(0 - 1)", "", kEmpty},
            {"SQR(3)", "9", kInteger},
            {"SQR(2.5)", "4", kInteger},
            {"CEIL(1.2)", "2", kInteger},
            {"FLOOR(0 - 1.2)", "-2", kInteger},
            {"ISNUMERIC('1.5')", "True", kBoolean},
            {"ISNUMERIC('1,5')", "False", kBoolean},
            {"ISDATE('2014-02-28')", "True", kBoolean},
            {"ISDATE('2014-02-30')", "False", kBoolean},
            {"YEAR(d)", "2014", kInteger},
            {"MONTH(d)", "1", kInteger},
            {"DAY(d)", "31", kInteger},
            {"YEAR('x')", "0", kInteger},
            {"DATEADD('m', 1, d)", "2014-02-28", kText},
            {"DATEADD('d', 10, d)", "2014-02-10", kText},
            {"DATEADD('D', 0 - 31, d)", "2013-12-31", kText},
            {"DATEADD('w', 1, d)", "2014-02-07", kText},
            {"DATEADD('q', 1, '2015-11-30')", "2016-02-29", kText},
            {"DATEADD('y', 1, '2016-02-28')", "2017-02-28", kText},
            {"DATEADD('y', 1, '2016-02-29')", "", kEmpty},
            {"DATEADD('h', 1, d)", "2014-01-31", kText},
            {"DATEADD('d', 1, 'soon')", "soon", kText},
            {"EASTER(2014)", "2014-04-20", kText},
            {"EASTER(2000)", "2000-04-23", kText},
            {"EASTER(2019)", "2019-04-21", kText},
            {"EASTER(0)", "", kText},
            {"WEEKNUMBER('2014-01-05')", "2", kInteger},
            {"WEEKNUMBER('2014-01-04')", "1", kInteger},
            {"WEEKNUMBER('2014-12-31')", "53", kInteger},
            {"WEEKNUMBER('x')", "52", kInteger},
            {"FORMAT(3.14159, '%.2f')", "3.14", kText},
            {"FORMAT(255, '%x')", "FF", kText},
            {"FORMAT(42, '%5d')", "   42", kText},
            {"FORMAT('ab', '%-4s')", "ab  ", kText},
            {"FORMAT(1234567.891, '%.2n')", "1,234,567.89", kText},
            {"FORMAT(1234.5, '%m')", "1,234.50", kText},
            {"FORMAT(1, '')", "1", kText},
            {"FORMAT('x', '%d')", "x", kText},
            {"FORMAT(1, 'abc')", "1", kText},
        },
        table);
}

TEST(Expression, ProgramNumberFormat) {
    // Under ',' the dot groups thousands for arithmetic, so "1.234,5" + 1 is 1235,5. ASNUMBER does
    // not accept the grouping and reads 0, and FORMAT with %n puts the dot back between the
    // groups.
    TNumberFormatScope comma(',');
    TqelRecordSet table = Row({{"q", "1.234,5"}, {"h", "0,5"}});
    Check(
        {
            {"q + 1", "1235,5", kNumber},
            {"h * 3", "1,5", kNumber},
            {"ASNUMBER(h)", "0,5", kNumber},
            {"ASNUMBER(q)", "0", kNumber},
            {"FIX(h, 2)", "0,50", kText},
            {"FORMAT('1234,5', '%.1n')", "1.234,5", kText},
        },
        table);
}

// One expression evaluated again and again, as a join does: ASNUMBER reads
// the text it is given each time, also when a text comes back after another,
// and under the separator of the moment.
TEST(Expression, AsNumberReadsEachEvaluationsText) {
    TqelRecordSet table = Row({{"q", "1.5"}, {"h", "2"}});
    TOneTable resolver(table);
    TqelSQLExpression2 expression(&resolver);
    // The expression is compiled once; each step changes only the cells and the separator before
    // evaluating again.
    ASSERT_TRUE(expression.SetExpression("ASNUMBER(q) * ASNUMBER(h) + ASNUMBER(LEFT(q, 1))"));
    const struct {
        const char* Q;
        const char* H;
        char Separator;
        const char* Result;
    } steps[] = {
        {"1.5", "2", '.', "4"},       // 1.5 * 2 + 1
        {"1.5", "2", '.', "4"},       // the same texts again
        {"2.5", "2", '.', "7"},       // 2.5 * 2 + 2
        {"1.5", "4", '.', "7"},       // an earlier text back: 1.5 * 4 + 1
        {"1.5", "4", ',', "1"},       // "1.5" is no number with ",": 0 * 4 + 1
        {"1,5", "4", ',', "7"},       // 1,5 * 4 + 1
        {"x", "", '.', "0"},          // no numbers: 0 * 0 + 0
        {"9", "0.25", '.', "11.25"},  // 9 * 0.25 + 9
    };
    // Every step rewrites both cells, so a text that came back from an earlier step (1.5 in the
    // fourth) must be read again rather than taken from the last evaluation.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.Q) + " " + step.H);
        table.Records[0].Fields[0].value = step.Q;
        table.Records[0].Fields[1].value = step.H;
        // The separator set here applies to this step only.
        TNumberFormatScope scope(step.Separator);
        EXPECT_EQ(SQLValueToText(expression.Evaluate()), step.Result);
    }
}

TEST(Expression, CompileFailuresAndStackDepth) {
    TqelSQLExpression2 expression;
    // Brackets that do not match and a quote that is never closed fail the compile step.
    EXPECT_FALSE(expression.SetExpression("(1 + 2"));
    EXPECT_FALSE(expression.SetExpression("1 + 2)"));
    EXPECT_FALSE(expression.SetExpression("'open"));
    // Thousands of brackets compile and evaluate without recursion.
    EXPECT_TRUE(expression.SetExpression(std::string(5000, '(') + "7" + std::string(5000, ')')));
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), "7");
    // 100 pending values fit on the stack; more are an evaluation error.
    std::string fits, overflows;
    // One hundred "1+(" leave 100 values pending before the final 1, and the sum of 101 ones is
    // 101.
    for (int index = 0; index < 100; ++index) fits += "1+(";
    fits += "1" + std::string(100, ')');
    // With one more "1+(", 101 values are pending and the evaluation gives Empty instead of a
    // number.
    for (int index = 0; index < 101; ++index) overflows += "1+(";
    overflows += "1" + std::string(101, ')');
    EXPECT_TRUE(expression.SetExpression(fits));
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), "101");
    EXPECT_TRUE(expression.SetExpression(overflows));
    EXPECT_EQ(expression.Evaluate().Kind, TqelValueKind::Empty);
}

TEST(Expression, Conditions) {
    struct TCase {
        std::string expression;
        bool result;
    };
    // 'True' and 'false' count in any case, the text '2' counts as true, and zero, an empty
    // LENGTH, a division by zero and an empty expression all count as false.
    const TCase cases[] = {{"1 = 1", true},  {"'True'", true}, {"'false'", false},
                           {"'2'", true},    {"0", false},     {"LENGTH('')", false},
                           {"1 / 0", false}, {"", false}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.expression);
        TqelSQLExpression2 expression;
        expression.SetExpression(test.expression);
        EXPECT_EQ(expression.EvaluateCondition(), test.result);
    }
    TqelSQLExpression2 expression;
    expression.SetExpression("'abc'");
    // A text that is neither a boolean nor a number throws instead of counting as false.
    EXPECT_THROW(expression.EvaluateCondition(), EMervaneError);
}

// The record has one cell but the table names two fields.
TEST(Expression, ShortRecordIsAnEvaluationError) {
    TqelRecordSet table;
    table.FieldNames = {"a", "b"};
    TqelRecord record;
    record.AddField("1");
    table.Records.push_back(record);
    TOneTable resolver(table);
    TqelSQLExpression2 expression(&resolver);
    expression.SetExpression("b = ''");
    // b points past the record's last cell, so comparing it gives Empty instead of an exception,
    // while a in the same record still reads 1.
    EXPECT_EQ(expression.Evaluate().Kind, TqelValueKind::Empty);
    expression.SetExpression("a + 1");
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), "2");
}

}  // namespace

namespace {

// The fast number text equals the general form for every kind of number.
// Texts made during an evaluation (function results, joined texts) stay
// valid while later steps make more of them, and a second evaluation of the
// same expression reuses their places without seeing the first one's texts.
TEST(Expression, MadeTextsSurviveTheWholeEvaluation) {
    TqelRecordSet table = Row({{"n", "ab"}, {"m", "Cd"}});
    TOneTable resolver(table);
    TqelSQLExpression2 expression(&resolver);
    std::string text;
    std::string expected;
    // Even terms give one capital letter and odd terms give "cd" and a lowercase letter, so the 40
    // texts made during one evaluation are all joined into the expected string.
    for (int term = 0; term < 40; ++term) {
        if (term > 0) text += " + ";
        const char letter = static_cast<char>('a' + term % 26);
        text += term % 2 == 0 ? "UPPER('" + std::string(1, letter) + "')"
                              : "LOWER(m) + TRIM(' " + std::string(1, letter) + " ')";
        expected += term % 2 == 0 ? std::string(1, static_cast<char>(letter - 32))
                                  : "cd" + std::string(1, letter);
    }
    ASSERT_TRUE(expression.SetExpression(text));
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), expected);
    // Only m changes, so the second evaluation must take the new cell and must not keep "cd" from
    // the first.
    table.Records[0].Fields[1].value = "XY";
    // Each "cd" becomes "xy". The search starts again at the replaced place, and since "xy"
    // contains no "cd" the loop moves on.
    for (size_t at = expected.find("cd"); at != std::string::npos; at = expected.find("cd", at))
        expected.replace(at, 2, "xy");
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), expected);
    // A longer result than the first evaluation's, from the same places.
    ASSERT_TRUE(expression.SetExpression("UPPER(n + m + n + m + n + m + n + m + n)"));
    EXPECT_EQ(SQLValueToText(expression.Evaluate()), "ABXYABXYABXYABXYAB");
}

TEST(Expression, NumberTextMatchesTheGeneralForm) {
    // The values include a negative zero, repeating fractions, sums that do not round exactly, 15
    // and 16 digits, the smallest subnormal and 1e300.
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -2.25,
                             1.0 / 3,
                             2.0 / 3,
                             0.1 + 0.2,
                             1e-5,
                             9.99999e-6,
                             123456789012345.0,
                             1e15,
                             999999999999999.9,
                             0.000123456789012345678,
                             12.5,
                             1e300,
                             -7.0,
                             3.14159265358979,
                             100.25,
                             1234567.891,
                             5e-324,
                             0.30000000000000004};
    for (const char separator : {'.', ','}) {
        TNumberFormatScope scope(separator);
        for (const double value : values) {
            SCOPED_TRACE(value);
            EXPECT_EQ(SQLNumberToText(value), FloatToStr(value));
        }
        // A fixed seed gives the same 20,000 values on every run. They span 10^-6 to 10^16 with
        // alternating signs, and each is also rounded to two decimals.
        std::mt19937_64 random(5);
        std::uniform_real_distribution<double> spread(-6, 16);
        for (int index = 0; index < 20000; ++index) {
            const double value = std::pow(10.0, spread(random)) * (index % 2 ? 1 : -1);
            ASSERT_EQ(SQLNumberToText(value), FloatToStr(value)) << value;
            const double rounded = std::round(value * 100) / 100;
            ASSERT_EQ(SQLNumberToText(rounded), FloatToStr(rounded)) << rounded;
        }
    }
}

TEST(Expression, NumberTextFormIsWhatReadingAndWritingGive) {
    struct TCase {
        const char* Text;
        char Separator;
        bool Form;
        const char* Written;  // the text of the number it reads as
    };
    // Form is true only when the text is exactly what writing its number gives back. Signs,
    // leading or trailing zeros, spaces, exponents, a missing digit beside the separator and the
    // wrong separator all fail. A text that cannot be read reads as 0.
    const TCase cases[] = {
        {"0", '.', true, "0"},
        {"12", '.', true, "12"},
        {"-7", '.', true, "-7"},
        {"1.5", '.', true, "1.5"},
        {"-0.5", '.', true, "-0.5"},
        {"0.0001", '.', true, "0.0001"},
        {"123456789012345", '.', true, "123456789012345"},
        {"12345678901234.5", '.', true, "12345678901234.5"},
        {"0.000123456789012345", '.', true, "0.000123456789012345"},
        {"1,5", ',', true, "1,5"},
        {"-0", '.', false, "0"},
        {"007", '.', false, "7"},
        {"00.5", '.', false, "0.5"},
        {"+5", '.', false, "5"},
        {" 5", '.', false, "5"},
        {"5 ", '.', false, "5"},
        {"1.50", '.', false, "1.5"},
        {"2.0", '.', false, "2"},
        {"1e3", '.', false, "1000"},
        {".5", '.', false, "0.5"},
        {"5.", '.', false, "5"},
        {"1,5", '.', false, "0"},
        {"1.5", ',', false, "0"},
        {"2,50", ',', false, "2,5"},
        {"12345678901234.56", '.', false, "12345678901234.6"},
        {"-", '.', false, "0"},
        {"", '.', false, "0"},
        {"x", '.', false, "0"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(std::string(item.Text) + " with " + item.Separator);
        TNumberFormatScope scope(item.Separator);
        EXPECT_EQ(IsSQLNumberTextForm(item.Text, item.Separator), item.Form);
        EXPECT_EQ(SQLNumberToText(StrictNumberOrZero(item.Text)), item.Written);
    }
    // Below 0.0001 the form is not vouched for, whatever the text.
    EXPECT_FALSE(IsSQLNumberTextForm("0.00005", '.'));
    EXPECT_FALSE(IsSQLNumberTextForm("1234567890123456", '.'));

    // Random texts of the form (up to 15 significant digits, either
    // separator) read and written again are the same text.
    std::mt19937_64 random(11);
    for (const char separator : {'.', ','}) {
        TNumberFormatScope scope(separator);
        for (int index = 0; index < 20000; ++index) {
            // whole takes 0 to 15 digits and fraction takes the rest of at most 15. For example,
            // whole 2 and fraction 3 could give "-38.205": the first whole digit is never 0 and
            // the last fraction digit is never 0, so there are no leading or trailing zeros.
            const int whole = static_cast<int>(random() % 16);
            const int fraction = whole == 15 ? 0 : static_cast<int>(random() % (16 - whole));
            std::string text = random() % 2 ? "-" : "";
            for (int digit = 0; digit < whole; ++digit)
                text.push_back(
                    static_cast<char>('0' + (digit == 0 ? 1 + random() % 9 : random() % 10)));
            // With no whole digits the text starts with "0", as in "0.25".
            if (whole == 0) text.push_back('0');
            if (fraction > 0) {
                text.push_back(separator);
                for (int digit = 0; digit < fraction; ++digit)
                    text.push_back(static_cast<char>(
                        '0' + (digit + 1 == fraction ? 1 + random() % 9 : random() % 10)));
            }
            // "-0" and texts outside the form, such as fractions below 0.0001, are skipped because
            // they are not expected to be written back unchanged.
            if (text == "-0" || !IsSQLNumberTextForm(text, separator)) continue;
            ASSERT_EQ(SQLNumberToText(StrictNumberOrZero(text)), text);
        }
    }
}

}  // namespace
