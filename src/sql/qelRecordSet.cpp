#include "sql/qelRecordSet.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/TextCompare.h"
#include "sql/qelTableText.h"

namespace {

[[noreturn]] void FailFieldCount(size_t cells) {
    throw EMervaneError("fieldcount:" + std::to_string(cells));
}

// Character classes of the table text.
enum TLineChar : unsigned char { lcPlain, lcBackslash, lcQuote, lcSeparator, lcLineEnd };

constexpr std::array<unsigned char, 256> MakeLineClasses() {
    std::array<unsigned char, 256> classes{};
    classes[static_cast<unsigned char>('\\')] = lcBackslash;
    classes[static_cast<unsigned char>('"')] = lcQuote;
    classes[static_cast<unsigned char>('\'')] = lcQuote;
    classes[static_cast<unsigned char>('`')] = lcQuote;
    classes[static_cast<unsigned char>(';')] = lcSeparator;
    classes[static_cast<unsigned char>('\r')] = lcLineEnd;
    classes[static_cast<unsigned char>('\n')] = lcLineEnd;
    return classes;
}
constexpr std::array<unsigned char, 256> kLineClasses = MakeLineClasses();

// text itself when it fits in a cell, else its copy in texts.
std::string_view Kept(std::string_view text, TqelTextBlocks& texts) {
    return text.size() <= 15 ? text : texts.Keep(text);
}

// The cell of one piece of a record line: enclosing quotes removed, escape
// pairs decoded (UnescapeValue). A text that does not fit in the cell is kept
// in texts and borrowed.
void ReadCell(std::string_view piece, bool escaped, TqelSQLRecordField& cell,
              TqelTextBlocks& texts) {
    if (escaped) {
        const std::string text = UnescapeValue(piece);
        cell.value.Borrow(Kept(text, texts));
        return;
    }
    if (piece.size() > 1 && piece.front() == piece.back() &&
        kLineClasses[static_cast<unsigned char>(piece.front())] == lcQuote) {
        piece = piece.substr(1, piece.size() - 2);
    }
    cell.value.Borrow(Kept(piece, texts));
}

// Characters that end a run inside double quotes: the closing quote, a
// backslash (the piece needs decoding) and the line ends.
constexpr std::array<bool, 256> MakeQuotedStops() {
    std::array<bool, 256> stops{};
    for (const char ch : {'"', '\\', '\r', '\n'}) stops[static_cast<unsigned char>(ch)] = true;
    return stops;
}
constexpr std::array<bool, 256> kQuotedStops = MakeQuotedStops();

constexpr std::array<bool, 256> MakePlainStops() {
    std::array<bool, 256> stops{};
    for (size_t ch = 0; ch < 256; ++ch) stops[ch] = kLineClasses[ch] != lcPlain;
    return stops;
}
constexpr std::array<bool, 256> kPlainStops = MakePlainStops();

// The first character at or after cursor (before end) that stops lists, or
// end.
const char* SkipTo(const char* cursor, const char* end, const std::array<bool, 256>& stops) {
    const auto stopsAt = [&stops](char ch) { return stops[static_cast<unsigned char>(ch)]; };
    while (end - cursor >= 4) {
        if (stopsAt(cursor[0])) return cursor;
        if (stopsAt(cursor[1])) return cursor + 1;
        if (stopsAt(cursor[2])) return cursor + 2;
        if (stopsAt(cursor[3])) return cursor + 3;
        cursor += 4;
    }
    while (cursor < end && !stopsAt(*cursor)) ++cursor;
    return cursor;
}

size_t LineFeedCount(std::string_view text) {
    size_t count = 0;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        const void* found = std::memchr(cursor, '\n', static_cast<size_t>(end - cursor));
        if (found == nullptr) break;
        ++count;
        cursor = static_cast<const char*>(found) + 1;
    }
    return count;
}

// A text built by appending, with room made ahead (the string's own append
// costs a call per piece; a table file has millions of short pieces).
class TTextWriter {
  public:
    explicit TTextWriter(std::string start) : text_(std::move(start)), size_(text_.size()) {}

