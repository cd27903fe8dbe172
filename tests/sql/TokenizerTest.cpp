// The tokenizer: kinds, operators, keywords with their look-ahead, literals,
// numbers and IN lists.

#include <gtest/gtest.h>

#include <ctime>

#include "platform/NumberFormat.h"
#include "sql/internal/qelSQLTokenizer.h"

namespace {

// Tokenizes the text with a fresh tokenizer and records a test failure when Tokenize's result
// differs from expectOk. The tokens are returned either way, so a call with false serves just to
// check that a text is rejected.
std::vector<TToken> Tokens(const std::string& text, bool expectOk = true) {
    std::vector<TToken> tokens;
    TqelSQLTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Tokenize(text, tokens), expectOk) << text;
    return tokens;
}

// Reduces the tokens to their Operator values so a case can be written as a list of operator
// constants.
std::vector<int> Operators(const std::string& text) {
    std::vector<int> ops;
    for (const TToken& token : Tokens(text)) ops.push_back(token.Operator);
    return ops;
}

// Pins several enumerators to fixed numbers, so any insertion or reordering before them in the
// operator enumeration fails here.
TEST(Tokenizer, OperatorOrdinalsAreFixed) {
    EXPECT_EQ(toHash, 7);
    EXPECT_EQ(tosqlStdDev, 13);
    EXPECT_EQ(toROJ, 21);
    EXPECT_EQ(toLike, 29);
    EXPECT_EQ(tosqlWHERE, 39);
    EXPECT_EQ(tosqlLEFTOUTERJOIN, 49);
    EXPECT_EQ(tosqlRELEASETABLE, 59);
    EXPECT_EQ(tosqlIN, 64);
    EXPECT_EQ(toSqrt, 72);
    EXPECT_EQ(toDateAdd, 80);
    EXPECT_EQ(toCeil, 88);
    EXPECT_EQ(tosqlROLLBACK, 93);
}

