/*
 * Reads and writes the on-disk layout of dBase level 7 tables without memo fields.
 * ParseLayoutOfFile checks a file's header and field descriptors and gives each field its offset
 * in a record; LayoutFromDefs builds the same layout from field definitions for a new table;
 * BuildHeader turns a layout back into header bytes. DecodeValue and EncodeValue then convert one
 * field's bytes to and from TDbfValue, choosing a helper by field type. Header numbers are
 * little-endian, while Integer and Double fields are big-endian with bits changed so the bytes
 * sort like the values; every rejection raises EMervaneError.
 */
#include "dbf/internal/DbfFormat.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/Calendar.h"
#include "platform/Error.h"

namespace dbf_internal {

namespace {

// 0001-01-01 is day 1 of the table's time stamps.
const int64_t kDbfDayOne = DayNumberFromCivil(1, 1, 1);
// Time stamps count milliseconds on a scale where day one starts at one full day of milliseconds,
// so anything below this constant lies before 0001-01-01.
constexpr double kMillisecondsPerDay = 86400000.0;

// Each byte goes through unsigned char so a byte above 0x7F is not sign-extended into the higher
// bits; the caller keeps at + 3 inside image.
uint32_t GetLittle32(std::string_view image, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(image[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(image[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(image[at + 3])) << 24;
}

// Same as GetLittle32 for two bytes; for example bytes 0x61 0x00 give 97.
uint16_t GetLittle16(std::string_view image, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(image[at]) |
                                 static_cast<unsigned char>(image[at + 1]) << 8);
}

// Writes the low bytes of value, lowest first, into a string that is already long enough; for
// example 0x1234 with bytes 2 gives 0x34 then 0x12, and any higher bits are dropped.
void PutLittle(std::string& image, size_t at, uint32_t value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        image[at + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
    }
}

// Logical is 1 byte, Integer and AutoInc 4, Date, Double and TimeStamp 8; Character, Numeric and
// Float return false because their size comes from the descriptor.
bool IsFixedSize(TDbfFieldType type, int& size) {
    switch (type) {
        case TDbfFieldType::Logical:
            size = 1;
            return true;
        case TDbfFieldType::Integer:
        case TDbfFieldType::AutoInc:
            size = 4;
            return true;
        case TDbfFieldType::Date:
        case TDbfFieldType::Double:
        case TDbfFieldType::TimeStamp:
            size = 8;
            return true;
        default:
            return false;
    }
}

// strchr also finds the terminating null of its own string, so without the letter != 0 test a zero
// type byte would count as known.
bool KnownType(char letter) { return std::strchr("CNFLDI+O@", letter) != nullptr && letter != 0; }

// Why the size and decimals do not suit the type, or empty.
std::string SizeProblem(TDbfFieldType type, int size, int decimals) {
    int fixed = 0;
    if (IsFixedSize(type, fixed)) {
        if (size != fixed) {
            return "a '" + std::string(1, static_cast<char>(type)) + "' field has size " +
                   std::to_string(fixed) + ", not " + std::to_string(size);
        }
        return "";
    }
    if (type == TDbfFieldType::Character) {
        if (size < 1 || size > kDbfMaxCharacterSize) {
            return "size " + std::to_string(size) + " is not 1 to " +
                   std::to_string(kDbfMaxCharacterSize);
        }
        if (decimals != 0) return "a Character field has no decimals";
        return "";
    }
    if (size < 1 || size > 20) return "size " + std::to_string(size) + " is not 1 to 20";
    if (decimals < 0 || (decimals > 0 && decimals > size - 2)) {
        return std::to_string(decimals) + " decimals do not fit size " + std::to_string(size);
    }
    return "";
}

// Two uppercase hex digits after "0x"; for example byte 10 gives "0x0A".
std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

[[noreturn]] void Reject(const std::string& fileName, const std::string& reason) {
    throw EMervaneError(fileName + " is not a readable dBase level 7 table: " + reason);
}

// A descriptor holds a null-ended name in its first 32 bytes, the type letter at 32, size at 33,
// decimals at 34 and the next AutoInc value little-endian at 42. number counts from 1 and names
// the field in messages raised before its name is read.
TDbfFieldLayout ParseDescriptor(std::string_view image, size_t at, int number,
                                const std::string& fileName) {
    const std::string_view raw = image.substr(at, kDescriptorSize);
    const size_t nameEnd = raw.substr(0, 32).find('\0');
    const std::string field = "field " + std::to_string(number);
    // The null must come within the 32 bytes, so a name filling all of them is refused.
    if (nameEnd == std::string_view::npos) Reject(fileName, field + " has a name of 32 bytes");
    if (nameEnd == 0) Reject(fileName, field + " has no name");
    TDbfFieldLayout layout;
    layout.Def.Name = std::string(raw.substr(0, nameEnd));
    // Only printable ASCII other than the blank may appear in a name.
    for (const char character : layout.Def.Name) {
        const auto code = static_cast<unsigned char>(character);
        if (code <= 0x20 || code >= 0x7F) {
            Reject(fileName, field + " has a name holding the byte " + Hex(code));
        }
    }
    const char letter = raw[32];
    if (!KnownType(letter)) {
        Reject(fileName, "field " + layout.Def.Name + " has the unknown type " +
                             Hex(static_cast<unsigned char>(letter)));
    }
    layout.Def.Type = static_cast<TDbfFieldType>(letter);
    layout.Def.Size = static_cast<unsigned char>(raw[33]);
    layout.Def.Decimals = static_cast<unsigned char>(raw[34]);
    int fixed = 0;
    // The decimals byte of a fixed-size type is ignored and set to 0, so SizeProblem and
    // BuildHeader see zero.
    if (IsFixedSize(layout.Def.Type, fixed)) layout.Def.Decimals = 0;
    const std::string problem = SizeProblem(layout.Def.Type, layout.Def.Size, layout.Def.Decimals);
    if (!problem.empty()) Reject(fileName, "field " + layout.Def.Name + ": " + problem);
    // Read for every field, though BuildHeader writes it back only for AutoInc fields.
    layout.NextAutoInc = GetLittle32(raw, 42);
    return layout;
}

// Longest prefix of at most size bytes that does not cut a UTF-8 sequence.
size_t WholeCharacterPrefix(std::string_view text, size_t size) {
    if (text.size() <= size) return text.size();
    size_t cut = size;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Drops blanks and null bytes at both ends; the view still points into bytes.
std::string_view Trimmed(const char* bytes, size_t size) {
    std::string_view text(bytes, size);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

// Integer, AutoInc, Double and TimeStamp fields read all-zero bytes as null; their encodings keep
// real values, zero included, away from all zeros.
bool AllZero(const char* bytes, size_t size) {
    for (size_t index = 0; index < size; ++index) {
        if (bytes[index] != 0) return false;
    }
    return true;
}

[[noreturn]] void CannotStore(const TDbfFieldLayout& field, const std::string& what) {
    throw EMervaneError("Field " + field.Def.Name + " cannot store " + what);
}

// Builds the words used in CannotStore messages; "%.17g" prints enough digits for a double to be
// read back exactly.
std::string DescribeValue(const TDbfValueRef& value) {
    switch (value.Kind) {
        case TDbfValue::TKind::Text:
            return "the text \"" + std::string(value.Text) + "\"";
        case TDbfValue::TKind::Integer:
            return "the number " + std::to_string(value.Integer);
        case TDbfValue::TKind::Float: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", value.Number);
            return std::string("the number ") + text;
        }
        case TDbfValue::TKind::Boolean:
            return "a logical value";
        case TDbfValue::TKind::DateTime:
            return "a date-time";
        case TDbfValue::TKind::Null:
            break;
    }
    return "null";
}

// The value as a number, when it is one (texts are parsed strictly).
bool NumberOf(const TDbfValueRef& value, double& number) {
    switch (value.Kind) {
        case TDbfValue::TKind::Integer:
            number = static_cast<double>(value.Integer);
            return true;
        case TDbfValue::TKind::Float:
            number = value.Number;
            return true;
        case TDbfValue::TKind::Text: {
            const std::string text(Trimmed(value.Text.data(), value.Text.size()));
            if (text.empty()) return false;
            char* end = nullptr;
            number = std::strtod(text.c_str(), &end);
            return end == text.c_str() + text.size() && std::isfinite(number);
        }
        default:
            return false;
    }
}

// An integer is printed in decimal and a float with "%.15g", so Integer 42 in a size-5 field
// becomes "42   ". A null leaves text empty and fills the field with blanks; Boolean and DateTime
// are refused. Longer text is cut at a whole UTF-8 character and the rest is padded with blanks.
void EncodeCharacter(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    char buffer[40];
    std::string_view text;
    if (value.Kind == TDbfValue::TKind::Text) {
        text = value.Text;
    } else if (value.Kind == TDbfValue::TKind::Integer) {
        const int length =
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value.Integer));
        text = std::string_view(buffer, static_cast<size_t>(length));
    } else if (value.Kind == TDbfValue::TKind::Float) {
        const int length = std::snprintf(buffer, sizeof buffer, "%.15g", value.Number);
        text = std::string_view(buffer, static_cast<size_t>(length));
    } else if (!value.IsNull()) {
        CannotStore(field, DescribeValue(value));
    }
    const size_t size = static_cast<size_t>(field.Def.Size);
    const size_t length = WholeCharacterPrefix(text, size);
    std::memcpy(bytes, text.data(), length);
    std::memset(bytes + length, ' ', size - length);
}

// Null is all blanks. The number is printed right-aligned with the field's size and decimals: size
// 8 with 2 decimals turns 3.14159 into "    3.14".
void EncodeNumeric(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    const size_t size = static_cast<size_t>(field.Def.Size);
    if (value.IsNull()) {
        std::memset(bytes, ' ', size);
        return;
    }
    double number = 0;
    if (!NumberOf(value, number)) CannotStore(field, DescribeValue(value));
    // "%f" of a large double can run to over 300 digits; snprintf reports the full length even
    // when it cuts the output, and that length is what the size test checks.
    char buffer[400];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%*.*f", field.Def.Size, field.Def.Decimals, number);
    // A number too wide is refused rather than cut: 123456.7 with size 5 and 1 decimal prints as 8
    // characters.
    if (length < 0 || static_cast<size_t>(length) > size) {
        CannotStore(field, DescribeValue(value) + ": it needs more than " + std::to_string(size) +
                               " characters");
    }
    std::memcpy(bytes, buffer, size);
}

// Only DateTime is accepted; its number is a day number on DayNumberFromCivil's scale, as
// DecodeDate returns, and floor drops the time of day. The date is stored as eight ASCII digits
// YYYYMMDD, and a null as eight blanks.
void EncodeDate(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    if (value.IsNull()) {
        std::memset(bytes, ' ', 8);
        return;
    }
    if (value.Kind != TDbfValue::TKind::DateTime || !std::isfinite(value.Number)) {
        CannotStore(field, DescribeValue(value));
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDayNumber(static_cast<int64_t>(std::floor(value.Number)), year, month, day);
    // Years outside 1 to 9999 would not fit the four digits of "%04d".
    if (year < 1 || year > 9999) CannotStore(field, "a date outside the years 1 to 9999");
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(year), month, day);
    std::memcpy(bytes, text, 8);
}

// Null is four zero bytes. -2147483648 is left out of the range because PutInteger would write it
// as four zero bytes, which DecodeValue reads back as null.
void EncodeInteger(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    if (value.IsNull()) {
        std::memset(bytes, 0, 4);
        return;
    }
    // A whole number in range is stored as it is (the common case of a
    // copy); the general test below takes every other value.
    if (value.Kind == TDbfValue::TKind::Integer && value.Integer >= -2147483647 &&
        value.Integer <= 2147483647) {
        PutInteger(static_cast<int32_t>(value.Integer), bytes);
        return;
    }
    // Other kinds go through NumberOf and must be whole: Float 3.0 or the text "12" are stored,
    // 3.5 is refused.
    double number = 0;
    if (!NumberOf(value, number) || number != std::floor(number) || number < -2147483647.0 ||
        number > 2147483647.0) {
        CannotStore(field, DescribeValue(value) +
                               " (whole numbers from -2147483647 to "
                               "2147483647 only)");
    }
    PutInteger(static_cast<int32_t>(number), bytes);
}

// Null is eight zero bytes; PutDouble sets the top bit of 0.0, so a stored zero differs from a
// null. Integer values and numeric texts are converted through NumberOf.
void EncodeDouble(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    if (value.IsNull()) {
        std::memset(bytes, 0, 8);
        return;
    }
    if (value.Kind == TDbfValue::TKind::Float) {
        PutDouble(value.Number, bytes);
        return;
    }
    double number = 0;
    if (!NumberOf(value, number)) CannotStore(field, DescribeValue(value));
    PutDouble(number, bytes);
}

// The milliseconds are written as a plain big-endian IEEE double, without the sign-bit change that
// PutDouble makes; null is eight zero bytes.
void EncodeTimeStamp(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    if (value.IsNull()) {
        std::memset(bytes, 0, 8);
        return;
    }
    if (value.Kind != TDbfValue::TKind::DateTime || !std::isfinite(value.Number)) {
        CannotStore(field, DescribeValue(value));
    }
    const double milliseconds = DaysToDbfMilliseconds(value.Number);
    if (milliseconds < kMillisecondsPerDay) CannotStore(field, "a date-time before 0001-01-01");
    const uint64_t bits = std::bit_cast<uint64_t>(milliseconds);
    for (int index = 0; index < 8; ++index) {
        bytes[index] = static_cast<char>((bits >> (56 - 8 * index)) & 0xFF);
    }
}

// Blank text is null. The text must be wholly consumed by strtod, be finite and hold only digits,
// signs, the point and exponent letters, so "inf", "nan" and "0x1A" are refused. The result is
// always a Float, even with no decimals.
TDbfValue DecodeNumeric(const TDbfFieldLayout& field, const char* bytes) {
    const std::string text(Trimmed(bytes, static_cast<size_t>(field.Def.Size)));
    if (text.empty()) return TDbfValue::Null();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(number) ||
        text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        throw EMervaneError("Field " + field.Def.Name + " holds \"" + text +
                            "\", which is not a number");
    }
    return TDbfValue::OfFloat(number);
}

// Blank is null; otherwise the trimmed text must be exactly eight digits YYYYMMDD, so seven digits
// after a leading blank are refused.
TDbfValue DecodeDate(const TDbfFieldLayout& field, const char* bytes) {
    const std::string_view text = Trimmed(bytes, 8);
    if (text.empty()) return TDbfValue::Null();
    const auto invalid = [&]() {
        return EMervaneError("Field " + field.Def.Name + " holds \"" + std::string(text) +
                             "\", which is not a date");
    };
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        throw invalid();
    }
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const unsigned month = static_cast<unsigned>(std::stoi(std::string(text.substr(4, 2))));
    const unsigned day = static_cast<unsigned>(std::stoi(std::string(text.substr(6, 2))));
    int64_t checkYear = 0;
    unsigned checkMonth = 0;
    unsigned checkDay = 0;
    // The day number is turned back into a date; any date that does not come back as the same
    // year, month and day, or a month outside 1 to 12, is refused.
    const int64_t days = DayNumberFromCivil(year, month, day);
    CivilFromDayNumber(days, checkYear, checkMonth, checkDay);
    if (month < 1 || month > 12 || checkYear != year || checkMonth != month || checkDay != day) {
        throw invalid();
    }
    return TDbfValue::OfDateTime(static_cast<double>(days));
}

// All-zero bytes are null; otherwise the eight bytes are read big-endian as the double
// EncodeTimeStamp wrote.
TDbfValue DecodeTimeStamp(const char* bytes) {
    if (AllZero(bytes, 8)) return TDbfValue::Null();
    uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) {
        bits = bits << 8 | static_cast<unsigned char>(bytes[index]);
    }
    return TDbfValue::OfDateTime(DbfMillisecondsToDays(std::bit_cast<double>(bits)));
}

}  // namespace

