#pragma once
// Applying the data dictionary file to the dBase tables.

#include <string>

// "Mervane_Dictionary.fpd", relative to the working folder.
inline const char* DataDictionaryFile() { return "Mervane_Dictionary.fpd"; }

// Loads the dictionary (dbf/DataDictionary.h has its format) and, for each
// table it describes, in order: shows "Applying data dictionary to: " + the
// table name, opens the table (a name without a folder lies in the given
// folder; the table must exist), gives its fields the described properties,
// and closes it. Nothing is written to the tables. A missing dictionary
// file is said in one message ("The data dictionary file <path> does not
// exist."); a dictionary that does not parse raises before any table is
// opened; the first table that cannot be opened raises and stops the rest.
void ApplyDataDictionary(const std::string& dictionaryPath, const std::string& tableFolder);