// Keywords depend on look-ahead. LEFT before "(" is the function, while LEFT JOIN and LEFT OUTER
// JOIN make one join token. A bare JOIN counts as an inner join. ORDER, SAVE and similar words are
// keywords only when their second word follows as a separate word, which the keyword token
// absorbs, so "order by(x)" is two names and "save x" is two names. Dotted names stay one variable
// even when their last part is a keyword.
TEST(Tokenizer, StatementsAndKeywords) {
    struct TCase {
        std::string text;
        std::vector<int> ops;
    };
    const TCase cases[] = {
        {"select a from t order by a",
         {tosqlSELECT, toVariable, tosqlFROM, toVariable, tosqlORDER, toVariable}},
        {"SELECT DISTINCT a", {tosqlSELECTDISTINCT, toVariable}},
        {"LEFT(Name, 3)", {toLeft, toOpen, toVariable, toComma, toNumber, toClose}},
        {"LEFT OUTER JOIN x", {tosqlLEFTOUTERJOIN, toVariable}},
        {"left join x", {tosqlLEFTOUTERJOIN, toVariable}},
        {"RIGHT JOIN FULL OUTER JOIN INNER JOIN CROSS JOIN JOIN",
         {tosqlRIGHTOUTERJOIN, tosqlFULLOUTERJOIN, tosqlINNERJOIN, tosqlCROSSJOIN, tosqlINNERJOIN}},
        {"save table x release table y assign to z connect to w",
         {tosqlSAVETABLE, toVariable, tosqlRELEASETABLE, toVariable, tosqlASSIGN, toVariable,
          tosqlCONNECT, toVariable}},
        {"save x", {toVariable, toVariable}},
        {"group by a having b", {tosqlGROUP, toVariable, tosqlHAVING, toVariable}},
        {"Order AS x", {toVariable, tosqlAS, toVariable}},
        {"MultipleMRPProducts.Order", {toVariable}},
        {"Boms1.ComponentBaseQuantity", {toVariable}},
        {"order by(x)", {toVariable, toVariable, toOpen, toVariable, toClose}},
        {"a or b AND not c like d",
         {toVariable, toOr, toVariable, toAnd, toNot, toVariable, toLike, toVariable}},
        {"x<=1", {toVariable, toLe, toNumber}},
        {"a*=b=*c<>d>=e<f>g",
         {toVariable, toLOJ, toVariable, toROJ, toVariable, toNe, toVariable, toGe, toVariable,
          toLt, toVariable, toGt, toVariable}},
        {"--", {toSubtract, toSubtract}},
        {"/*", {toDivide, toMultiply}},
        {"2a", {toNumber, toVariable}},
        {"# x , ( )", {toHash, toVariable, toComma, toOpen, toClose}},
        {"update insert into delete commit rollback where asc desc set values create table drop "
         "alter add column "
         "on using",
         {tosqlUPDATE, tosqlINSERT, tosqlINTO, tosqlDELETE, tosqlCOMMIT, tosqlROLLBACK, tosqlWHERE,
          tosqlASC, tosqlDESC, tosqlSET, tosqlVALUES, tosqlCREATE, tosqlTABLE, tosqlDROP,
          tosqlALTER, tosqlADD, tosqlCOLUMN, tosqlON, tosqlUSING}},
        {"sin cos sqr sqrt easter weeknumber year month day soundex lower upper trim asnumber "
         "dateadd right mid "
         "substr_after substr_before format length fix trunc ceil floor isnumeric isdate replace",
         {toSin,     toCos,   toSqr,     toSqrt,         toEaster,        toWeekNumber, toYear,
          toMonth,   toDay,   toSoundex, toLOWER,        toUPPER,         toTRIM,       toAsNumber,
          toDateAdd, toRight, toMid,     tosubstr_after, tosubstr_before, toFormat,     toLen,
          toFix,     toFix,   toCeil,    toFloor,        toIsNumeric,     toIsDate,     toReplace}},
        {"count sum avg max min stddev",
         {toVariable, toVariable, toVariable, toVariable, toVariable, toVariable}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(Operators(test.text), test.ops);
    }
}

TEST(Tokenizer, KindsPrioritiesAndNames) {
    // Token positions: 0 SELECT, 1 Left, 2 "(", 3 a, 4 ",", 5 2, 6 ")", 7 "+", 8 b, 9 "*", 10 c,
    // 11 "=", 12 'x', 13 AND. The priorities checked run AND 0, "(" 1, "=" 3, "+" 4, "*" 6 and the
    // function Left 7.
    const std::vector<TToken> tokens = Tokens("SELECT Left(a, 2) + b * c = 'x' AND d FROM t");
    EXPECT_EQ(tokens[0].Kind, tkKeyword);
    EXPECT_EQ(tokens[0].Name, "SELECT");
    EXPECT_EQ(tokens[1].Kind, tkOperator);
    EXPECT_EQ(tokens[1].Priority, 7);
    EXPECT_EQ(tokens[2].Kind, tkOpen);
    EXPECT_EQ(tokens[2].Priority, 1);
    EXPECT_EQ(tokens[4].Kind, tkComma);
    EXPECT_EQ(tokens[5].Kind, tkOperand);
    EXPECT_EQ(tokens[6].Kind, tkClose);
    EXPECT_EQ(tokens[7].Priority, 4);   // +
    EXPECT_EQ(tokens[9].Priority, 6);   // *
    EXPECT_EQ(tokens[11].Priority, 3);  // =
    EXPECT_EQ(tokens[13].Priority, 0);  // AND
    // Multi-word keywords keep only their first word.
    EXPECT_EQ(Tokens("ORDER BY x")[0].Name, "ORDER");
    EXPECT_EQ(Tokens("# x")[0].Kind, tkHash);
}

TEST(Tokenizer, LiteralsNumbersAndConstants) {
    // A doubled quote inside a literal stands for one quote, and the text is kept both in Name and
    // in Value.Text. An empty literal is still a string token. A number and the constant pi carry
    // their value in Value.Number.
    std::vector<TToken> tokens = Tokens("'it''s' '' 'a b' 1.5 pi");
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].Name, "it's");
    EXPECT_EQ(tokens[0].Value.Text, "it's");
    EXPECT_EQ(tokens[1].Operator, toAString);
    EXPECT_EQ(tokens[1].Name, "");
    EXPECT_EQ(tokens[2].Name, "a b");
    EXPECT_EQ(tokens[3].Operator, toNumber);
    EXPECT_DOUBLE_EQ(tokens[3].Value.Number, 1.5);
    EXPECT_DOUBLE_EQ(tokens[4].Value.Number, 3.1415926535897932385);

    // Date becomes a string token holding today's local date as YYYY-MM-DD, and time becomes an
    // 8-character text with a colon at index 2. DAY before a bracket stays the day function.
    tokens = Tokens("Date time DAY(x)");
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    EXPECT_EQ(tokens[0].Operator, toAString);
    EXPECT_EQ(tokens[0].Value.Text, today);
    EXPECT_EQ(tokens[1].Value.Text.size(), 8u);
    EXPECT_EQ(tokens[1].Value.Text[2], ':');
    EXPECT_EQ(tokens[2].Operator, toDay);

    // While this TNumberFormatScope(',') is alive, a whole number still reads as 15, but "1.5"
    // must make Tokenize fail.
    TNumberFormatScope comma(',');
    EXPECT_EQ(Tokens("15")[0].Value.Number, 15);
    Tokens("1.5", false);
}