    void Append(char ch) {
        Reserve(1);
        text_[size_++] = ch;
    }
    void Append(std::string_view piece) {
        Reserve(piece.size());
        char* place = text_.data() + size_;
        if (piece.size() <= 16)
            CopyShortText(place, piece.data(), piece.size());
        else
            std::memcpy(place, piece.data(), piece.size());
        size_ += piece.size();
    }
    std::string Finish() {
        text_.resize(size_);
        return std::move(text_);
    }

  private:
    void Reserve(size_t more) {
        if (text_.size() - size_ >= more) return;
        text_.resize(std::max(2 * text_.size(), size_ + more + 4096));
    }
    std::string text_;  // its size is the room; size_ the bytes written
    size_t size_;
};

bool EndsPiece(const char* cursor, const char* end) {
    return cursor == end || *cursor == ';' || *cursor == '\r' || *cursor == '\n';
}

// Reads the piece that starts at start into a new cell of record by the
// general rule: it ends at the first ";" outside quotes, at the line end or
// at end (each of ", ' and ` opens a quote that only the same character
// closes; a backslash skips the next character unless that ends the line).
// Returns where the piece ends.
const char* ReadPiece(const char* start, const char* end, TqelRecord& record,
                      TqelTextBlocks& texts) {
    const char* cursor = start;
    bool escaped = false;
    char quote = 0;
    for (; cursor < end; ++cursor) {
        const char ch = *cursor;
        const unsigned char kind = kLineClasses[static_cast<unsigned char>(ch)];
        if (kind == lcLineEnd || (kind == lcSeparator && quote == 0)) break;
        if (kind == lcBackslash) {
            escaped = true;
            if (cursor + 1 < end &&
                kLineClasses[static_cast<unsigned char>(cursor[1])] != lcLineEnd)
                ++cursor;
        } else if (kind == lcQuote) {
            if (quote == 0)
                quote = ch;
            else if (ch == quote)
                quote = 0;
        }
    }
    record.Fields.emplace_back();
    ReadCell(std::string_view(start, static_cast<size_t>(cursor - start)), escaped,
             record.Fields.back(), texts);
    return cursor;
}

// Reads the record line that starts at position of contents (not at a line
// end) into record and returns the position after it. The line is split
// into pieces as ReadPiece says; the common pieces (a text in double quotes
// without backslash, or a run of plain characters) are read in one sweep,
// any other by ReadPiece. CR LF, LF and CR end a line.
size_t ReadRecordLine(std::string_view contents, size_t position, TqelRecord& record,
                      TqelTextBlocks& texts) {
    const char* const begin = contents.data();
    const char* const end = begin + contents.size();
    const char* cursor = begin + position;
    for (;;) {
        const char* const start = cursor;
        const char* stop = nullptr;
        if (*start == '"') {
            stop = SkipTo(start + 1, end, kQuotedStops);
            if (stop != end && *stop == '"' && EndsPiece(stop + 1, end)) {
                record.Fields.emplace_back();
                record.Fields.back().value.Borrow(Kept(
                    std::string_view(start + 1, static_cast<size_t>(stop - start - 1)), texts));
                cursor = stop + 1;
            } else {
                cursor = ReadPiece(start, end, record, texts);
            }
        } else {
            stop = SkipTo(start, end, kPlainStops);
            if (EndsPiece(stop, end)) {
                record.Fields.emplace_back();
                record.Fields.back().value.Borrow(
                    Kept(std::string_view(start, static_cast<size_t>(stop - start)), texts));
                cursor = stop;
            } else {
                cursor = ReadPiece(start, end, record, texts);
            }
        }
        if (cursor == end) return contents.size();
        const char ch = *cursor++;
        if (ch == ';') {
            if (cursor == end) {
                record.Fields.emplace_back();  // the empty last piece
                return contents.size();
            }
            continue;
        }
        if (ch == '\r' && cursor != end && *cursor == '\n') ++cursor;
        return static_cast<size_t>(cursor - begin);
    }
}

