/*
 * Checks text comparison with and without case, the trimming, splitting and look-up helpers, UTF-8
 * checks, conversion from Windows-1252, and elapsed-time and clock text. It also checks the escape
 * pairs: six characters that WithEscapePairs and WriteWithEscapePairs turn into a backslash pair
 * and WithoutEscapePairs turns back.
 */
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/EscapePairs.h"
#include "platform/TextCompare.h"
#include "platform/TimeFormat.h"

namespace {

// CompareLocaleStr tells case apart and CompareLocaleText does not; a text sorts before any longer
// text that begins with it.
TEST(TextCompareTest, CaseSensitiveAndInsensitive) {
    EXPECT_LT(CompareLocaleStr("AB", "AC"), 0);
    EXPECT_LT(CompareLocaleStr("A", "AB"), 0);
    EXPECT_EQ(CompareLocaleStr("ab", "ab"), 0);
    EXPECT_NE(CompareLocaleStr("ab", "AB"), 0);
    EXPECT_EQ(CompareLocaleText("ab", "AB"), 0);
    EXPECT_LT(CompareLocaleText("ab", "AC"), 0);
    EXPECT_GT(CompareLocaleText("b", "A"), 0);
}

// Control bytes such as \x01 and \0 count as blanks at the ends, a \0 inside the text is kept, and
// bytes above 127 are not blanks.
TEST(TextHelpersTest, TrimViewRemovesBlanksAtBothEndsOnly) {
    const struct {
        std::string_view Text;
        std::string_view Trimmed;
    } cases[] = {
        {"", ""},
        {" ", ""},
        {"\t\r\n ", ""},
        {"a", "a"},
        {" a", "a"},
        {"a ", "a"},
        {"\ta b\n", "a b"},
        {std::string_view("\x01z\0", 3), "z"},
        {std::string_view("x\0y", 3), std::string_view("x\0y", 3)},
        {"\xC3\xA9 ", "\xC3\xA9"},  // bytes above 127 are no blanks
    };
    for (const auto& item : cases) EXPECT_EQ(TrimView(item.Text), item.Trimmed) << item.Text;
}

// SplitText keeps empty fields and returns one empty field for the empty text; IndexOfText ignores
// case and gives the first match, or -1 when there is none.
TEST(TextHelpersTest, SplitTrimAndIndexOfText) {
    EXPECT_EQ(SplitText("a;b;;c", ';'), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitText("", ';'), (std::vector<std::string>{""}));
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(IndexOfText("product", {"Boms", "PRODUCT", "Product"}), 1);
    EXPECT_EQ(IndexOfText("x", {"a"}), -1);
    EXPECT_EQ(UpperCaseAscii("aBc1"), "ABC1");
    EXPECT_EQ(LowerCaseUtf8("ABC"), "abc");
}

// Valid UTF-8 is returned unchanged; other text is read as Windows-1252, where 0xDF is ß and 0x80
// is the euro sign.
TEST(EncodingTest, KeepsUtf8AndConvertsEightBitText) {
    const std::string utf8 =
        "Stra\xC3\x9F"
        "e";
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(ConvertToUtf8(utf8), utf8);
    // "Straße" and the euro sign in Windows-1252.
    EXPECT_FALSE(
        IsValidUtf8("Stra\xDF"
                    "e"));
    EXPECT_EQ(ConvertToUtf8("Stra\xDF"
                            "e \x80"),
              "Stra\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));      // cut short
    // 0x81 has no character in Windows-1252 and becomes the replacement character U+FFFD.
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(StripUtf8Bom("\xEF\xBB\xBFx"), "x");
    // Cutting to 2 bytes would split the two-byte ß, so it is dropped whole.
    EXPECT_EQ(CutUtf8("a\xC3\x9F", 2), "a");
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
}

// 5.7 seconds shows as 00:00:05 with the fraction cut off; 3725 seconds is 1 hour, 2 minutes and 5
// seconds.
TEST(TimeFormatTest, ElapsedTimeReadsAsClockTime) {
    const TClockReading start = ClockNow();
    EXPECT_EQ(FormatElapsed(start, start + std::chrono::milliseconds(5700)), "00:00:05");
    EXPECT_EQ(FormatElapsed(start, start + std::chrono::seconds(3725)), "01:02:05");
    const std::string now = NowLongTime();
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2], ':');
    EXPECT_EQ(now[5], ':');
}

}  // namespace

// Each of the six characters becomes its pair wherever it stands (texts are
// scanned in words of 8 bytes, so positions inside, across and after a word
// are tried); every other byte, also those next to them in value and those
// above 127, is kept as it is.
TEST(EscapePairsTest, OnlyTheSixCharactersArePaired) {
    // Case texts put a paired character at byte 7 and at byte 8, the last byte of the first 8-byte
    // word and the first of the second.
    struct TCase {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"", ""},
        {"plain text longer than a word", "plain text longer than a word"},
        {std::string("a\0b", 3), "a\\0b"},
        {"0123456\"89", "0123456\\\"89"},
        {"01234567\\", "01234567\\\\"},
        {"tab\there\r\nend", "tab\\there\\n\\lend"},
        {"one two\tthree \"four\" five\\", "one two\\tthree \\\"four\\\" five\\\\"},
        {"#!$[]\x7f\xc3\xa9 ok", "#!$[]\x7f\xc3\xa9 ok"},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Text);
        EXPECT_EQ(WithEscapePairs(testCase.Text), testCase.Expected);
        EXPECT_EQ(WithoutEscapePairs(WithEscapePairs(testCase.Text)), testCase.Text);
    }
    // Each of the 256 byte values, with its expected pair: a carriage return pairs as \n and a
    // line feed as \l.
    for (int code = 0; code < 256; ++code) {
        const char character = static_cast<char>(code);
        std::string pair(1, character);
        if (character == '\\') pair = "\\\\";
        if (character == '\r') pair = "\\n";
        if (character == '\n') pair = "\\l";
        if (character == '\t') pair = "\\t";
        if (character == '\0') pair = "\\0";
        if (character == '"') pair = "\\\"";
        // Every length up to 17: texts shorter than a word, of whole words,
        // and with a last word overlapping the one before.
        for (size_t length = 1; length <= 17; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'x');
                text[at] = character;
                const std::string expected = text.substr(0, at) + pair + text.substr(at + 1);
                ASSERT_EQ(WithEscapePairs(text), expected)
                    << "code " << code << " at " << at << " of " << length;
                // Each byte becomes at most two, so 2 * length is always room enough;
                // WriteWithEscapePairs returns the end of what it wrote, which sets the length.
                std::string written(2 * length, '?');
                written.resize(static_cast<size_t>(WriteWithEscapePairs(written.data(), text) -
                                                   written.data()));
                ASSERT_EQ(written, expected) << "code " << code << " at " << at << " of " << length;
            }
        }
    }
}
