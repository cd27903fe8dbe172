/*
 * Builds the planner's messages about table files that do not read. LoadProblemText gives the
 * common form, and ExpectedValueText names what a cell of a field type must hold.
 * HeaderMismatchText compares the header's names with the expected ones and adds three things: the
 * found name in a printable form (Shown), the whole expected header (Joined) and a guess at the
 * file's kind (Hint).
 */
#include "querydataset/internal/LoadProblems.h"

#include "platform/Encoding.h"
#include "platform/TextCompare.h"

namespace querydataset_internal {

namespace {

// A found text as it can stand in a message: at most 40 bytes, control
// bytes (zero bytes of UTF-16 files, binary data) shown as "?", and every
// byte above ASCII too when the text is not valid UTF-8.
std::string Shown(std::string_view text) {
    constexpr size_t kLongest = 40;
    const bool utf8 = IsValidUtf8(text);
    std::string shown;
    for (const char character : text.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(character);
        // Example: in a valid UTF-8 text "é" stays as it is, while in an invalid text its bytes
        // show as "?"; tabs and DEL always show as "?".
        const bool plain = byte >= 0x20 && byte != 0x7F && (utf8 || byte < 0x80);
        shown.push_back(plain ? character : '?');
    }
    // Longer texts show their first 40 bytes followed by "...".
    if (text.size() > kLongest) shown += "...";
    return "\"" + shown + "\"";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ";") + name;
    return text;
}

std::string Hint(std::string_view headerLine, const std::vector<std::string>& names) {
    // Zero bytes are checked first and take precedence over the separator hint.
    if (headerLine.find('\0') != std::string_view::npos) {
        return " The line holds zero bytes, so the file is not UTF-8 text (a UTF-16 or binary "
               "file?): save it as UTF-8 text.";
    }
    // A single name holding a comma or a tab suggests another separator: "Id,Name" split at ";" is
    // one name.
    if (names.size() == 1 && headerLine.find_first_of(",\t") != std::string_view::npos) {
        return " The columns must be separated by \";\".";
    }
    return std::string();
}

}  // namespace

std::string LoadProblemText(const std::string& path, size_t line, size_t column,
                            const std::string& fieldName, const std::string& problem,
                            const std::string& expected) {
    std::string text = "Table file " + path + ", line " + std::to_string(line) + ", column " +
                       std::to_string(column);
    // An empty field name leaves out the bracketed part, as header problems do.
    if (!fieldName.empty()) text += " (" + fieldName + ")";
    return text + ": " + problem + "; expected " + expected + ".";
}

std::string ExpectedValueText(TFieldType type, int size) {
    switch (type) {
        case TFieldType::Float:
            return "a number such as 12.5";
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            return "a whole number";
        case TFieldType::Boolean:
            return "True or False";
        case TFieldType::DateTime:
            return "a date and time as yyyy-mm-dd hh:mm:ss";
        // Every other type, texts included, is described by its size.
        default:
            return "a text of at most " + std::to_string(size) + " characters";
    }
}

std::string HeaderMismatchText(const std::string& path, std::string_view headerLine,
                               const std::vector<std::string>& names,
                               const std::vector<std::string>& expected) {
    size_t column = 0;
    // column ends as the index of the first name that differs, or as the length both lists share.
    while (column < names.size() && column < expected.size() && names[column] == expected[column]) {
        ++column;
    }
    if (column == names.size() && column == expected.size()) return std::string();
    std::string problem;
    std::string wanted;
    // Example: names Id against expected Id;Name give column 2: the line ends; expected "Name".
    // Names Id;name against Id;Name give column 2: found "name"; expected "Name" (letter case
    // counts).
    if (column == names.size()) {
        problem = "the line ends";
        wanted = "\"" + expected[column] + "\"";
    } else if (column == expected.size()) {
        problem = "found " + Shown(names[column]);
        wanted = "the end of the line";
    } else {
        problem = "found " + Shown(names[column]);
        wanted = "\"" + expected[column] + "\"";
        if (SameTextAscii(names[column], expected[column])) wanted += " (letter case counts)";
    }
    return LoadProblemText(path, 1, column + 1, std::string(), problem, wanted) +
           " The first line must hold the field names: " + Joined(expected) + "." +
           Hint(headerLine, names);
}

}  // namespace querydataset_internal
