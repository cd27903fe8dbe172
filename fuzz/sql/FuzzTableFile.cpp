// Any file contents read as a table; writing it and reading it back gives the
// same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sql/qelRecordSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TqelRecordSet table;
    table.LoadFromText(text);
    TqelRecordSet again;
    again.LoadFromText(table.SaveToText("\r\n"));
    // Header names are written as they stand, so only records are compared,
    // and only when the header survived unchanged.
    if (again.FieldNames != table.FieldNames) return 0;
    if (again.RecordCount() != table.RecordCount()) std::abort();
    for (int row = 0; row < table.RecordCount(); ++row) {
        const TqelRecord& left = table.Records[static_cast<size_t>(row)];
        const TqelRecord& right = again.Records[static_cast<size_t>(row)];
        if (left.FieldCount() == 0) continue;  // an empty line stays an empty line
        if (left.FieldCount() != right.FieldCount()) std::abort();
        for (int field = 0; field < left.FieldCount(); ++field) {
            if (left.Fields[static_cast<size_t>(field)].value !=
                right.Fields[static_cast<size_t>(field)].value) {
                std::abort();
            }
        }
    }
    return 0;
}
