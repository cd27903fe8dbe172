// Fuzz target of the dBase table reader: any bytes as a table file either
// open or are refused with EMervaneError, never read outside the file or
// crash; every value of a table that opens decodes or raises; and a table
// that opened, after its Character fields are widened (every value must
// read as before), an appended record, a deletion and a pack, is written
// back as a file that opens again with the same number of records (checked
// for one input in sixteen: every write flushes to disk), as is the file
// with its live records streamed into a new one and a record appended. The
// layout read from the header alone agrees with the one of the whole file.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/Dbf.h"
#include "dbf/internal/DbfFormat.h"
#include "platform/Error.h"

namespace {

struct TScratchFolder {
    TScratchFolder()
        : Path((std::filesystem::temp_directory_path() /
                ("mervane-fuzz-dbf-" + std::to_string(getpid())))
                   .string()) {
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};

const std::string& Folder() {
    static const TScratchFolder folder;
    return folder.Path;
}

void ReadEveryValue(TDbf& table) {
    for (table.First(); !table.Eof(); table.Next()) {
        for (int field = 0; field < table.FieldCount(); ++field) {
            try {
                table.Fields(field).Value();
            } catch (const EMervaneError&) {
            }
        }
    }
}

// Every value of every record as text ("!" when it does not decode), to
// compare a table before and after a change of its layout.
std::vector<std::string> ValueTexts(TDbf& table) {
    std::vector<std::string> texts;
    for (table.First(); !table.Eof(); table.Next()) {
        for (int field = 0; field < table.FieldCount(); ++field) {
            try {
                const TDbfValue value = table.Fields(field).Value();
                texts.push_back(std::to_string(static_cast<int>(value.Kind)) + ":" +
                                table.Fields(field).AsString());
            } catch (const EMervaneError&) {
                texts.emplace_back("!");
            }
        }
    }
    return texts;
}

// Widens every Character field by one byte (up to the format's limit); the
// values must read back unchanged.
void WidenCharacterFields(TDbf& table) {
    std::vector<TDbfFieldDef> wider;
    for (int field = 0; field < table.FieldCount(); ++field) {
        const TDbfField& stored = table.Fields(field);
        if (stored.DataType() != TDbfFieldType::Character) continue;
        wider.push_back({stored.FieldName(), TDbfFieldType::Character,
                         std::min(stored.Size() + 1, kDbfMaxCharacterSize)});
    }
    const std::vector<std::string> before = ValueTexts(table);
    try {
        table.WidenCharacterFields(wider);
    } catch (const EMervaneError&) {
        // A record that would grow beyond the format's length is refused.
        return;
    }
    if (ValueTexts(table) != before) std::abort();
}

// The layout read from the file's first bytes alone (what a table opened
// without its records reads) is refused with the same message as from the
// whole file, or agrees with it.
void CompareHeaderOnlyLayout(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string_view head = file.substr(0, dbf_internal::kMaxHeaderLength);
    const unsigned char last = size == 0 ? 0 : data[size - 1];
    std::string whole;
    std::string headOnly;
    dbf_internal::TDbfLayout fromWhole;
    dbf_internal::TDbfLayout fromHead;
    try {
        fromWhole = dbf_internal::ParseLayout(file, "Fuzz.dbf");
    } catch (const EMervaneError& error) {
        whole = error.what();
    }
    try {
        fromHead = dbf_internal::ParseLayoutOfFile(head, size, last, "Fuzz.dbf");
    } catch (const EMervaneError& error) {
        headOnly = error.what();
    }
    if (whole != headOnly) std::abort();
    if (fromWhole.RecordCount != fromHead.RecordCount ||
        fromWhole.HeaderLength != fromHead.HeaderLength ||
        fromWhole.RecordLength != fromHead.RecordLength ||
        fromWhole.Fields.size() != fromHead.Fields.size()) {
        std::abort();
    }
}

// The file's live records streamed into a new file with one record more:
// it must open with them all.
void AppendWithoutReading(int live) {
    TDbf streamed;
    streamed.SetFilePath(Folder());
    streamed.SetTableName("Fuzz.dbf");
    try {
        streamed.AppendToFileWithoutReading([&] {
            streamed.Append();
            streamed.Post();
        });
    } catch (const EMervaneError&) {
        // An AutoInc field whose counter is used up refuses the new record.
        return;
    }
    TDbf reopened;
    reopened.SetFilePath(Folder());
    reopened.SetTableName("Fuzz.dbf");
    reopened.Open();  // a file this driver wrote must open: an exception aborts
    if (reopened.PhysicalRecordCount() != live + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // A plain write: the input needs no flush to disk, and flushing
        // every input would slow the run a hundredfold.
        std::ofstream file(Folder() + "/Fuzz.dbf", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CompareHeaderOnlyLayout(data, size);
    TDbf table;
    table.SetFilePath(Folder());
    table.SetTableName("Fuzz.dbf");
    try {
        table.Open();
    } catch (const EMervaneError&) {
        return 0;
    }
    ReadEveryValue(table);
    int expected = table.PhysicalRecordCount();
    try {
        table.SetFilter(table.Fields(0).FieldName() + "<>" +
                        (table.Fields(0).DataType() == TDbfFieldType::Character ? "'x'" : "1"));
        table.SetFiltered(true);
        ReadEveryValue(table);
        table.SetFiltered(false);
    } catch (const EMervaneError&) {
        // Date and logical fields take no such comparison.
    }
    // The write-back flushes to disk; it runs for one input in sixteen
    // (chosen by the input's last byte, so a run repeats).
    if (size == 0 || data[size - 1] % 16 != 0) return 0;
    AppendWithoutReading(table.RecordCount());
    WidenCharacterFields(table);
    try {
        table.Append();
        table.Post();
        table.First();
        table.Delete();
        table.Pack();
    } catch (const EMervaneError&) {
        // An AutoInc field whose counter is used up refuses the new record.
        return 0;
    }
    expected = table.PhysicalRecordCount();
    table.Close();
    TDbf reopened;
    reopened.SetFilePath(Folder());
    reopened.SetTableName("Fuzz.dbf");
    reopened.Open();  // a file this driver wrote must open: an exception aborts
    if (reopened.PhysicalRecordCount() != expected) std::abort();
    ReadEveryValue(reopened);
    return 0;
}
