/*
 * Turns byte strings of unknown encoding into UTF-8 and trims UTF-8 text. ConvertToUtf8 returns
 * valid UTF-8 unchanged. Otherwise it tries iconv from the system locale's 8-bit code set, which
 * is read once per process, and falls back to Windows-1252. IsValidUtf8 checks both the input and
 * iconv's result. StripUtf8Bom and CutUtf8 return views into the caller's text, valid only while
 * that text is.
 */
#include "platform/Encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes; the callers here pass only values below 0x10000.
void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The 8-bit code set of the system locale, or empty when it is UTF-8 (or
// cannot be told), in which case Windows-1252 is used.
std::string SystemEightBitCodeset() {
    // A separate locale built from the environment gives the code set without changing the process
    // locale.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return {};
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    // UTF-8 and plain ASCII offer no 8-bit table to use, so they fall to Windows-1252.
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return {};
    return codeset;
}

// Converts with iconv; false when the conversion is not available or fails.
bool ConvertWithIconv(std::string_view bytes, const std::string& codeset, std::string& out) {
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string input(bytes);
    // Sized so that a single iconv call holds the whole output at four bytes per input byte.
    out.assign(input.size() * 4 + 16, '\0');
    char* inPointer = input.data();
    size_t inLeft = input.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // Any error, including an invalid or incomplete input sequence, fails the conversion.
    if (result == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - outLeft);
    return true;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t position = 0;
    const size_t size = bytes.size();
    while (position < size) {
        // Plain ASCII (nearly all text) is skipped eight bytes at a time.
        if (position + 8 <= size) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + position, sizeof word);
            // No byte of the word has its top bit set, so all eight are ASCII.
            if ((word & 0x8080808080808080ULL) == 0) {
                position += 8;
                continue;
            }
        }
        const unsigned char lead = static_cast<unsigned char>(bytes[position]);
        if (lead < 0x80) {
            ++position;
            continue;
        }
        size_t length = 0;
        char32_t minimum = 0;
        char32_t code = 0;
        // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would
        // exceed 0x10FFFF, so both are refused.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is invalid.
        if (position + length > size) return false;
        for (size_t offset = 1; offset < length; ++offset) {
            const unsigned char byte = static_cast<unsigned char>(bytes[position + offset]);
            if ((byte & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF and
        // UTF-16 surrogates.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        position += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else if (byte < 0xA0) {
            const char16_t mapped = kWindows1252High[byte - 0x80];
            // The five unassigned bytes become U+FFFD.
            AppendUtf8(mapped == 0 ? 0xFFFD : mapped, out);
        } else {
            // Bytes 0xA0..0xFF equal their code points, e.g. 0xE9 becomes C3 A9.
            AppendUtf8(byte, out);
        }
    }
    return out;
}

std::string ConvertToUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // Static, so the locale is read on the first call only and later locale changes are not seen.
    static const std::string codeset = SystemEightBitCodeset();
    if (!codeset.empty()) {
        std::string converted;
        // A converted text that is still not valid UTF-8 falls back to Windows-1252.
        if (ConvertWithIconv(bytes, codeset, converted) && IsValidUtf8(converted)) {
            return converted;
        }
    }
    return Windows1252ToUtf8(bytes);
}

std::string_view StripUtf8Bom(std::string_view text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        return text.substr(3);
    }
    return text;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