// Flipping the sign bit and writing big-endian makes the bytes sort like the numbers: 1 gives 80
// 00 00 01, 0 gives 80 00 00 00 and -1 gives 7F FF FF FF.
void PutInteger(int32_t value, char* bytes) {
    const uint32_t stored = static_cast<uint32_t>(value) ^ 0x80000000u;
    for (int index = 0; index < 4; ++index) {
        bytes[index] = static_cast<char>((stored >> (24 - 8 * index)) & 0xFF);
    }
}

// Reverses PutInteger: reads big-endian and flips the sign bit back.
int32_t GetInteger(const char* bytes) {
    uint32_t stored = 0;
    for (int index = 0; index < 4; ++index) {
        stored = stored << 8 | static_cast<unsigned char>(bytes[index]);
    }
    return static_cast<int32_t>(stored ^ 0x80000000u);
}

// Zero and positive values get the sign bit set, negative values every bit
// inverted: the bytes then sort like the numbers.
void PutDouble(double value, char* bytes) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    // For example 1.0 (bits 3FF0...) becomes BFF0..., while -1.0 (bits BFF0...) becomes 400F
    // FF..., so -1.0 sorts below 1.0.
    bits = (bits >> 63) == 0 ? bits | (uint64_t{1} << 63) : ~bits;
    for (int index = 0; index < 8; ++index) {
        bytes[index] = static_cast<char>((bits >> (56 - 8 * index)) & 0xFF);
    }
}

