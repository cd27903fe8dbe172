// Filter expressions: the language (precedence, types, functions), the
// wildcard rule with both options, parse errors, and filters on datasets.

#include <gtest/gtest.h>

#include "TestDatasets.h"
#include "platform/Error.h"
#include "recordbuffer/FilterParser.h"

namespace {

// Cells of the test record: Product "Bolt M6", Stock 12, Qty 2.5,
// Active true, Note null, Born 2024-03-05.
std::vector<TFilterField> TestFields() {
    // Each entry gives the field's name, type and size, and the position of its cell in kCells.
    // Note's size of 200 is the figure the over-100-characters parse error reports.
    return {{"Product", TFieldType::String, 20, 0}, {"Stock", TFieldType::Integer, 0, 1},
            {"Qty", TFieldType::Float, 0, 2},       {"Active", TFieldType::Boolean, 0, 3},
            {"Note", TFieldType::String, 200, 4},   {"Born", TFieldType::DateTime, 0, 5}};
}
// The cells follow the positions given in TestFields. Note is an empty TVariant, so it is null,
// and Born is the date value that DTOS turns into "20240305".
const TVariant kCells[] = {TVariant("Bolt M6"), TVariant(12), TVariant(2.5),
                           TVariant(true),      TVariant(),   TVariant(45356.0)};

// Parses with ParseAnyExpression, which accepts a result of any type, and evaluates it against
// kCells. The options turn partial compare on and case-insensitive compare off, in the same order
// Matches uses.
TVariant Value(const std::string& text) {
    TNimbBufDatasetParser parser(TestFields(), true, false);
    parser.ParseAnyExpression(text);
    return parser.EvaluateValue(kCells);
}

// Uses ParseExpression, which also refuses a non-boolean result, and returns "(parsed)" when
// nothing is thrown.
std::string ParseError(const std::string& text) {
    TNimbBufDatasetParser parser(TestFields(), true, false);
    try {
        parser.ParseExpression(text);
    } catch (const EMervaneError& error) {
        return error.Message();
    }
    return "(parsed)";
}

TEST(FilterLanguage, OperatorsTypesAndFunctions) {
    struct TCase {
        const char* Text;
        TVariant Expected;
    };
    // Worked values: Stock * Qty is 12 * 2.5 = 30.0. "NOT Stock = 12" is false, so NOT takes the
    // whole comparison, and the AND-before-OR case is false OR (true AND false). SUBSTR counts
    // from 1, so SUBSTR(Product, 6, 2) gives "M6" of "Bolt M6", and SUBS without a length runs to
    // the end. STR right-aligns to width 10 by default, uses the given decimals, and fills a
    // number too wide for its width with '*'. A doubled quote inside a text stands for one quote.
    const TCase cases[] = {
        // Standard precedence: * and / above + and -, each from the left.
        {"2 * 3 + 1", TVariant(7)},
        {"1 + 2 * 3", TVariant(7)},
        {"10 - 4 - 3", TVariant(3)},
        {"24 / 4 / 2", TVariant(3)},
        {"2 * (3 + 1)", TVariant(8)},
        {"-2 * 3", TVariant(-6)},
        {"- - 4", TVariant(4)},
        {"7 / 2", TVariant(3)},      // integers divide to an integer
        {"7 / 2.0", TVariant(3.5)},  // a float operand gives a float
        {"Stock * Qty", TVariant(30.0)},
        {"Stock + 1 > 12", TVariant(true)},
        {"'ab' + 'cd'", TVariant("abcd")},
        {"'it''s'", TVariant("it's")},
        {"\"say \"\"hi\"\"\"", TVariant("say \"hi\"")},
        {"NOT Stock = 12", TVariant(false)},
        {"NOT Active OR Stock > 10", TVariant(true)},
        {"Stock > 10 AND Product <> 'X'", TVariant(true)},
        {"Stock > 20 OR Qty > 2 AND Qty < 2", TVariant(false)},  // AND before OR
        {"(Stock > 20 OR Qty > 2) AND Qty < 3", TVariant(true)},
        {"Note = ''", TVariant(true)},  // null reads as an empty text
        {"Active = .T.", TVariant(true)},
        {"Stock > 1 .AND. .NOT. Active", TVariant(false)},
        {"UPPER(Product)", TVariant("BOLT M6")},
        {"lowercase(Product)", TVariant("bolt m6")},
        {"SUBSTR(Product, 6, 2)", TVariant("M6")},
        {"SUBS(Product, 3)", TVariant("lt M6")},
        {"STR(Stock)", TVariant("        12")},
        {"STR(Qty, 6, 2)", TVariant("  2.50")},
        {"STR(123456, 3)", TVariant("***")},
        {"DTOS(Born)", TVariant("20240305")},
        {"DTOS(Born) > '20240101'", TVariant(true)},
        {"99999999999999999999 > 1", TVariant(true)},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        EXPECT_EQ(Value(testCase.Text), testCase.Expected);
    }
}

// Division by zero shows only when the expression is evaluated. A nonzero numerator, as in Qty /
// (Stock - 12) = 2.5 / 0, gives EZeroDivide, while 0 / 0 gives EInvalidOp.
TEST(FilterLanguage, DivisionByZeroRaisesWhileEvaluating) {
    EXPECT_THROW(Value("Stock / 0"), EZeroDivide);
    EXPECT_THROW(Value("Qty / (Stock - 12)"), EZeroDivide);
    EXPECT_THROW(Value("0 / 0"), EInvalidOp);
}

TEST(FilterLanguage, ParseErrorsGiveTheirMessages) {
    struct TCase {
        std::string Text;
        const char* Message;
    };
    // The cases also fix which check wins. "Note" alone fails the 100-character limit before the
    // boolean-result check, and the unknown-field message speaks of an index. A unary minus on
    // text and an order comparison of booleans are type mismatches, and UPPER without brackets
    // counts as a call with too few arguments.
    const TCase cases[] = {
        {"Missing = 1", "Index based on unknown field \"Missing\"."},
        {"(Stock = 1", "Missing closing bracket"},
        {"UPPER(Product = 'A'", "Missing closing bracket"},
        {"Stock = 1)", "Operator/function missing"},
        {"Stock 1", "Operator/function missing"},
        {"Stock = 'A'", "Argument type mismatch"},
        {"Product AND Active", "Argument type mismatch"},
        {"-Product = ''", "Argument type mismatch"},
        {"Active < Active", "Argument type mismatch"},
        {"Stock =", "Function or operand has too few arguments"},
        {"", "Function or operand has too few arguments"},
        {"UPPER = 'A'", "Function or operand has too few arguments"},
        {"SUBSTR(Product) = ''", "Function or operand has too few arguments"},
        {"UPPER(Product, 1) = ''", "Function or operand has too many arguments"},
        {"Stock(1) = 1", "No function with this name, remove brackets for variable"},
        {"Note", "Index result for \"Note\" too long, >100 characters (200)."},
        {"Product", "Filter expression does not give a boolean result"},
        {"Product = 'A", "Unterminated text constant in filter expression"},
        {"Stock # 1", "Invalid character \"#\" in filter expression"},
        {std::string(300, '(').c_str(), "Filter expression is nested too deeply"},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        EXPECT_EQ(ParseError(testCase.Text), testCase.Message);
    }
    // A chain of 5000 additions has no brackets, yet it is refused with the same depth message as
    // the 300 open brackets.
    std::string chain = "Stock";
    for (int term = 0; term < 5000; ++term) chain += " + 1";
    EXPECT_EQ(ParseError(chain + " > 0"), "Filter expression is nested too deeply");
}

// Parses a filter over a single 40-character Product field with the given options, and evaluates
// it against one cell holding the product text.
bool Matches(const std::string& filter, const std::string& product, bool partial,
             bool caseInsensitive) {
    TNimbBufDatasetParser parser({{"Product", TFieldType::String, 40, 0}}, partial,
                                 caseInsensitive);
    parser.ParseExpression(filter);
    const TVariant cells[] = {TVariant(product)};
    return parser.Evaluate(cells);
}

TEST(FilterWildcards, StarsAtEitherEndFollowBothOptions) {
    struct TCase {
        const char* Filter;
        const char* Product;
        bool Partial;
        bool CaseInsensitive;
        bool Expected;
    };
    // With partial compare on, '*' at the end matches a prefix, at the start a suffix, and at both
    // ends a contained text. The stars may match nothing, so "*AB*" matches "AB", and a '*' inside
    // the text is literal. With partial compare off, the star is literal everywhere. Only = uses
    // wildcards, so <> and > compare "AB*" as plain text. Case-insensitivity applies with or
    // without stars, and a text without stars must match whole.
    const TCase cases[] = {
        {"Product = 'AB*'", "ABC", true, false, true},
        {"Product = 'AB*'", "XAB", true, false, false},
        {"Product = 'AB*'", "abc", true, false, false},
        {"Product = 'AB*'", "abc", true, true, true},
        {"Product = 'AB*'", "ABC", false, false, false},  // foNoPartialCompare
        {"Product = 'AB*'", "AB*", false, false, true},
        {"Product = '*AB'", "XAB", true, false, true},
        {"Product = '*AB'", "ABX", true, false, false},
        {"Product = '*AB*'", "xxabyy", true, true, true},
        {"Product = '*AB*'", "xxabyy", true, false, false},
        {"Product = '*AB*'", "AB", true, false, true},
        {"Product = 'A*B'", "AxB", true, false, false},  // only the ends are wildcards
        {"Product = '*'", "anything", true, false, true},
        {"Product <> 'AB*'", "ABC", true, false, true},  // other comparisons take it literally
        {"Product > 'AB*'", "ABC", true, false, true},
        {"Product = 'ab'", "AB", true, true, true},
        {"Product = 'ab'", "AB", true, false, false},
        {"Product = 'AB'", "ABC", true, false, false},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.Filter) + " / " + testCase.Product);
        EXPECT_EQ(
            Matches(testCase.Filter, testCase.Product, testCase.Partial, testCase.CaseInsensitive),
            testCase.Expected);
    }
}

