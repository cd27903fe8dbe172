// Fuzz target of the CSV table reader: any bytes as a table file must load
// into a typed dataset or fail with a message, never crash; and any text
// written by the writer must read back unchanged.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/internal/TableCsv.h"

namespace {

// A scratch folder for the table file, removed when the run ends.
struct TScratchFolder {
    TScratchFolder()
        : Path((std::filesystem::temp_directory_path() /
                ("mervane-fuzz-qd-" + std::to_string(getpid())))
                   .string()) {
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
};

std::string Folder() {
    static const TScratchFolder folder;
    return folder.Path;
}

void CheckRoundTrip(const std::string& text) {
    const std::string line =
        querydataset_internal::FormatCsvValue(TVariant(text), TFieldType::String) + ";7";
    std::vector<std::string> values;
    querydataset_internal::ParseRecordLine(line, values);
    if (values.size() != 2 || values[0] != text || values[1] != "7") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    querydataset_internal::ParseCsvTable(bytes);
    CheckRoundTrip(bytes);

    {
        std::ofstream file(Folder() + "/Fuzz.csv", std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    TNimbConnection connection;
    connection.SetDatabasePath(Folder());
    TNimbQueryDataSet dataSet;
    dataSet.SetName("Fuzz");
    dataSet.SetNimbConnection(&connection);
    dataSet.SetTableName("Fuzz");
    dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Name", TFieldType::String, 12);
    dataSet.FieldDefs().Add("Amount", TFieldType::Float);
    dataSet.FieldDefs().Add("Count", TFieldType::Integer);
    dataSet.FieldDefs().Add("Flag", TFieldType::Boolean);
    const bool loaded = dataSet.LoadTable();
    if (loaded != dataSet.Active()) std::abort();
    if (!loaded && dataSet.LastErrorText().empty()) std::abort();
    return 0;
}