double GetDouble(const char* bytes) {
    uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) {
        bits = bits << 8 | static_cast<unsigned char>(bytes[index]);
    }
    // A set top bit means PutDouble stored a non-negative value, so only that bit is cleared;
    // otherwise every bit was inverted and is inverted back.
    bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

// Shifts the day number so kDbfDayOne becomes 1, then rounds to whole milliseconds: noon of
// 0001-01-01, kDbfDayOne + 0.5, gives 1.5 × 86400000 = 129600000.
double DaysToDbfMilliseconds(double days) {
    const double dayNumber = days + static_cast<double>(1 - kDbfDayOne);
    return std::round(dayNumber * kMillisecondsPerDay);
}

// Reverses DaysToDbfMilliseconds, without rounding.
double DbfMillisecondsToDays(double milliseconds) {
    return milliseconds / kMillisecondsPerDay - static_cast<double>(1 - kDbfDayOne);
}

// For a whole file held in image: its size and last byte come from the image itself.
TDbfLayout ParseLayout(std::string_view image, const std::string& fileName) {
    const unsigned char last = image.empty() ? 0 : static_cast<unsigned char>(image.back());
    return ParseLayoutOfFile(image, image.size(), last, fileName);
}

// fileSize and lastByte describe the whole file, so the size check also works when image holds
// only the header bytes; image must hold at least HeaderLength bytes.
TDbfLayout ParseLayoutOfFile(std::string_view image, uint64_t fileSize, unsigned char lastByte,
                             const std::string& fileName) {
    // The fixed header plus the terminator byte is the least that can be read.
    if (fileSize < kHeaderSize + 1) {
        Reject(fileName, "the file holds only " + std::to_string(fileSize) +
                             " bytes, less than a table header");
    }
    const auto version = static_cast<unsigned char>(image[0]);
    if (version != kVersionLevel7) {
        Reject(fileName,
               "the version byte is " + Hex(version) + ", not 0x04 (level 7 without memo fields)");
    }
    TDbfLayout layout;
    layout.RecordCount = GetLittle32(image, 4);
    layout.HeaderLength = GetLittle16(image, 8);
    layout.RecordLength = GetLittle16(image, 10);
    // A header must hold the fixed part, at least one descriptor and the terminator byte.
    if (layout.HeaderLength < kHeaderSize + kDescriptorSize + 1) {
        Reject(fileName, "the header length " + std::to_string(layout.HeaderLength) +
                             " is too short for one field");
    }
    if (layout.HeaderLength > fileSize) {
        Reject(fileName, "the header length " + std::to_string(layout.HeaderLength) +
                             " is beyond the end of the file");
    }
    size_t at = kHeaderSize;
    std::set<std::string> names;
    size_t recordLength = 1;
    // A descriptor must end before HeaderLength, leaving room for the terminator; this also keeps
    // every read of image below HeaderLength, which is at most fileSize.
    while (static_cast<unsigned char>(image[at]) != kDescriptorEnd) {
        if (at + kDescriptorSize >= layout.HeaderLength) {
            Reject(fileName, "the field descriptors do not end within the header length");
        }
        TDbfFieldLayout field =
            ParseDescriptor(image, at, static_cast<int>(layout.Fields.size()) + 1, fileName);
        // Names are compared in the form DbfFieldName gives them, so two spellings it maps to one
        // name count as duplicates.
        if (!names.insert(DbfFieldName(field.Def.Name)).second) {
            Reject(fileName, "the field name " + field.Def.Name + " appears twice");
        }
        // Offsets start at 1 because byte 0 of each record is the flag byte.
        field.Offset = recordLength;
        recordLength += static_cast<size_t>(field.Def.Size);
        layout.Fields.push_back(std::move(field));
        at += kDescriptorSize;
    }
    if (layout.Fields.empty()) Reject(fileName, "the table has no fields");
    if (recordLength != layout.RecordLength) {
        Reject(fileName, "the record length " + std::to_string(layout.RecordLength) +
                             " does not match the fields (" + std::to_string(recordLength) +
                             " bytes)");
    }
    // The product is taken in 64 bits so it cannot overflow. The bytes after the header must be
    // exactly the records, or one more ending with kEndOfFile: 3 records of 20 bytes after a
    // 97-byte header fit a file of 157 bytes, or 158 with the marker.
    const uint64_t expected = uint64_t{layout.RecordCount} * layout.RecordLength;
    const uint64_t body = fileSize - layout.HeaderLength;
    const bool exact = body == expected;
    const bool marked = body == expected + 1 && lastByte == kEndOfFile;
    if (!exact && !marked) {
        Reject(fileName, "the header announces " + std::to_string(layout.RecordCount) +
                             " records of " + std::to_string(layout.RecordLength) +
                             " bytes, but the file holds " + std::to_string(body) +
                             " bytes after the header");
    }
    return layout;
}

