/*
 * Opens a variant's source file with its delimiter, first at the stored path, then below the data
 * folder.
 */
#include "import/internal/SourceTable.h"

#include "import/SdfDataSet.h"
#include "planning/DataModuleMervaneDatabase.h"

namespace import_internal {

std::string DataFolder() { return DataModuleMervaneDatabase().NimbConnection1.DataFolder(); }

char DelimiterOfText(const std::string& text) { return text.empty() ? '\0' : text[0]; }

void OpenSourceTable(TSdfDataSet& reader, char delimiter, const std::string& folder,
                     const std::string& table) {
    reader.Close();
    reader.SetDelimiter(delimiter);
    try {
        reader.Open(folder + table);
    } catch (const EMervaneError&) {
        // For folder "in/" and table "a.csv": "in/a.csv" first, then the data folder + "in/a.csv".
        reader.Open(DataFolder() + folder + table);
    }
}

}  // namespace import_internal
