/*
 * Reads the data dictionary text line by line into tables, fields and property/value pairs, then
 * applies one table's pairs to the fields of an open TDbf. Parsing checks every property name and
 * every value it validates, so ApplyProperty converts them without checking again. A pointer to
 * the current section's table receives the property lines that follow it. Table, field and
 * property names are compared after ASCII lower-casing.
 */
#include "dbf/DataDictionary.h"

#include <sstream>

#include "dbf/Dbf.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// Only blanks and tabs are trimmed; a trailing "\r" is removed by the caller before this runs.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Changes ASCII letters only: adding 32 turns 'A' into 'a', and every other byte stays as it is.
std::string Lower(std::string text) {
    for (char& character : text) {
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character + 32);
    }
    return text;
}

// Kept in lower case because properties are compared after Lower.
const char* const kProperties[] = {"displaylabel", "displaywidth", "displayformat",
                                   "editmask",     "hint",         "alignment",
                                   "visible",      "readonly",     "required"};

// Accepts True/False or 1/0 in any letter case; for any other text, flag is left untouched and
// false is returned.
bool ParseFlag(const std::string& value, bool& flag) {
    const std::string lower = Lower(value);
    if (lower == "true" || lower == "1") {
        flag = true;
        return true;
    }
    if (lower == "false" || lower == "0") {
        flag = false;
        return true;
    }
    return false;
}

// Why the value does not suit the property, or empty.
std::string ValueProblem(const std::string& property, const std::string& value) {
    bool flag = false;
    if (property == "visible" || property == "readonly" || property == "required") {
        return ParseFlag(value, flag) ? "" : "\"" + value + "\" is not True or False";
    }
    if (property == "displaywidth") {
        // Up to six digits only, so std::stoi in ApplyProperty cannot overflow; "-1", "" and "2.5"
        // are rejected.
        const bool digits = !value.empty() && value.size() <= 6 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        return digits ? "" : "\"" + value + "\" is not a whole number from 0";
    }
    if (property == "alignment") {
        const std::string lower = Lower(value);
        return lower == "left" || lower == "right" || lower == "center"
                   ? ""
                   : "\"" + value + "\" is not Left, Right or Center";
    }
    // The free-text properties accept any value, including an empty one.
    return "";
}

TDictionaryTable& TableNamed(TDataDictionary& dictionary, const std::string& name) {
    for (TDictionaryTable& table : dictionary.Tables) {
        // Matching ignores case, so "[products]" after "[Products]" reuses the first table and
        // keeps its Name as first written.
        if (Lower(table.Name) == Lower(name)) return table;
    }
    TDictionaryTable table;
    table.Name = name;
    const size_t slash = name.find_last_of('/');
    // The dot is searched for only after the last slash, so "data.v1/Products" becomes
    // "data.v1/Products.dbf", while "Products.DBF" stays as it is.
    const bool hasExtension =
        name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    table.FileName = hasExtension ? name : name + ".dbf";
    dictionary.Tables.push_back(table);
    // The reference lasts only until the next push_back into Tables; the parser replaces its
    // pointer at each section header, which is the only point where tables are added.
    return dictionary.Tables.back();
}

TDictionaryField& FieldNamed(TDictionaryTable& table, const std::string& name) {
    for (TDictionaryField& field : table.Fields) {
        if (Lower(field.Name) == Lower(name)) return field;
    }
    // A field that is not yet known starts with no properties.
    table.Fields.push_back({name, {}});
    return table.Fields.back();
}

void ApplyProperty(TDbfField& field, const std::string& property, const std::string& value) {
    bool flag = false;
    // The parse result is ignored: flag is used only for the three boolean properties, whose
    // values the parser has already accepted.
    ParseFlag(value, flag);
    if (property == "displaylabel")
        field.DisplayLabel = value;
    else if (property == "displaywidth")
        field.DisplayWidth = std::stoi(value);
    else if (property == "displayformat")
        field.DisplayFormat = value;
    else if (property == "editmask")
        field.EditMask = value;
    else if (property == "hint")
        field.Hint = value;
    else if (property == "visible")
        field.Visible = flag;
    else if (property == "readonly")
        field.ReadOnly = flag;
    else if (property == "required")
        field.Required = flag;
    else if (property == "alignment") {
        const std::string lower = Lower(value);
        // Any value other than right or center gives Left.
        field.Alignment = lower == "right"    ? TDbfAlignment::Right
                          : lower == "center" ? TDbfAlignment::Center
                                              : TDbfAlignment::Left;
    }
}

}  // namespace

TDataDictionary ParseDataDictionary(const std::string& text, const std::string& sourceName) {
    TDataDictionary dictionary;
    TDictionaryTable* table = nullptr;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        const auto fail = [&](const std::string& reason) {
            return EMervaneError(sourceName + ", line " + std::to_string(number) + ": " + reason);
        };
        // A UTF-8 byte order mark is removed, but only from the first line.
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        const std::string line =
            Trim(raw.size() > 0 && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw);
        // Comments are recognized only at the start of a line; a ";" after a value stays part of
        // the value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // For example, "[Products" fails here, and "[ ]" fails on the empty-name check below.
            if (line.back() != ']') throw fail("a section header needs its \"]\"");
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (name.empty()) throw fail("a section needs a table name");
            table = &TableNamed(dictionary, name);
            continue;
        }
        // Every property line needs a section above it.
        if (table == nullptr) throw fail("a property line before the first [table] section");
        const size_t equals = line.find('=');
        if (equals == std::string::npos) throw fail("\"" + line + "\" has no \"=\"");
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        // The last dot is used, so "A.B.Hint" gives field "A.B" and property "hint"; ".Hint" and
        // "PRODUCT." are rejected.
        const size_t dot = key.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
            throw fail("\"" + key + "\" is not FIELD.Property");
        }
        const std::string property = Lower(Trim(key.substr(dot + 1)));
        bool known = false;
        for (const char* name : kProperties) known = known || property == name;
        if (!known) throw fail("\"" + key.substr(dot + 1) + "\" is not a field property");
        const std::string problem = ValueProblem(property, value);
        if (!problem.empty()) throw fail(problem);
        // The property is stored lower-cased and the value keeps its case. A repeated property is
        // appended again, and since application follows file order, the last one wins.
        FieldNamed(*table, Trim(key.substr(0, dot))).Properties.emplace_back(property, value);
    }
    return dictionary;
}

TDataDictionary LoadDataDictionary(const std::string& path) {
    return ParseDataDictionary(ReadWholeFile(path), path);
}

void ApplyFieldProperties(const TDictionaryTable& description, TDbf& table) {
    for (const TDictionaryField& described : description.Fields) {
        TDbfField* field = table.FindField(described.Name);
        // Described fields that the open table lacks are skipped without error.
        if (field == nullptr) continue;
        for (const auto& [property, value] : described.Properties) {
            ApplyProperty(*field, property, value);
        }
    }
}