// The length limit applies to the name as given, while the letter and character tests apply to the
// form DbfFieldName gives it. Fixed-size types get their size forced and decimals cleared whatever
// the definition says, and AutoInc fields start counting at 1.
TDbfLayout LayoutFromDefs(const std::vector<TDbfFieldDef>& defs) {
    if (defs.empty()) throw EMervaneError("A table needs at least one field");
    TDbfLayout layout;
    std::set<std::string> names;
    size_t recordLength = 1;
    for (const TDbfFieldDef& def : defs) {
        TDbfFieldLayout field;
        field.Def = def;
        field.Def.Name = DbfFieldName(def.Name);
        const std::string& name = field.Def.Name;
        const bool validName =
            !name.empty() && def.Name.size() <= kMaxNameLength && std::isalpha(name[0]) &&
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
        if (!validName) {
            throw EMervaneError("\"" + def.Name +
                                "\" is not a field name of a dBase table (a letter, then up to "
                                "30 letters, digits or \"_\")");
        }
        if (!names.insert(name).second) {
            throw EMervaneError("The field name " + name + " appears twice");
        }
        int fixed = 0;
        if (IsFixedSize(def.Type, fixed)) {
            field.Def.Size = fixed;
            field.Def.Decimals = 0;
        }
        const std::string problem = SizeProblem(field.Def.Type, field.Def.Size, field.Def.Decimals);
        if (!problem.empty()) throw EMervaneError("Field " + name + ": " + problem);
        field.Offset = recordLength;
        field.NextAutoInc = field.Def.Type == TDbfFieldType::AutoInc ? 1 : 0;
        recordLength += static_cast<size_t>(field.Def.Size);
        layout.Fields.push_back(std::move(field));
    }
    // Fixed header, one descriptor per field and the terminator byte; both lengths must fit the
    // 16-bit header fields checked below.
    layout.HeaderLength = kHeaderSize + kDescriptorSize * defs.size() + 1;
    layout.RecordLength = recordLength;
    if (layout.HeaderLength > 0xFFFF || layout.RecordLength > 0xFFFF) {
        throw EMervaneError("The fields do not fit a dBase table (too many or too long)");
    }
    return layout;
}