// Five products, appended with Qty 1 to 5 and Stock 5 to 45 in steps of 10. The names mix letter
// case and include a literal star for the wildcard tests.
class FilteredDatasetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineProductFields(dataSet);
        dataSet.CreateDataset();
        AppendProduct(dataSet, "ABC", 1, 5);
        AppendProduct(dataSet, "xab", 2, 15);
        AppendProduct(dataSet, "AB*", 3, 25);
        AppendProduct(dataSet, "abd", 4, 35);
        AppendProduct(dataSet, "Q", 5, 45);
    }
    TNimbBufDataset dataSet;
};

TEST_F(FilteredDatasetTest, FilterHidesRecordsButRecordCountAndRecNoIgnoreIt) {
    dataSet.SetFilter("Product = 'AB*'");
    EXPECT_EQ(Walk(dataSet, "Product").size(), 5u);  // not filtered yet
    dataSet.SetFiltered(true);
    // The default options compare partially and with case, so "ABC" and "AB*" pass, but "abd" and
    // "xab" do not.
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"ABC", "AB*"}));
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"ABC", "AB*"}));
    // RecordCount and RecNo count every record. The last visible record, "AB*", is the third in
    // the dataset, while VisibleRecordCount gives 2.
    EXPECT_EQ(dataSet.RecordCount(), 5);
    dataSet.Last();
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(dataSet.VisibleRecordCount(), 2);
}

