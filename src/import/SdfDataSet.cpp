/*
 * Reads delimited text forward only: Open or OpenContents loads the whole text into contents_ and
 * parses its first line into names_, and each Next parses the following non-empty line into
 * values_. NextLine cuts lines at position_, ParseLine splits one line by delimiter_, and Fail
 * stores the first format error in pendingError_ before throwing it, so a faulty header or record
 * fails every later Next. Close empties all of this but keeps delimiter_ and fileName_.
 */
#include "import/SdfDataSet.h"

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/TextCompare.h"

namespace {

std::string Counted(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string SourceLineMessage(const std::string& fileName, int line, const std::string& problem) {
    return fileName + ", line " + std::to_string(line) + ": " + problem;
}

std::string SourceValueMessage(const std::string& fileName, int line, const std::string& column,
                               const std::string& problem) {
    return fileName + ", line " + std::to_string(line) + ", column \"" + column + "\": " + problem;
}

TSdfFormatError::TSdfFormatError(const std::string& fileName, int line, const std::string& problem)
    : EMervaneError(SourceLineMessage(fileName, line, problem)), line_(line) {}

void TSdfDataSet::SetDelimiter(char delimiter) {
    // These would break quoting and line splitting; the message gives the character's code, not
    // the character.
    if (delimiter == '"' || delimiter == '\r' || delimiter == '\n') {
        throw EMervaneError("The character " +
                            std::to_string(static_cast<unsigned char>(delimiter)) +
                            " can not be a delimiter");
    }
    Close();
    delimiter_ = delimiter;
}

void TSdfDataSet::Open(const std::string& fileName) {
    Close();
    // Set before reading, so FileName names the file even when the read raises; the Close above
    // leaves the reader closed then.
    fileName_ = fileName;
    OpenContents(fileName, ReadWholeFile(fileName));
}

void TSdfDataSet::OpenContents(const std::string& fileName, std::string contents) {
    Close();
    fileName_ = fileName;
    contents_ = std::move(contents);
    active_ = true;
    // The difference of the two sizes is the byte-order mark's length: 10 bytes with a 3-byte mark
    // leave 7, so reading starts at 3.
    position_ = contents_.size() - StripUtf8Bom(contents_).size();
    lineNumber_ = 0;
    std::string_view header;
    try {
        if (!NextLine(header)) {
            lineNumber_ = 1;
            Fail("the file is empty; its first line must name the columns");
        }
        if (header.empty()) Fail("the first line is empty; it must name the columns");
        ParseLine(header, names_);
    } catch (const TSdfFormatError& error) {
        headerError_ = error.what();
    }
}

void TSdfDataSet::Close() {
    active_ = false;
    contents_.clear();
    contents_.shrink_to_fit();
    position_ = 0;
    lineNumber_ = 0;
    names_.clear();
    values_.clear();
    headerError_.clear();
    pendingError_.reset();
}

int TSdfDataSet::FieldIndex(std::string_view name) const { return IndexOfText(name, names_); }

bool TSdfDataSet::Next() {
    if (!active_) return false;
    // Rethrown before anything is read, so position_ never moves past a fault and the same message
    // repeats.
    if (pendingError_) throw *pendingError_;
    std::string_view line;
    do {
        // Empty lines, as the middle one of "a;b\r\n\r\n1;2", are skipped but were counted, so
        // later errors still name the right line.
        if (!NextLine(line)) return false;
    } while (line.empty());
    ParseLine(line, values_);
    // "1;2;3" under the header "a;b" fails as "3 fields where the first line names 2 columns";
    // values_ keeps the three values.
    if (values_.size() != names_.size()) {
        Fail(Counted(values_.size(), "field") + " where the first line names " +
             Counted(names_.size(), "column"));
    }
    return true;
}

// Takes the line that starts at position_ (without its line end) and moves
// past it; lineNumber_ becomes its number. False at the end of the text.
bool TSdfDataSet::NextLine(std::string_view& line) {
    const std::string_view text(contents_);
    if (position_ >= text.size()) return false;
    ++lineNumber_;
    const size_t end = text.find_first_of("\r\n", position_);
    if (end == std::string_view::npos) {
        line = text.substr(position_);
        position_ = text.size();
        return true;
    }
    line = text.substr(position_, end - position_);
    position_ = end + 1;
    // For "a\r\nb" the line is "a" and position_ moves to 3, past both characters; "a\r\rb" gives
    // "a", an empty line, then "b".
    if (text[end] == '\r' && position_ < text.size() && text[position_] == '\n') ++position_;
    return true;
}

void TSdfDataSet::ParseLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    // Tested once per line, so either every field stays as it is or every field is converted,
    // after the split on the raw bytes.
    const bool validText = IsValidUtf8(line);
    const auto isBlank = [this](char character) {
        return (character == ' ' || character == '\t') && character != delimiter_;
    };
    const auto endsField = [this](char character) {
        return delimiter_ != '\0' && character == delimiter_;
    };
    const size_t length = line.size();
    size_t position = 0;
    for (;;) {
        const std::string fieldNumber = std::to_string(fields.size() + 1);
        size_t scan = position;
        while (scan < length && isBlank(line[scan])) ++scan;
        std::string& value = fields.emplace_back();
        if (scan < length && line[scan] == '"') {
            position = scan + 1;
            bool closed = false;
            while (!closed) {
                const size_t quote = line.find('"', position);
                if (quote == std::string_view::npos) {
                    fields.pop_back();
                    Fail("the quote that opens field " + fieldNumber +
                         " is not closed on this line");
                }
                value.append(line.substr(position, quote - position));
                // A doubled quote stands for one: "a""b" gives a"b.
                if (quote + 1 < length && line[quote + 1] == '"') {
                    value.push_back('"');
                    position = quote + 2;
                } else {
                    position = quote + 1;
                    closed = true;
                }
            }
            while (position < length && isBlank(line[position])) ++position;
            if (position < length && !endsField(line[position])) {
                fields.pop_back();
                Fail("text after the closing quote of field " + fieldNumber);
            }
        } else {
            size_t end = delimiter_ != '\0' ? line.find(delimiter_, position) : length;
            if (end == std::string_view::npos) end = length;
            value.assign(line.substr(position, end - position));
            position = end;
        }
        if (!validText) value = ConvertToUtf8(value);
        if (position >= length) break;
        // "a;" gives "a" and "", since the loop runs once more at the end of the line.
        ++position;  // the delimiter; after a last one comes an empty field
    }
}

void TSdfDataSet::Fail(const std::string& problem) {
    pendingError_.emplace(fileName_, lineNumber_, problem);
    throw *pendingError_;
}

TSdfDataSet& SdfDataSetTemporary() {
    static TSdfDataSet reader;
    return reader;
}