// The layout's HeaderLength must match its fields, as ParseLayoutOfFile and LayoutFromDefs ensure.
// The zero fill leaves unused descriptor bytes zero and ends each name shorter than 32 bytes with
// a null.
std::string BuildHeader(const TDbfLayout& layout) {
    std::string header(layout.HeaderLength, '\0');
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    header[0] = static_cast<char>(kVersionLevel7);
    // The year byte holds tm_year, the years since 1900, and the month is shifted from tm_mon's 0
    // to 11 to 1 to 12.
    header[1] = static_cast<char>(local.tm_year);
    header[2] = static_cast<char>(local.tm_mon + 1);
    header[3] = static_cast<char>(local.tm_mday);
    PutLittle(header, 4, layout.RecordCount, 4);
    PutLittle(header, 8, static_cast<uint32_t>(layout.HeaderLength), 2);
    PutLittle(header, 10, static_cast<uint32_t>(layout.RecordLength), 2);
    // The language driver is copied without its terminating null.
    std::memcpy(header.data() + 32, kLanguageDriver, sizeof kLanguageDriver - 1);
    size_t at = kHeaderSize;
    for (const TDbfFieldLayout& field : layout.Fields) {
        std::memcpy(header.data() + at, field.Def.Name.data(), field.Def.Name.size());
        header[at + 32] = static_cast<char>(field.Def.Type);
        header[at + 33] = static_cast<char>(field.Def.Size);
        header[at + 34] = static_cast<char>(field.Def.Decimals);
        if (field.Def.Type == TDbfFieldType::AutoInc)
            PutLittle(header, at + 42, field.NextAutoInc, 4);
        at += kDescriptorSize;
    }
    header[at] = static_cast<char>(kDescriptorEnd);
    return header;
}

