#pragma once
// The file layout of a dBase level 7 table without memo fields, as other
// level 7 readers expect it. All numbers of the header are little-endian.
//
//   header (68 bytes)
//     0      version 0x04
//     1-3    date of the last update: year - 1900, month, day
//     4-7    number of records (deleted ones included)
//     8-9    header length = 68 + 48 * fields + 1
//     10-11  record length = 1 + the sum of the field sizes
//     12-27  reserved, 0
//     28     1 when a production index file (.mdx) belongs to the table;
//            this driver keeps its indexes in memory and writes 0
//     29     language driver id, 0 (the name below is used)
//     30-31  reserved, 0
//     32-63  language driver name, NUL-padded: "DBWINWE0"
//     64-67  reserved, 0
//   field descriptors (48 bytes each)
//     0-31   name, NUL-padded, upper case, at most 31 characters
//     32     type letter
//     33     size
//     34     decimal count
//     35-36  reserved
//     37     1 when the field has a tag in the production index; 0 here
//     38-41  reserved
//     42-45  next autoincrement value of a '+' field
//     46-47  reserved
//   0x0D     end of the descriptors
//   records  (number of records * record length): a flag byte (0x20 live,
//            0x2A deleted; any other byte reads as live) and the fields
//   0x1A     end of file
//
// A reader that finds the descriptors' end before the header length ends
// skips the bytes between them (some writers keep field properties there).
// The storage of each field type is described in DbfTypes.h; the byte
// orders are those of EncodeValue and DecodeValue below.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbfTypes.h"

namespace dbf_internal {

inline constexpr size_t kHeaderSize = 68;
inline constexpr size_t kDescriptorSize = 48;
inline constexpr size_t kMaxNameLength = 31;
inline constexpr unsigned char kVersionLevel7 = 0x04;
inline constexpr unsigned char kDescriptorEnd = 0x0D;
inline constexpr unsigned char kEndOfFile = 0x1A;
inline constexpr unsigned char kLiveFlag = 0x20;
inline constexpr unsigned char kDeletedFlag = 0x2A;
inline constexpr char kLanguageDriver[] = "DBWINWE0";

struct TDbfFieldLayout {
    TDbfFieldDef Def;
    size_t Offset = 0;         // from the record's first (flag) byte
    uint32_t NextAutoInc = 0;  // '+' fields: the value the next record receives
};

struct TDbfLayout {
    std::vector<TDbfFieldLayout> Fields;
    size_t HeaderLength = 0;
    size_t RecordLength = 0;
    uint32_t RecordCount = 0;
};

// Validates the header and descriptors of a whole table file and returns its
// layout. Raises EMervaneError "<fileName> is not a readable dBase level 7
// table: <reason>" when the version, a length, the record count against the
// file size, a descriptor or the terminator is wrong. Reads nothing outside
// the image.
TDbfLayout ParseLayout(std::string_view image, const std::string& fileName);
// ParseLayout from the first bytes of a file (kMaxHeaderLength of them, or
// all of a shorter file), the file's size and its last byte: the same
// checks and messages without the records in memory.
inline constexpr size_t kMaxHeaderLength = 0xFFFF;
TDbfLayout ParseLayoutOfFile(std::string_view head, uint64_t fileSize, unsigned char lastByte,
                             const std::string& fileName);

// Checks definitions for a new table (names, duplicates, types, sizes) and
// returns their layout with each '+' field starting at 1. Raises
// EMervaneError naming the first wrong definition.
TDbfLayout LayoutFromDefs(const std::vector<TDbfFieldDef>& defs);

// The header bytes (header, descriptors, terminator) of a layout, dated
// with today's local date.
std::string BuildHeader(const TDbfLayout& layout);

// Reads the value of a field from its bytes (layout.Def.Size of them).
// Raises EMervaneError for a Numeric, Float or Date text that is not one.
TDbfValue DecodeValue(const TDbfFieldLayout& field, const char* bytes);

// Writes the value into the field's bytes. Texts are cut to the longest
// whole UTF-8 prefix that fits. Raises EMervaneError (the bytes are then
// unchanged) when the value has no form in the field: a text that is not a
// number for a number field, a number too wide for a Numeric field,
// -2147483648 or a value beyond 32 bits for Integer and AutoInc.
void EncodeValue(const TDbfFieldLayout& field, const TDbfValueRef& value, char* bytes);

// Byte orders of the binary types, exposed for the driver and its tests.
void PutInteger(int32_t value, char* bytes);  // big-endian, sign bit flipped
int32_t GetInteger(const char* bytes);
void PutDouble(double value, char* bytes);  // sortable big-endian double
double GetDouble(const char* bytes);
// Date-times as days since 1899-12-30 <-> milliseconds since 0001-01-01.
double DaysToDbfMilliseconds(double days);
double DbfMillisecondsToDays(double milliseconds);

}  // namespace dbf_internal
