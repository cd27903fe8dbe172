/*
 * Compares texts by byte order or, once InitCollationFromSystem has taken a collation locale other
 * than C or POSIX, by strcoll_l in that locale, with byte order breaking ties. Every comparison
 * reads the one shared locale handle that CollationLocale holds, so InitCollationFromSystem should
 * run before texts are sorted. Case-insensitive comparison lowercases each side one character at a
 * time: ASCII by hand, other letters through towlower. When bytes are compared and both texts are
 * ASCII, it takes a fast path that folds only A to Z. The rest are ASCII helpers for case,
 * equality, splitting and lookup.
 */
#include "platform/TextCompare.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

// The collation locale; null while texts compare by code point.
locale_t& CollationLocale() {
    // A function-local static, so it exists on first use; InitCollationFromSystem frees any
    // earlier handle before storing a new one.
    static locale_t locale = static_cast<locale_t>(0);
    return locale;
}

// Folds a memcmp or strcoll result to -1, 0 or 1, so 37 gives 1 and -5 gives -1.
int Sign(int value) { return (value > 0) - (value < 0); }

int CompareBytes(std::string_view left, std::string_view right) {
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    // memcmp is skipped when either side is empty, because an empty view may have no data pointer;
    // the shorter text then sorts first, so "ab" comes before "abc".
    const int result = common == 0 ? 0 : std::memcmp(left.data(), right.data(), common);
    if (result != 0) return Sign(result);
    return (left.size() > right.size()) - (left.size() < right.size());
}

bool IsAscii(std::string_view text) {
    for (unsigned char character : text) {
        if (character >= 0x80) return false;
    }
    return true;
}

// Decodes one UTF-8 character at position; invalid bytes read as themselves
// (U+0080..U+00FF never clash with valid text in practice) and advance one.
char32_t DecodeUtf8(std::string_view text, size_t& position) {
    const unsigned char lead = static_cast<unsigned char>(text[position]);
    // Gives the low six bits of the continuation byte at offset, or -1 past the end or for a byte
    // that is not of the form 10xxxxxx.
    auto continuation = [&](size_t offset) -> int {
        if (position + offset >= text.size()) return -1;
        const unsigned char byte = static_cast<unsigned char>(text[position + offset]);
        return (byte & 0xC0) == 0x80 ? (byte & 0x3F) : -1;
    };
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    // length stays 0 for a stray continuation byte or a lead of 0xF8 to 0xFF, so the check below
    // returns such a byte as itself.
    int length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    }
    for (int offset = 1; offset < length; ++offset) {
        const int bits = continuation(static_cast<size_t>(offset));
        if (bits < 0) {
            length = 0;
            break;
        }
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | static_cast<char32_t>(bits);
    }
    if (length == 0) {
        ++position;
        return lead;
    }
    position += static_cast<size_t>(length);
    return code;
}

// Writes the UTF-8 form of code by its range, so 0x20AC gives E2 82 AC and anything from 0x10000
// up takes four bytes.
void EncodeUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

template <typename Mapping>
std::string MapUtf8(std::string_view text, Mapping mapping) {
    std::string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        const size_t start = position;
        const char32_t code = DecodeUtf8(text, position);
        // ASCII is pushed as one byte, which holds because LowerCode and UpperCode map ASCII only
        // to ASCII.
        if (code < 0x80) {
            out.push_back(static_cast<char>(mapping(code)));
        } else if (position - start == 1) {
            out.push_back(text[start]);  // an invalid byte stays as it was
        } else {
            EncodeUtf8(mapping(code), out);
        }
    }
    return out;
}

char32_t LowerCode(char32_t code) {
    // ASCII is mapped by hand so its result never depends on the C library; other codes go to
    // towlower, which follows the process LC_CTYPE.
    if (code < 0x80) return (code >= 'A' && code <= 'Z') ? code + 32 : code;
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(code)));
}