TEST(Tokenizer, Failures) {
    // Every text here must make Tokenize return false. The cases cover a comparison with nothing
    // after it, an unclosed literal, a second decimal point, double quotes, a tab, a line break,
    // ';', square brackets and '!'. They also cover IN without brackets, IN with an unclosed list,
    // and IN with an unclosed literal in its list.
    for (const std::string text : {"x <", "a >", "'open", "1.2.3", "a \"b\"", "a\tb", "a\nb", "a;b",
                                   "a [b]", "x!", "a in b", "a in (1", "a in ('x)"}) {
        SCOPED_TRACE(text);
        std::vector<TToken> tokens;
        TqelSQLTokenizer tokenizer;
        EXPECT_FALSE(tokenizer.Tokenize(text, tokens));
    }
    // Tokens found before the failure stay in the list.
    std::vector<TToken> tokens;
    TqelSQLTokenizer tokenizer;
    // A failed Tokenize does not clear the tokens it already added, so a and b remain.
    EXPECT_FALSE(tokenizer.Tokenize("a b \"", tokens));
    EXPECT_EQ(tokens.size(), 2u);
}

// An IN and its bracketed list form one token with Priority 7. Its Expression wraps each item in
// square brackets, and InList holds the items. Items are split at top-level commas and trimmed,
// brackets around a single item are dropped, literals lose their quotes with a doubled quote kept
// as one, and brackets inside a literal do not count. "x in ()" gives an empty Expression and no
// items.
TEST(Tokenizer, InLists) {
    struct TCase {
        std::string text;
        std::string expression;
        std::vector<std::string> items;
    };
    const TCase cases[] = {
        {"x in ( 'a' , 'b' )", "[a][b]", {"a", "b"}},
        {"x in (x, (y))", "[x][y]", {"x", "y"}},
        {"x in (1, 2+3)", "[1][2+3]", {"1", "2+3"}},
        {"x IN ('A','B', 3)", "[A][B][3]", {"A", "B", "3"}},
        {"x in ()", "", {}},
        {"x in ('a)', 'it''s', '(')", "[a)][it's][(]", {"a)", "it's", "("}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.text);
        const std::vector<TToken> tokens = Tokens(test.text);
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[1].Operator, tosqlIN);
        EXPECT_EQ(tokens[1].Priority, 7);
        EXPECT_EQ(tokens[1].Expression, test.expression);
        ASSERT_NE(tokens[1].InList, nullptr);
        EXPECT_EQ(tokens[1].InList->Items, test.items);
    }
}

// A tokenizer given a callback passes it the text of a sub-query found in IN brackets and builds
// the list from the items the callback fills in. The text passed excludes the outer brackets, even
// when they are doubled, and keeps nested calls and IN lists whole. A callback returning false
// makes Tokenize fail and SubQueryFailed report true.
TEST(Tokenizer, SubQueries) {
    std::vector<std::string> seen;
    TqelSQLTokenizer tokenizer([&](const std::string& text, std::vector<std::string>& items) {
        seen.push_back(text);
        if (text.find("fail") != std::string::npos) return false;
        items = {"a", "b"};
        return true;
    });
    std::vector<TToken> tokens;
    ASSERT_TRUE(tokenizer.Tokenize("x in (Select Left(c, 1) from t where d in (1, 2))", tokens));
    EXPECT_EQ(seen.back(), "Select Left(c, 1) from t where d in (1, 2)");
    EXPECT_EQ(tokens[1].Expression, "[a][b]");
    tokens.clear();
    ASSERT_TRUE(tokenizer.Tokenize("x in ((select c from t))", tokens));
    EXPECT_EQ(seen.back(), "select c from t");
    tokens.clear();
    EXPECT_FALSE(tokenizer.Tokenize("x in (select fail from t)", tokens));
    EXPECT_TRUE(tokenizer.SubQueryFailed());
    // Without a callback a sub-query cannot be tokenized.
    Tokens("x in (select c from t)", false);
}

TEST(Tokenizer, DeepBracketsDoNotRecurse) {
    // 20000 nested brackets around x must give 40001 tokens, one per bracket plus x. Handling each
    // level by a recursive call would need 20000 nested calls.
    const std::string deep = std::string(20000, '(') + "x" + std::string(20000, ')');
    EXPECT_EQ(Tokens(deep).size(), 40001u);
    const std::string list =
        "x in (" + std::string(20000, '(') + "1" + std::string(20000, ')') + ")";
    // The same depth around a single IN item reduces to that item, so the bracket stripping in
    // lists copes with this depth as well.
    EXPECT_EQ(Tokens(list)[1].Expression, "[1]");
}

}  // namespace