TEST_F(FilteredDatasetTest, OptionsTakeEffectWhenTheFilterIsSetAgain) {
    dataSet.SetFiltered(true);
    dataSet.SetFilter("Product = 'AB*'");
    // Setting the options alone does not change a filter already in force, so the walk still shows
    // both records. Clearing and setting the text again applies them, leaving only the literal
    // "AB*".
    dataSet.SetFilterOptions(foNoPartialCompare);
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"ABC", "AB*"}));
    dataSet.SetFilter("");
    dataSet.SetFilter("Product = 'AB*'");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"AB*"}));
    // The new options replace the old ones, so partial compare is back on, now without case, and
    // "*AB*" matches every product except "Q".
    dataSet.SetFilterOptions(foCaseInsensitive);
    dataSet.SetFilter("Product = '*AB*'");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"ABC", "xab", "AB*", "abd"}));
    dataSet.SetFilter("Stock > 10 AND Product <> 'Q'");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"xab", "AB*", "abd"}));
}

TEST_F(FilteredDatasetTest, ABadFilterLeavesThePreviousOneInForce) {
    dataSet.SetFiltered(true);
    dataSet.SetFilter("Stock > 20");
    try {
        dataSet.SetFilter("Nope > 1");
        FAIL() << "no error";
    } catch (const EMervaneError& error) {
        EXPECT_EQ(error.Message(), "Index based on unknown field \"Nope\".");
    }
    // The refused filter left the previous text and its effect in place, so stocks 25, 35 and 45
    // remain.
    EXPECT_EQ(dataSet.Filter(), "Stock > 20");
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"AB*", "abd", "Q"}));
    // On a closed dataset the text is kept and checked when it opens.
    dataSet.Close();
    // On a closed dataset the text is not parsed until Open, which then throws and leaves the
    // dataset inactive.
    dataSet.SetFilter("Stock >");
    EXPECT_THROW(dataSet.Open(), EMervaneError);
    EXPECT_FALSE(dataSet.Active());
    dataSet.SetFilter("Stock < 20");
    // The records from before Close are not there after Open. Of the two appended, only "low",
    // with Stock 1, passes "Stock < 20".
    dataSet.Open();
    AppendProduct(dataSet, "low", 0, 1);
    AppendProduct(dataSet, "high", 0, 100);
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"low"}));
}