// How a piece that stands as one value reads (AddCellOfPiece).
enum class TPieceForm { Plain, Quoted, QuotedWithPairs, Other };

TPieceForm FormOfPiece(std::string_view piece) {
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    if (piece.empty() || piece.front() != '"')
        return SkipTo(begin, end, kPlainStops) == end ? TPieceForm::Plain : TPieceForm::Other;
    if (piece.size() < 2 || piece.back() != '"') return TPieceForm::Other;
    const char* const last = end - 1;
    bool pairs = false;
    for (const char* cursor = SkipTo(begin + 1, last, kQuotedStops); cursor != last;
         cursor = SkipTo(cursor, last, kQuotedStops)) {
        // Only a pair whose second character is no line end may stand
        // inside: a lone quote or line end would end the value elsewhere.
        if (*cursor != '\\' || cursor + 1 == last ||
            kLineClasses[static_cast<unsigned char>(cursor[1])] == lcLineEnd)
            return TPieceForm::Other;
        pairs = true;
        cursor += 2;
    }
    return pairs ? TPieceForm::QuotedWithPairs : TPieceForm::Quoted;
}

}  // namespace

TqelSQLRecordField& TqelRecord::Field(int index) {
    if (index < 0 || index >= static_cast<int>(Fields.size())) FailFieldCount(Fields.size());
    return Fields[static_cast<size_t>(index)];
}

const TqelSQLRecordField& TqelRecord::Field(int index) const {
    if (index < 0 || index >= static_cast<int>(Fields.size())) FailFieldCount(Fields.size());
    return Fields[static_cast<size_t>(index)];
}

void TqelRecord::AddField(std::string_view text) {
    Fields.emplace_back();
    Fields.back().value.assign(text);
}

bool TqelRecord::DeleteField(int index) {
    if (index < 0 || index >= static_cast<int>(Fields.size())) return false;
    Fields.erase(Fields.begin() + index);
    return true;
}

// A record whose only cell is empty is written as "" so that it does not read
// back as an empty line, which is a record without cells.
std::string TqelRecord::AsText() const {
    if (Fields.size() == 1 && Fields[0].value.empty()) return "\"\"";
    std::string line;
    for (size_t index = 0; index < Fields.size(); ++index) {
        if (index > 0) line.push_back(';');
        AppendEscapedValue(line, Fields[index].value);
    }
    return line;
}

int TqelRecordSet::IndexOfField(std::string_view name) const {
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        if (FieldNames[index] == name || CompareLocaleText(FieldNames[index], name) == 0) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool TqelRecordSet::AddField(const std::string& name, const std::string& defaultValue) {
    if (IndexOfField(name) >= 0) return false;
    FieldNames.push_back(name);
    AggregateKinds.push_back(toNone);
    for (TqelRecord& record : Records) record.AddField(defaultValue);
    Modified = true;
    return true;
}

bool TqelRecordSet::DeleteField(const std::string& name) { return DeleteField(IndexOfField(name)); }

bool TqelRecordSet::DeleteField(int index) {
    if (index < 0 || index >= FieldCount()) return false;
    FieldNames.erase(FieldNames.begin() + index);
    if (index < static_cast<int>(AggregateKinds.size())) {
        AggregateKinds.erase(AggregateKinds.begin() + index);
    }
    for (TqelRecord& record : Records) record.DeleteField(index);
    if (!Records.empty()) Modified = true;
    return true;
}

int TqelRecordSet::AddRecord() {
    TqelRecord record;
    record.Fields.resize(FieldNames.size());
    Records.push_back(std::move(record));
    if (!FieldNames.empty()) Modified = true;
    return RecordCount() - 1;
}

void TqelRecordSet::DeleteRecord(int index) {
    if (index < 0 || index >= RecordCount()) return;
    Records.erase(Records.begin() + index);
    Modified = true;
}

void TqelRecordSet::DeleteMarkedRecords() {
    const auto first = std::remove_if(Records.begin(), Records.end(),
                                      [](const TqelRecord& record) { return record.Marked; });
    if (first == Records.end()) return;
    Records.erase(first, Records.end());
    Modified = true;
    // With no record left no cell borrows from the blocks (only this table's
    // cells do), so their room goes now: a table emptied by DELETE and
    // filled again by INSERT ... SELECT (the calculation's component table,
    // tens of MB on large plants) would otherwise hold both rooms.
    if (Records.empty()) Texts.Clear();
}

void TqelRecordSet::Clear() {
    FieldNames.clear();
    AggregateKinds.clear();
    Records.clear();
    Texts.Clear();  // after the records: they may live in these blocks
}

std::string TqelRecordSet::FieldList() const {
    std::string list;
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        if (index > 0) list.push_back(';');
        list += FieldNames[index];
    }
    return list;
}

