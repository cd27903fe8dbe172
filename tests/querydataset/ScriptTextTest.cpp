// Script joining and parameter substitution.

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "querydataset/internal/ScriptText.h"

using namespace querydataset_internal;

// JoinScriptLines puts one space before every line, the first included, so two lines give " SELECT
// * FROM Boms;" and an empty list gives an empty string rather than a lone space.
TEST(ScriptText, LinesJoinWithLeadingSpaces) {
    EXPECT_EQ(JoinScriptLines({"SELECT *", "FROM Boms;"}), " SELECT * FROM Boms;");
    EXPECT_EQ(JoinScriptLines({}), "");
}

// Each case runs one script through SubstituteParameters. A name matches whatever its case. Every
// occurrence is replaced. Inside a literal, the quote character that opens that literal is doubled
// in the value, so injected text stays one literal. Outside quotes, a value is written as it is.
// Numbers are never quoted, and a null writes nothing. Parameters are tried in the order of the
// collection, so a short name listed first replaces the start of a longer name that begins with
// it.
TEST(ScriptText, Substitution) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TScriptParameter> parameters;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"text in a literal",
         "WHERE Product=':pProduct';",
         {{"pProduct", TVariant("ABC")}},
         "WHERE Product='ABC';"},
        {"name in capitals",
         "WHERE Product=':PPRODUCT';",
         {{"pProduct", TVariant("ABC")}},
         "WHERE Product='ABC';"},
        {"every occurrence", "':p' || ':p'", {{"p", TVariant("x")}}, "'x' || 'x'"},
        {"single quotes doubled",
         "WHERE Product=':pProduct'",
         {{"pProduct", TVariant("O'Neil")}},
         "WHERE Product='O''Neil'"},
        {"injection stays a literal",
         "WHERE Product=':pProduct';",
         {{"pProduct", TVariant("x'; DELETE FROM Boms; COMMIT; SELECT '")}},
         "WHERE Product='x''; DELETE FROM Boms; COMMIT; SELECT ''';"},
        {"quote kind of the literal doubled",
         "WHERE A=\":p\"",
         {{"p", TVariant("a\"b'c")}},
         "WHERE A=\"a\"\"b'c\""},
        {"after a doubled quote still inside",
         "WHERE A='it''s :p'",
         {{"p", TVariant("'")}},
         "WHERE A='it''s '''"},
        {"table and field names",
         "select * from :pTable where :pField=':pValue';",
         {{"pTable", TVariant("Boms")},
          {"pField", TVariant("Product")},
          {"pValue", TVariant("A'B")}},
         "select * from Boms where Product='A''B';"},
        {"number outside quotes",
         "WHERE Quantity > :pQuantity",
         {{"pQuantity", TVariant(2.5)}},
         "WHERE Quantity > 2.5"},
        {"integer", "LIMIT :n", {{"n", TVariant(-3)}}, "LIMIT -3"},
        {"null is empty", "WHERE A=':p'", {{"p", TVariant()}}, "WHERE A=''"},
        {"collection order decides a prefix",
         "':pProductX' ':pProduct'",
         {{"pProductX", TVariant("1")}, {"pProduct", TVariant("2")}},
         "'1' '2'"},
        {"earlier short name eats a longer one",
         "':pProductX'",
         {{"pProduct", TVariant("2")}, {"pProductX", TVariant("1")}},
         "'2X'"},
    };
    // SCOPED_TRACE adds the case name to any failure, so the report shows which row of the table
    // failed.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(SubstituteParameters(test.text, test.parameters), test.expected);
    }
}

// TNumberFormatScope sets the decimal separator until the end of its scope, so 1.5 is written
// "1,5" even inside quotes.
TEST(ScriptText, NumbersUseTheDecimalSeparator) {
    TNumberFormatScope comma(',');
    EXPECT_EQ(SubstituteParameters("':p'", {{"p", TVariant(1.5)}}), "'1,5'");
}

// A parameter that stands outside quotes, where a table or field name goes, must pass the
// plain-name check. A value with semicolons, blanks, quotes or parentheses throws EMervaneError,
// and the message names both the parameter and the value.
TEST(ScriptText, NamePositionsTakeOnlyPlainNames) {
    const std::string script = "select * from :pTable where :pField=':pValue';";
    for (const char* bad : {"Boms; DELETE FROM Boms", "Boms where 1=1 --", "a'b", "x y", "t(1)"}) {
        SCOPED_TRACE(bad);
        try {
            SubstituteParameters(script, {{"pTable", TVariant(bad)}});
            FAIL() << "accepted";
        } catch (const EMervaneError& error) {
            EXPECT_EQ(
                error.Message(),
                std::string(
                    "Parameter pTable stands for a name here and its value is not a plain name: ") +
                    bad);
        }
    }
    // Dots, underscores and digits pass the check. Only pTable is given, so the other two
    // placeholders are left in the text untouched.
    EXPECT_EQ(SubstituteParameters(script, {{"pTable", TVariant("Data.Boms_2")}}),
              "select * from Data.Boms_2 where :pField=':pValue';");
    // Letters outside ASCII count as part of a plain name.
    EXPECT_TRUE(IsPlainName("Stücklisten"));
}
