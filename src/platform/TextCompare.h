#pragma once
// Locale-aware comparison of UTF-8 texts, and the small text helpers that
// every layer shares.

#include <string>
#include <string_view>
#include <vector>

// Takes the collation of the system locale (LC_COLLATE of the environment).
// Until called, or under the C and POSIX locales, texts compare by code point.
void InitCollationFromSystem();

// <0, 0, >0. Case-sensitive, in the collation order of the locale.
int CompareLocaleStr(std::string_view left, std::string_view right);
// True while CompareLocaleStr compares bytes (no collation locale taken).
bool LocaleComparesBytes();
// <0, 0, >0. Ignores letter case (Unicode simple case folding), then compares
// in the collation order of the locale.
int CompareLocaleText(std::string_view left, std::string_view right);

// Letter case of UTF-8 text (simple per-character mapping, any script).
std::string UpperCaseUtf8(std::string_view text);
std::string LowerCaseUtf8(std::string_view text);

// ASCII-only helpers.
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view left, std::string_view right);

// Blanks (characters up to and including space) removed at both ends.
// Inline: every number read from a text goes through it.
inline std::string_view TrimView(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return std::string_view(text.data() + start, end - start);
}
std::string Trim(std::string_view text);

// Splits at every separator; an empty text gives one empty entry.
std::vector<std::string> SplitText(std::string_view text, char separator);

// 0-based position of the first entry equal to text regardless of ASCII
// letter case, or -1.
int IndexOfText(std::string_view text, const std::vector<std::string>& list);
