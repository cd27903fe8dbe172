// The CSV table file's reader and writer as pure functions.

#include <gtest/gtest.h>

#include "platform/NumberFormat.h"
#include "querydataset/internal/TableCsv.h"

using namespace querydataset_internal;

namespace {

// Wraps ParseRecordLine's out-parameter. The vector starts empty, so the result holds exactly what
// the parser appended for this one line.
std::vector<std::string> Values(std::string_view line) {
    std::vector<std::string> values;
    ParseRecordLine(line, values);
    return values;
}

}  // namespace

// Values are separated by semicolons and may be quoted. Blanks and control characters before a
// value are skipped, and trailing spaces are trimmed only from unquoted values. Inside quotes, a
// quote ends the value only when a separator or the end of the line follows it. Backslash pairs
// are decoded in both quoted and unquoted values: \n becomes CR and \l becomes LF. An unknown pair
// keeps both characters, and an unterminated quote runs to the end of the line.
TEST(TableCsvReader, RecordLines) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"plain", "\"A\";1;2.5;True", {"A", "1", "2.5", "True"}},
        {"empty line", "", {}},
        {"null integer first", ";\"A\"", {"", "A"}},
        {"trailing separator", "\"A\";", {"A", ""}},
        {"empty quoted", "\"\";\"\"", {"", ""}},
        {"leading blanks and controls skipped", "  \t\"A\";   7", {"A", "7"}},
        {"trailing spaces of unquoted value", "7   ;x  ", {"7", "x"}},
        {"quoted keeps its spaces", "\" A \";1", {" A ", "1"}},
        {"doubled quote", "\"say \"\"hi\"\"\";1", {"say \"hi\"", "1"}},
        {"inner quote not before separator", "\"12\" pipe\";1", {"12\" pipe", "1"}},
        {"semicolon inside quotes", "\"a;b\";c", {"a;b", "c"}},
        {"escape pairs in quotes",
         "\"a\\\\b\\n\\l\\t\\0\\\"\";1",
         {std::string("a\\b\r\n\t\0\"", 8), "1"}},
        {"escaped quote before separator", "\"x\\\";y\";z", {"x\";y", "z"}},
        {"unknown pair kept", "\"a\\qb\"", {"a\\qb"}},
        {"lone trailing backslash kept", "\"a\\", {"a\\"}},
        {"escape pairs unquoted", "a\\\\b;c", {"a\\b", "c"}},
        {"unterminated quote runs to line end", "\"abc;def", {"abc;def"}},
    };
    // SCOPED_TRACE names the case, so a failing row can be told apart in the loop.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Values(test.line), test.expected);
    }
}

// SplitFileLines accepts CRLF, LF and a lone CR as line ends. A leading UTF-8 byte-order mark is
// dropped, and a final line end adds no empty line. Empty input gives no lines at all.
TEST(TableCsvReader, LinesHeaderAndShape) {
    EXPECT_EQ(SplitFileLines("a\r\nb\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitFileLines("a\r\n\r\nb\r\n"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(SplitFileLines("\xEF\xBB\xBFX;Y\r\n"), (std::vector<std::string_view>{"X;Y"}));
    EXPECT_TRUE(SplitFileLines("").empty());
    // Line ends of every kind mixed, in the order the search meets them: a
    // CR-only run after a LF far ahead, LF CR as two ends, a last line
    // without its end, a CR as the last byte.
    EXPECT_EQ(SplitFileLines("h\rone\rtwo\r\nthree\n\rfour"),
              (std::vector<std::string_view>{"h", "one", "two", "three", "", "four"}));
    // Two CRs in a row are two ends, so an empty line sits between x and y, and the trailing CR
    // closes y.
    EXPECT_EQ(SplitFileLines("x\r\ry\r"), (std::vector<std::string_view>{"x", "", "y"}));
    // A lone line end still yields one empty line, unlike empty input.
    EXPECT_EQ(SplitFileLines("\n"), (std::vector<std::string_view>{""}));
    // Column names may be quoted or bare; quotes are removed.
    EXPECT_EQ(ParseHeaderLine("\"A\";B;\"C\""), (std::vector<std::string>{"A", "B", "C"}));

    // The first line gives the columns. Each later line becomes a row fitted to three columns: a
    // short line is padded with empty values, a long line is cut, and an empty line gives a row of
    // empties. The final CRLF adds no row.
    const TCsvTable table = ParseCsvTable("A;B;C\r\n\"x\"\r\n1;2;3;4\r\n\r\n");
    EXPECT_EQ(table.Columns, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[0], (std::vector<std::string>{"x", "", ""}));    // short line
    EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"1", "2", "3"}));  // long line
    EXPECT_EQ(table.Rows[2], (std::vector<std::string>{"", "", ""}));     // empty line
    // LongestLine is the length of the longest line: "1;2;3;4" has 7 characters.
    EXPECT_EQ(table.LongestLine, 7u);

    // With no input at all there is one column named "Line", no rows, and LongestLine falls back
    // to 250.
    const TCsvTable empty = ParseCsvTable("");
    EXPECT_EQ(empty.Columns, std::vector<std::string>{"Line"});
    EXPECT_TRUE(empty.Rows.empty());
    EXPECT_EQ(empty.LongestLine, 250u);
}