std::string TqelRecordSet::QualifiedFieldList() const { return QualifiedFieldList(Name); }

std::string TqelRecordSet::QualifiedFieldList(const std::string& qualifier) const {
    std::string list;
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        if (index > 0) list.push_back(';');
        list += qualifier + "." + FieldNames[index];
    }
    return list;
}

// The reader takes a plain piece as one run (ReadRecordLine), a quoted one
// without pairs as the text between its quotes, and one with pairs through
// ReadPiece, which ends it at its closing quote and decodes it (ReadCell).
bool TqelRecordSet::AddCellOfPiece(TqelRecord& record, std::string_view piece) {
    switch (FormOfPiece(piece)) {
        case TPieceForm::Plain:
            AddReadCell(record, piece);
            return true;
        case TPieceForm::Quoted:
            AddReadCell(record, piece.substr(1, piece.size() - 2));
            return true;
        case TPieceForm::QuotedWithPairs:
            ReadCell(piece, true, record.Fields.emplace_back(), Texts);
            return true;
        case TPieceForm::Other:
            break;
    }
    return false;
}

bool TqelRecordSet::LoadFromFile(const std::string& path) {
    if (!FileExists(path)) return false;
    const std::string contents = ReadWholeFile(path);
    Clear();
    if (contents.empty()) return false;
    LoadFromText(contents);
    return true;
}

void TqelRecordSet::LoadFromText(std::string_view contents) {
    Clear();
    const size_t size = contents.size();
    size_t position = 0;
    // The first line names the fields.
    while (position < size && contents[position] != '\r' && contents[position] != '\n') ++position;
    FieldNames = SplitOutsideQuotes(contents.substr(0, position), ';');
    AggregateKinds.assign(FieldNames.size(), toNone);
    if (position < size)
        position +=
            contents[position] == '\r' && position + 1 < size && contents[position + 1] == '\n' ? 2
                                                                                                : 1;
    Records.reserve(LineFeedCount(contents.substr(position)) + 1);
    while (position < size) {
        TqelRecord& record = Records.emplace_back();
        const char ch = contents[position];
        if (ch == '\r' || ch == '\n') {
            // An empty line: a record without cells.
            position += ch == '\r' && position + 1 < size && contents[position + 1] == '\n' ? 2 : 1;
            continue;
        }
        record.Fields.UseRoom(Texts, FieldNames.size());
        position = ReadRecordLine(contents, position, record, Texts);
    }
}

std::string TqelRecordSet::SaveToText(const char* lineEnd) const {
    TTextWriter text(FieldList());
    const std::string_view lineEndText = lineEnd;
    text.Append(lineEndText);
    for (const TqelRecord& record : Records) {
        if (record.Fields.size() == 1 && record.Fields[0].value.empty()) {
            text.Append("\"\"");
        } else {
            for (size_t index = 0; index < record.Fields.size(); ++index) {
                if (index > 0) text.Append(';');
                const std::string_view value = record.Fields[index].value;
                if (NeedsEscaping(value))
                    text.Append(EscapeValue(value));
                else
                    text.Append(value);
            }
        }
        text.Append(lineEndText);
    }
    return text.Finish();
}

void TqelRecordSet::SaveToFile(const std::string& path) const {
    ReplaceFileAtomically(path, SaveToText("\r\n"));
}
