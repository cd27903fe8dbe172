#pragma once
// Field and index definitions and values of dBase level 7 tables (Dbf.h).
//
// Field types and how a table stores them (one record = a flag byte, then
// the fields in order without separators):
//   Character  'C'  1-255 bytes of text, blank-padded; trailing blanks are
//                   dropped when read, so all blanks read as null
//   Numeric    'N'  1-20 bytes, an ASCII number right-aligned with a fixed
//   Float      'F'  number of decimals; all blanks is null
//   Logical    'L'  1 byte, 'T' or 'F'; blank is null
//   Date       'D'  8 bytes "yyyymmdd"; blanks is null
//   Integer    'I'  4 bytes, big-endian with the sign bit flipped; zero
//                   bytes are null, so -2147483648 cannot be stored
//   AutoInc    '+'  as Integer; the table numbers new records
//   Double     'O'  8 bytes, a big-endian IEEE double whose bytes sort like
//                   the numbers (see internal/DbfFormat.h); zero bytes null
//   TimeStamp  '@'  8 bytes, milliseconds since 0001-01-01 (day 1) as a
//                   big-endian IEEE double; zero bytes null

#include <cstdint>
#include <string>
#include <string_view>

// The widest Character field the format has.
inline constexpr int kDbfMaxCharacterSize = 255;

enum class TDbfFieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',
    Integer = 'I',
    AutoInc = '+',
    Double = 'O',
    TimeStamp = '@',
};

struct TDbfFieldDef {
    std::string Name;  // at most 31 characters: letters, digits, "_"; stored upper case
    TDbfFieldType Type = TDbfFieldType::Character;
    // Character, Numeric and Float: the width in bytes; fixed types take
    // their own size whatever is given here.
    int Size = 0;
    int Decimals = 0;  // Numeric and Float only
};

enum TDbfIndexOption : unsigned { dbfPrimary = 1u, dbfUnique = 2u, dbfDescending = 4u };
using TDbfIndexOptions = unsigned;

// An index the table keeps in memory while it is open: the order of the
// key fields' values (record number breaks ties). A unique index refuses a
// post that would repeat a key.
struct TDbfIndexDef {
    std::string Name;
    std::string Fields;  // key field names joined by ";"
    TDbfIndexOptions Options = 0;
};

enum class TDbfValueKind : uint8_t { Null, Text, Integer, Float, Boolean, DateTime };

// A value to write that refers to its text instead of owning it; a
// TDbfValue converts to it. Copies into a table take it, so a text is
// written straight from where it is kept.
struct TDbfValueRef {
    using TKind = TDbfValueKind;

    TKind Kind = TKind::Null;
    std::string_view Text;
    int64_t Integer = 0;
    double Number = 0;  // Float and DateTime
    bool Boolean = false;

    bool IsNull() const { return Kind == TKind::Null; }
};

// The value of one field: null, a text (UTF-8), a whole number, a float, a
// boolean or a date-time (days since 1899-12-30 with the time of day as the
// fraction, as the dataset layer keeps date-times).
struct TDbfValue {
    using TKind = TDbfValueKind;

    TKind Kind = TKind::Null;
    std::string Text;
    int64_t Integer = 0;
    double Number = 0;  // Float and DateTime
    bool Boolean = false;

    static TDbfValue Null() { return {}; }
    static TDbfValue OfText(std::string_view text);
    static TDbfValue OfInteger(int64_t value);
    static TDbfValue OfFloat(double value);
    static TDbfValue OfBoolean(bool value);
    static TDbfValue OfDateTime(double days);

    bool IsNull() const { return Kind == TKind::Null; }
    bool operator==(const TDbfValue& other) const;
    // Implicit: every write that takes a value takes a TDbfValue too. The
    // view lives as long as this value stays unchanged.
    operator TDbfValueRef() const { return {Kind, Text, Integer, Number, Boolean}; }
};

// The dBase name of a field: upper case (ASCII letters), cut to its first
// 31 characters.
std::string DbfFieldName(std::string_view name);