char32_t UpperCode(char32_t code) {
    if (code < 0x80) return (code >= 'a' && code <= 'z') ? code - 32 : code;
    return static_cast<char32_t>(std::towupper(static_cast<wint_t>(code)));
}

// The collation locale the environment names (LC_ALL, LC_COLLATE, LANG).
const char* CollationLocaleName() {
    // The first non-empty variable wins, in the POSIX order of precedence: LC_ALL, then
    // LC_COLLATE, then LANG.
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

int CollateInLocale(std::string_view left, std::string_view right) {
    // strcoll_l needs null-terminated strings, which views are not, so both sides are copied.
    const std::string leftText(left);
    const std::string rightText(right);
    const int result = strcoll_l(leftText.c_str(), rightText.c_str(), CollationLocale());
    if (result != 0) return Sign(result);
    // Texts the locale ranks equal still need a fixed order.
    return CompareBytes(left, right);
}

}  // namespace

// If the locale cannot be made, or the environment names C, POSIX, a C.* locale or nothing, the
// current setting stays. Otherwise the new handle replaces and frees any earlier one, so repeated
// calls do not leak.
void InitCollationFromSystem() {
    // Case mapping of non-ASCII letters follows LC_CTYPE.
    std::setlocale(LC_CTYPE, "");
    locale_t locale = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return;
    const char* name = CollationLocaleName();
    // Names like C.UTF-8 also compare by bytes, and UTF-8 byte order equals code point order.
    const bool byCodePoint = name == nullptr || name[0] == '\0' || std::strcmp(name, "C") == 0 ||
                             std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
    if (byCodePoint) {
        freelocale(locale);
        return;
    }
    if (CollationLocale() != static_cast<locale_t>(0)) freelocale(CollationLocale());
    CollationLocale() = locale;
}

bool LocaleComparesBytes() { return CollationLocale() == static_cast<locale_t>(0); }

int CompareLocaleStr(std::string_view left, std::string_view right) {
    if (LocaleComparesBytes()) return CompareBytes(left, right);
    return CollateInLocale(left, right);
}

int CompareLocaleText(std::string_view left, std::string_view right) {
    // Folding only A to Z matches the full path exactly when both texts are ASCII and no locale is
    // taken. For example, "abc" against "ABD" meets c and d at index 2 and gives -1.
    if (LocaleComparesBytes() && IsAscii(left) && IsAscii(right)) {
        const size_t common = left.size() < right.size() ? left.size() : right.size();
        for (size_t index = 0; index < common; ++index) {
            unsigned char a = static_cast<unsigned char>(left[index]);
            unsigned char b = static_cast<unsigned char>(right[index]);
            if (a >= 'A' && a <= 'Z') a += 32;
            if (b >= 'A' && b <= 'Z') b += 32;
            if (a != b) return a < b ? -1 : 1;
        }
        return (left.size() > right.size()) - (left.size() < right.size());
    }
    // Both sides are lowered, then compared case-sensitively. Texts that differ only in case, such
    // as "Ab" and "aB", therefore give 0, even after the byte tie-break.
    return CompareLocaleStr(LowerCaseUtf8(left), LowerCaseUtf8(right));
}

std::string UpperCaseUtf8(std::string_view text) { return MapUtf8(text, UpperCode); }
std::string LowerCaseUtf8(std::string_view text) { return MapUtf8(text, LowerCode); }

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& character : out) {
        if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
    }
    return out;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& character : out) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character + 32);
    }
    return out;
}

// Only A to Z fold, so any non-ASCII bytes must match exactly.
bool SameTextAscii(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        char a = left[index];
        char b = right[index];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        // Each separator ends one part: "a,,b" split at ',' gives "a", "", "b", and a trailing
        // separator adds a last empty part.
        const size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        start = found + 1;
    }
}

// A linear search; when entries are duplicates, the first match wins.
int IndexOfText(std::string_view text, const std::vector<std::string>& list) {
    for (size_t index = 0; index < list.size(); ++index) {
        if (SameTextAscii(text, list[index])) return static_cast<int>(index);
    }
    return -1;
}
