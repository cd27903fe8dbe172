/*
 * Applies the dictionary's field properties to each table it describes, one table at a time, with
 * a message before each.
 */
#include "planning/ApplyDataDictionary.h"

#include "dbf/DataDictionary.h"
#include "dbf/Dbf.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"

void ApplyDataDictionary(const std::string& dictionaryPath, const std::string& tableFolder) {
    if (!FileExists(dictionaryPath)) {
        Dialogs().ShowMessage("The data dictionary file " + dictionaryPath + " does not exist.");
        return;
    }
    const TDataDictionary dictionary = LoadDataDictionary(dictionaryPath);
    for (const TDictionaryTable& description : dictionary.Tables) {
        TDbf table;
        table.SetTableLevel(7);
        // A FileName with '/' carries its own folder, so tableFolder is skipped: "data/x.dbf"
        // opens as given, "x.dbf" opens inside tableFolder.
        const bool hasFolder = description.FileName.find('/') != std::string::npos;
        table.SetFilePath(hasFolder ? "" : tableFolder);
        table.SetTableName(description.FileName);
        Dialogs().ShowMessage("Applying data dictionary to: " + description.Name);
        table.Open();
        ApplyFieldProperties(description, table);
        // Each table is closed before the next is opened.
        table.Close();
    }
}