// The field type picks the form. Strings are quoted with an inner double quote backslash-escaped,
// and a null string becomes "". Null numbers give an empty value, while a null Boolean gives
// False.
TEST(TableCsvWriter, ValuesByType) {
    EXPECT_EQ(FormatCsvValue(TVariant("ABC"), TFieldType::String), "\"ABC\"");
    EXPECT_EQ(FormatCsvValue(TVariant(), TFieldType::String), "\"\"");
    EXPECT_EQ(FormatCsvValue(TVariant("x\"y"), TFieldType::FixedChar), "\"x\\\"y\"");
    EXPECT_EQ(FormatCsvValue(TVariant(-42), TFieldType::Integer), "-42");
    EXPECT_EQ(FormatCsvValue(TVariant(), TFieldType::Integer), "");
    EXPECT_EQ(FormatCsvValue(TVariant(7), TFieldType::AutoInc), "7");
    EXPECT_EQ(FormatCsvValue(TVariant(1.5), TFieldType::Float), "1.5");
    // Floats keep 15 significant digits, so one third prints as fifteen threes after "0.".
    EXPECT_EQ(FormatCsvValue(TVariant(1.0 / 3.0), TFieldType::Float), "0.333333333333333");
    EXPECT_EQ(FormatCsvValue(TVariant(), TFieldType::Float), "");
    EXPECT_EQ(FormatCsvValue(TVariant(true), TFieldType::Boolean), "True");
    EXPECT_EQ(FormatCsvValue(TVariant(false), TFieldType::Boolean), "False");
    EXPECT_EQ(FormatCsvValue(TVariant(), TFieldType::Boolean), "False");
    {
        TNumberFormatScope comma(',');
        EXPECT_EQ(FormatCsvValue(TVariant(1.5), TFieldType::Float), "1,5");
    }
}

// One line written value by value past the first growth of the writer's
// room: values of another kind than their field's, a date, and a long text
// with a pair in its middle, each returned as written.
TEST(TableCsvWriter, LineOfValuesAcrossTheGrowthOfItsRoom) {
    // 6001 characters with a quote in the middle, enough to go past the writer's first growth of
    // its room.
    const std::string longText = std::string(3000, 'a') + "\"" + std::string(3000, 'b');
    TCsvLineWriter writer;
    // Writes a semicolon before every value except the first. It copies the returned piece at
    // once, so each expectation checks the piece as it was returned.
    const auto append = [&](const TVariant& value, TFieldType type) {
        if (writer.Size() > 0) writer.Append(';');
        return std::string(writer.AppendValue(value, type, '.'));
    };
    // The field type, not the kind of value, decides the form: the integer 42 in a String field is
    // quoted, and the text "2.5" in a Float field is not.
    EXPECT_EQ(append(TVariant(42), TFieldType::String), "\"42\"");
    EXPECT_EQ(append(TVariant("2.5"), TFieldType::Float), "2.5");
    // 45000.5 days after 1899-12-30 is 2023-03-15, and the half day is 12:00:00.
    EXPECT_EQ(append(TVariant(45000.5), TFieldType::DateTime), "2023-03-15 12:00:00");
    EXPECT_EQ(append(TVariant(), TFieldType::Boolean), "False");
    EXPECT_EQ(append(TVariant(-0.25), TFieldType::Float), "-0.25");
    // The quote in the middle is written as a backslash pair, and the whole piece is wrapped in
    // quotes.
    const std::string longPiece =
        "\"" + std::string(3000, 'a') + "\\\"" + std::string(3000, 'b') + "\"";
    EXPECT_EQ(append(TVariant(longText), TFieldType::String), longPiece);
    EXPECT_EQ(append(TVariant("pcs"), TFieldType::String), "\"pcs\"");
    writer.Append("\r\n");
    EXPECT_EQ(writer.Text(),
              "\"42\";2.5;2023-03-15 12:00:00;False;-0.25;" + longPiece + ";\"pcs\"\r\n");
    // Clear empties the text, so the next value gets no separator and the text holds only "7".
    writer.Clear();
    EXPECT_EQ(append(TVariant(7), TFieldType::AutoInc), "7");
    EXPECT_EQ(writer.Text(), "7");
}

// Each awkward text is written as a String value followed by ";1". The written line must contain
// no CR or LF, and the reader must return the text and "1" unchanged. EscapeText and UnescapeText
// must undo each other.
TEST(TableCsvWriter, EscapesRoundTripThroughTheReader) {
    const std::vector<std::string> texts = {
        "plain", "semi;colon", "dq\"x\"",  "single'quote", "back`quote",
        "a\\b",  "a\\\\\\b",   "cr\rlf\n", "tab\t",        std::string("nul\0x", 5),
        "\\",    "\"",         "end\\"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string line = FormatCsvValue(TVariant(text), TFieldType::String) + ";1";
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(Values(line), (std::vector<std::string>{text, "1"}));
        EXPECT_EQ(UnescapeText(EscapeText(text)), text);
    }
    // Texts without awkward characters are written exactly as they are.
    EXPECT_EQ(EscapeText("Bike frame 26\" no"), "Bike frame 26\\\" no");
    // Semicolons and single quotes are not escaped; only the double quote is, as shown just above.
    EXPECT_EQ(EscapeText("semi;colon 'q'"), "semi;colon 'q'");
}

// Dates are days counted from 1899-12-30, so that day is 0 and 2000-01-01 is 36526. A date with no
// time part is accepted, and month 13 or text that is no date returns false.
TEST(TableCsvWriter, DateTimeRoundTrip) {
    double days = 0;
    ASSERT_TRUE(ParseDateTime("1899-12-30 00:00:00", days));
    EXPECT_EQ(days, 0.0);
    ASSERT_TRUE(ParseDateTime("2024-02-29 13:45:10", days));
    EXPECT_EQ(FormatDateTime(days), "2024-02-29 13:45:10");
    ASSERT_TRUE(ParseDateTime("2000-01-01", days));
    EXPECT_EQ(days, 36526.0);
    EXPECT_FALSE(ParseDateTime("2000-13-01", days));
    EXPECT_FALSE(ParseDateTime("yesterday", days));
}
