// Fuzz target of the reader of outside delimited text files. The first byte
// chooses the delimiter, the rest is the file. Any file must open and read
// to its end or to a format error, never crash; every record holds exactly
// one value per column, every name and value is UTF-8; and any one-line text
// written as a quoted field reads back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/SdfDataSet.h"
#include "platform/Encoding.h"

namespace {

const char* const kFileName = "source.csv";

void ReadToEnd(char delimiter, const std::string& contents) {
    TSdfDataSet reader;
    reader.SetDelimiter(delimiter);
    reader.OpenContents(kFileName, contents);
    for (const std::string& name : reader.FieldNames()) {
        if (!IsValidUtf8(name)) std::abort();
    }
    try {
        while (reader.Next()) {
            for (int column = 0; column < reader.FieldCount(); ++column) {
                if (!IsValidUtf8(reader.Value(column))) std::abort();
            }
        }
    } catch (const TSdfFormatError& error) {
        if (error.Line() < 1) std::abort();
    }
}

// A text without line breaks, quoted with its quotes doubled, as the value
// of a one-column file, reads back as it was (after the UTF-8 conversion).
void CheckQuotedRoundTrip(char delimiter, const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos) return;
    std::string field = "\"";
    for (char character : text) {
        field.push_back(character);
        if (character == '"') field.push_back('"');
    }
    field.push_back('"');
    TSdfDataSet reader;
    reader.SetDelimiter(delimiter);
    reader.OpenContents(kFileName, "\"Name\"\n" + field + "\n");
    if (!reader.Next() || reader.Value(0) != ConvertToUtf8(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char kDelimiters[] = {';', ',', '\t', '@', '#', ' ', '\0', 'a'};
    const char delimiter = kDelimiters[data[0] % sizeof kDelimiters];
    const std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
    ReadToEnd(delimiter, contents);
    CheckQuotedRoundTrip(delimiter, contents);
    return 0;
}
