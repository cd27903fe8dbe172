/*
 * Reads a DBF table file with only the standard library into a TIndependentTable, giving its
 * header values, field descriptors and each record's values as text. ReadIndependently loads the
 * whole file, decodes the fixed header, then walks 48-byte field descriptors from offset 68 up to
 * a 0x0D terminator. After that it cuts each record into its fields and has ValueText render every
 * value, giving "<null>" for a blank or all-zero one. Byte, Little, Big and AllZero check every
 * index they read and throw std::runtime_error past the end. The header length and file size are
 * also checked against the descriptors and the record count.
 */
#include "IndependentDbfReader.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Reads in binary mode so that no line-end translation shifts the offsets used later, and throws
// when the file cannot be opened.
std::string Slurp(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Casts through unsigned char so bytes above 127 come out as 128..255 instead of negative numbers.
unsigned Byte(const std::string& bytes, size_t at) {
    if (at >= bytes.size()) throw std::runtime_error("read past the end");
    return static_cast<unsigned char>(bytes[at]);
}

// Little-endian: the loop starts at the last byte so the first byte ends up lowest. For example,
// bytes 0x10 0x27 give 0x2710, which is 10000.
uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) value = value << 8 | Byte(bytes, at + index);
    return value;
}

// Big-endian: the first byte ends up highest, up to 8 bytes in a 64-bit result.
uint64_t Big(const std::string& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int index = 0; index < count; ++index) value = value << 8 | Byte(bytes, at + index);
    return value;
}

bool AllZero(const std::string& bytes, size_t at, int count) {
    for (int index = 0; index < count; ++index) {
        if (Byte(bytes, at + index) != 0) return false;
    }
    return true;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Trim(std::string text) {
    text = TrimRight(text);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// Milliseconds since the start of 0001-01-01 counted as day 1.
std::string TimeStampText(double milliseconds) {
    using namespace std::chrono;
    // Any fraction of a millisecond is cut off. Example: 86400000 + 3723004 gives day 1 and
    // 3723004 ms into it, which is printed as "0001-01-01 01:02:03.004".
    const auto total = static_cast<int64_t>(milliseconds);
    const int64_t dayNumber = total / 86400000;  // 1 for 0001-01-01
    const int64_t ofDay = total % 86400000;
    const sys_days first = sys_days(year_month_day(year(1), month(1), day(1)));
    const year_month_day date(first + days(dayNumber - 1));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(ofDay / 3600000),
                  static_cast<long long>(ofDay / 60000 % 60),
                  static_cast<long long>(ofDay / 1000 % 60), static_cast<long long>(ofDay % 1000));
    return text;
}

std::string ValueText(const std::string& bytes, size_t at, const TIndependentField& field) {
    // raw holds the field's Size bytes starting at at. C text drops only trailing spaces, while N
    // and F values are trimmed on both sides.
    const std::string raw = bytes.substr(at, static_cast<size_t>(field.Size));
    char text[64];
    switch (field.Type) {
        case 'C': {
            const std::string value = TrimRight(raw);
            return value.empty() ? "<null>" : value;
        }
        case 'N':
        case 'F': {
            const std::string value = Trim(raw);
            return value.empty() ? "<null>" : value;
        }
        // A leading space is null; 'T' or 't' gives T, and any other byte gives F.
        case 'L':
            if (raw[0] == ' ') return "<null>";
            return raw[0] == 'T' || raw[0] == 't' ? "T" : "F";
        case 'D':
            if (Trim(raw).empty()) return "<null>";
            // The stored YYYYMMDD digits are copied with dashes put in, so 20240131 becomes
            // 2024-01-31 without any check of the date.
            return raw.substr(0, 4) + "-" + raw.substr(4, 2) + "-" + raw.substr(6, 2);
        case 'I':
        case '+': {
            if (AllZero(bytes, at, 4)) return "<null>";
            // The top bit is stored flipped, so XOR restores it before the value is read as
            // signed. For example, 80 00 00 05 gives 5 and 7F FF FF FF gives -1. Four zero bytes
            // were taken as null on the line before.
            const uint32_t stored = static_cast<uint32_t>(Big(bytes, at, 4)) ^ 0x80000000u;
            return std::to_string(static_cast<int32_t>(stored));
        }
        case 'O': {
            if (AllZero(bytes, at, 8)) return "<null>";
            uint64_t bits = Big(bytes, at, 8);
            // Positive values carry the sign bit; negative ones are inverted.
            if (bits & 0x8000000000000000ull) {
                // Example: 1.0 has bits 0x3FF0000000000000 and is stored as 0xBFF0000000000000, so
                // clearing the top bit restores it. -1.0 (0xBFF0000000000000) is stored inverted
                // as 0x400FFFFFFFFFFFFF, and the else branch inverts it back.
                bits &= 0x7FFFFFFFFFFFFFFFull;
            } else {
                bits = ~bits;
            }
            double value = 0;
            std::memcpy(&value, &bits, 8);
            // %.17g prints enough digits for the text to read back as the same double.
            std::snprintf(text, sizeof text, "%.17g", value);
            return text;
        }
        case '@': {
            if (AllZero(bytes, at, 8)) return "<null>";
            // A timestamp is a plain big-endian double counting milliseconds, with no sign
            // handling, and TimeStampText formats it.
            const uint64_t bits = Big(bytes, at, 8);
            double value = 0;
            std::memcpy(&value, &bits, 8);
            return TimeStampText(value);
        }
        default:
            throw std::runtime_error(std::string("unknown field type ") + field.Type);
    }
}

}  // namespace

