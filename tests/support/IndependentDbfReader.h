#pragma once
// A second reader of dBase level 7 tables for the tests, written from the
// published layout and NOT sharing any code with the driver (it includes
// nothing from src/dbf): the driver's files must read back field for field
// through it. Dates use std::chrono's calendar instead of the driver's own
// arithmetic.
//
// Values come back as text so that tests compare them with hand-written
// expectations:
//   C  the text without trailing blanks        N  the number's text, trimmed
//   I + the decimal number                     L  "T" or "F"
//   O  the number printed with %.17g            @  "yyyy-mm-dd hh:mm:ss.mmm"
//   D  "yyyy-mm-dd"
// and null (all blanks, or all zero bytes for I, +, O, @) as "<null>".

#include <cstdint>
#include <string>
#include <vector>

struct TIndependentField {
    std::string Name;
    char Type = 0;
    int Size = 0;
    int Decimals = 0;
    int ProductionIndexTag = 0;  // byte 37
    uint32_t NextAutoInc = 0;    // bytes 42-45
};

struct TIndependentRecord {
    bool Deleted = false;
    std::vector<std::string> Values;
};

struct TIndependentTable {
    int Version = 0;
    int Year = 0, Month = 0, Day = 0;  // last update
    uint32_t RecordCount = 0;
    int HeaderLength = 0;
    int RecordLength = 0;
    int ProductionIndexFlag = 0;  // byte 28
    int LanguageDriverId = 0;     // byte 29
    std::string LanguageDriverName;
    bool EndOfFileMarker = false;
    std::vector<TIndependentField> Fields;
    std::vector<TIndependentRecord> Records;
};

// Reads the file; a malformed file fails the calling test through
// std::runtime_error with a reason.
TIndependentTable ReadIndependently(const std::string& path);
