#pragma once
// The data dictionary facility: an ini-style file that describes tables and
// the display properties of their fields, applied to open tables
// (TDbfField's display properties; nothing is written to the table files).
//
//   ; a comment line (also "#")
//   [Products]                  a table: the file "Products.dbf" (".dbf" is
//                               added to a name without an extension)
//   PRODUCT.DisplayLabel=Product code
//   PRODUCT.DisplayWidth=20
//   PRODUCT.Required=True
//
// Each key is FIELD.Property; the properties are DisplayLabel, DisplayWidth
// (a whole number from 0), DisplayFormat, EditMask, Hint, Alignment (Left,
// Right or Center), Visible, ReadOnly and Required (True or False; 1 and 0
// also). Names of sections, fields and properties ignore letter case;
// blanks around names and values are dropped. Tables keep the order of the
// file; a table named twice takes the lines of both sections.

#include <string>
#include <utility>
#include <vector>

class TDbf;

struct TDictionaryField {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Properties;  // in file order
};

struct TDictionaryTable {
    std::string Name;      // as written in the section header
    std::string FileName;  // Name, with ".dbf" when it has no extension
    std::vector<TDictionaryField> Fields;
};

struct TDataDictionary {
    std::vector<TDictionaryTable> Tables;
};

// Parses the text. Raises EMervaneError "<sourceName>, line <n>: <reason>"
// for the first line that is not a comment, a section, or a known
// FIELD.Property=value with a valid value.
TDataDictionary ParseDataDictionary(const std::string& text, const std::string& sourceName);

// Reads and parses the file (ReadWholeFile's error when it cannot be read).
TDataDictionary LoadDataDictionary(const std::string& path);

// Gives every field of the open table that the table's description names
// the described properties; fields the table lacks are passed over.
void ApplyFieldProperties(const TDictionaryTable& description, TDbf& table);
