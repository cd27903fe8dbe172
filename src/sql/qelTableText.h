#pragma once
// Text helpers of the engine's table file format and of statement texts.
//
// Table file format (one line per row, ";" between values):
//   line 1       field names joined by ";" (taken as they stand)
//   other lines  one record: values in their file form joined by ";"
// File form of a value (EscapeValue): every backslash doubled; CR, LF, TAB
// and code 0 written as \n, \l, \t, \0; a text holding a double quote has
// each one written as \" and is enclosed in double quotes; otherwise a text
// holding ";", a single quote or a backquote, or beginning or ending with a
// blank, is enclosed in double quotes.
// Reading (UnescapeValue) removes enclosing quotes and decodes the pairs, so
// every text reads back exactly as it was written.

#include <string>
#include <string_view>
#include <vector>

// Splits a line at separator outside quotes. Each of ", ' and ` opens a quote
// that only the same character closes; a backslash skips the next character.
// Pieces are not trimmed; a line ending in a separator gives a last empty
// piece; an empty line gives no pieces.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, char separator);

// Splits statement text (SQL) at separator outside quotes. Unlike the file
// splitter a backslash is an ordinary character, as in the tokenizer, and a
// doubled single quote inside a literal stays inside it.
std::vector<std::string> SplitStatementText(std::string_view text, char separator);

// Position of the first occurrence of ch outside quotes in statement text,
// or npos.
size_t FindOutsideQuotes(std::string_view text, char ch, size_t from = 0);

// Whether the file form of value differs from value.
bool NeedsEscaping(std::string_view value);
// The file form of a cell text, and its reading.
std::string EscapeValue(std::string_view value);
// Appends the file form of value to out.
void AppendEscapedValue(std::string& out, std::string_view value);
std::string UnescapeValue(std::string_view piece);

// A text literal for statement text: enclosed in single quotes, every single
// quote inside doubled.
std::string QuoteLiteral(std::string_view text);

// Blanks and control characters (codes up to 32) removed at both ends.
std::string_view TrimControls(std::string_view text);