TIndependentTable ReadIndependently(const std::string& path) {
    const std::string bytes = Slurp(path);
    TIndependentTable table;
    table.Version = static_cast<int>(Byte(bytes, 0));
    // The year byte counts from 1900, so 124 gives 1924.
    table.Year = 1900 + static_cast<int>(Byte(bytes, 1));
    table.Month = static_cast<int>(Byte(bytes, 2));
    table.Day = static_cast<int>(Byte(bytes, 3));
    // The record count (4 bytes), header length and record length (2 bytes each) are
    // little-endian, at offsets 4, 8 and 10.
    table.RecordCount = Little(bytes, 4, 4);
    table.HeaderLength = static_cast<int>(Little(bytes, 8, 2));
    table.RecordLength = static_cast<int>(Little(bytes, 10, 2));
    table.ProductionIndexFlag = static_cast<int>(Byte(bytes, 28));
    table.LanguageDriverId = static_cast<int>(Byte(bytes, 29));
    // Names are read up to 32 bytes and stop at the first NUL.
    table.LanguageDriverName = std::string(bytes.c_str() + 32, strnlen(bytes.c_str() + 32, 32));
    size_t at = 68;
    while (Byte(bytes, at) != 0x0D) {
        TIndependentField field;
        // Each descriptor is 48 bytes: name in bytes 0..31, type at 32, size at 33, decimals at
        // 34, index tag at 37, and next auto-increment value at 42..45.
        field.Name = std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 32));
        field.Type = static_cast<char>(Byte(bytes, at + 32));
        field.Size = static_cast<int>(Byte(bytes, at + 33));
        field.Decimals = static_cast<int>(Byte(bytes, at + 34));
        field.ProductionIndexTag = static_cast<int>(Byte(bytes, at + 37));
        field.NextAutoInc = Little(bytes, at + 42, 4);
        table.Fields.push_back(field);
        at += 48;
    }
    // The header must end right after the terminator, so HeaderLength equals 68 + 48 × fields + 1;
    // two fields give 165.
    if (static_cast<int>(at) + 1 != table.HeaderLength) {
        throw std::runtime_error("the terminator is not the header's last byte");
    }
    for (uint32_t record = 0; record < table.RecordCount; ++record) {
        // Records follow the header back to back, each RecordLength bytes. Their first byte is the
        // deletion flag, and the field values follow in descriptor order.
        size_t offset = static_cast<size_t>(table.HeaderLength) +
                        static_cast<size_t>(record) * static_cast<size_t>(table.RecordLength);
        TIndependentRecord row;
        row.Deleted = Byte(bytes, offset) == 0x2A;
        ++offset;
        for (const TIndependentField& field : table.Fields) {
            row.Values.push_back(ValueText(bytes, offset, field));
            offset += static_cast<size_t>(field.Size);
        }
        table.Records.push_back(row);
    }
    const size_t end = static_cast<size_t>(table.HeaderLength) +
                       size_t{table.RecordCount} * static_cast<size_t>(table.RecordLength);
    // The data may end right after the last record or be followed by exactly one 0x1A byte, and
    // any other size throws. Example: header 165 and 3 records of 10 bytes put the end at 195, so
    // the file must be 195 bytes, or 196 with 0x1A last.
    table.EndOfFileMarker = bytes.size() == end + 1 && Byte(bytes, end) == 0x1A;
    if (bytes.size() != end + (table.EndOfFileMarker ? 1 : 0)) {
        throw std::runtime_error("the file size does not match the record count");
    }
    return table;
}
