#pragma once
// The escape pairs that table files use for characters a value cannot hold
// as they are: backslash "\\", CR "\n", LF "\l", TAB "\t", code 0 "\0" and
// double quote "\"". The dataset CSV files and the SQL engine's table files
// share them, so a text survives every way between the two.

#include <string>
#include <string_view>

// Appends text with every one of the six characters written as its pair.
void AppendWithEscapePairs(std::string& out, std::string_view text);
// The same written at out, which has room for twice the text; returns the
// end of what it wrote.
char* WriteWithEscapePairs(char* out, std::string_view text);
std::string WithEscapePairs(std::string_view text);

// Appends the character the pair "\" + code stands for; for any other code
// the backslash and the code are kept as they are.
void AppendEscapePairDecoded(std::string& out, char code);

// Decodes every pair of text; a lone trailing backslash is kept.
std::string WithoutEscapePairs(std::string_view text);