// bytes points at the field within a record, at its Offset. Character text keeps leading blanks
// but drops trailing blanks and nulls, and all-blank text is null. A Logical byte T, t, Y or y is
// true, a blank or null byte is null, and any other byte is false.
TDbfValue DecodeValue(const TDbfFieldLayout& field, const char* bytes) {
    const size_t size = static_cast<size_t>(field.Def.Size);
    switch (field.Def.Type) {
        case TDbfFieldType::Character: {
            std::string_view text(bytes, size);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
                text.remove_suffix(1);
            }
            return text.empty() ? TDbfValue::Null() : TDbfValue::OfText(text);
        }
        case TDbfFieldType::Numeric:
        case TDbfFieldType::Float:
            return DecodeNumeric(field, bytes);
        case TDbfFieldType::Logical: {
            const char flag = bytes[0];
            if (flag == ' ' || flag == '\0') return TDbfValue::Null();
            return TDbfValue::OfBoolean(flag == 'T' || flag == 't' || flag == 'Y' || flag == 'y');
        }
        case TDbfFieldType::Date:
            return DecodeDate(field, bytes);
        case TDbfFieldType::Integer:
        case TDbfFieldType::AutoInc:
            return AllZero(bytes, 4) ? TDbfValue::Null() : TDbfValue::OfInteger(GetInteger(bytes));
        case TDbfFieldType::Double:
            return AllZero(bytes, 8) ? TDbfValue::Null() : TDbfValue::OfFloat(GetDouble(bytes));
        case TDbfFieldType::TimeStamp:
            return DecodeTimeStamp(bytes);
    }
    return TDbfValue::Null();
}