TEST_F(FilteredDatasetTest, OnFilterRecordRunsFirstInFilterState) {
    std::vector<TDataSetState> states;
    // The handler logs the dataset state on each call and rejects Qty 2 ("xab"), while the
    // expression drops "Q" with Stock 45, leaving three records.
    dataSet.OnFilterRecord = [&states](TDataSet& self, bool& accept) {
        states.push_back(self.State());
        accept = self.FieldByName("Qty").AsFloat() != 2;
    };
    dataSet.SetFilter("Stock < 40");
    dataSet.SetFiltered(true);
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"ABC", "AB*", "abd"}));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), TDataSetState::Filter);
    EXPECT_EQ(dataSet.State(), TDataSetState::Browse);
}

TEST_F(FilteredDatasetTest, EditedRecordThatLeavesTheFilterDropsOutOfTheRows) {
    dataSet.SetFilter("Stock < 30");
    dataSet.SetFiltered(true);
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"ABC", "xab", "AB*"}));
    dataSet.First();
    dataSet.Edit();
    // Stock 99 takes "ABC" out of the filter. After Post it has left both the visible rows and the
    // walk without a refresh, and switching the filter off brings all five back.
    dataSet.FieldByName("Stock").SetAsInteger(99);
    dataSet.Post();
    EXPECT_EQ(Rows(dataSet, "Product"), (TTexts{"xab", "AB*"}));
    EXPECT_EQ(Walk(dataSet, "Product"), (TTexts{"xab", "AB*"}));
    dataSet.SetFiltered(false);
    EXPECT_EQ(Walk(dataSet, "Product").size(), 5u);
}

}  // namespace