// Writes exactly the field's size in bytes at bytes, choosing the encoder by field type. A Logical
// field takes only null, written as a blank, or a Boolean, written as T or F; numbers and texts
// are refused.
void EncodeValue(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes) {
    switch (field.Def.Type) {
        case TDbfFieldType::Character:
            EncodeCharacter(field, value, bytes);
            return;
        case TDbfFieldType::Numeric:
        case TDbfFieldType::Float:
            EncodeNumeric(field, value, bytes);
            return;
        case TDbfFieldType::Logical:
            if (value.IsNull()) {
                bytes[0] = ' ';
            } else if (value.Kind == TDbfValue::TKind::Boolean) {
                bytes[0] = value.Boolean ? 'T' : 'F';
            } else {
                CannotStore(field, DescribeValue(value));
            }
            return;
        case TDbfFieldType::Date:
            EncodeDate(field, value, bytes);
            return;
        case TDbfFieldType::Integer:
        case TDbfFieldType::AutoInc:
            EncodeInteger(field, value, bytes);
            return;
        case TDbfFieldType::Double:
            EncodeDouble(field, value, bytes);
            return;
        case TDbfFieldType::TimeStamp:
            EncodeTimeStamp(field, value, bytes);
            return;
    }
}

}  // namespace dbf_internal
