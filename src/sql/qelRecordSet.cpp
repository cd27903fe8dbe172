#include "sql/qelRecordSet.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/TextCompare.h"
#include "sql/qelTableText.h"

namespace {

[[noreturn]] void FailFieldCount(size_t cells) {
    throw EMervaneError("fieldcount:" + std::to_string(cells));
}

// Calls visit(line) for every line of contents; CR LF, LF and CR end lines,
// and a line end at the very end does not start another line.
template <typename Visit>
void ForEachLine(std::string_view contents, Visit visit) {
    size_t start = 0;
    const size_t size = contents.size();
    while (start < size) {
        size_t end = start;
        while (end < size && contents[end] != '\r' && contents[end] != '\n') ++end;
        visit(contents.substr(start, end - start));
        if (end < size && contents[end] == '\r' && end + 1 < size && contents[end + 1] == '\n') {
            start = end + 2;
        } else {
            start = end + 1;
        }
    }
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

void TqelRecord::AddField(std::string text) {
    TqelSQLRecordField cell;
    cell.value = std::move(text);
    Fields.push_back(std::move(cell));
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

void TqelRecord::LoadFromText(std::string_view line) {
    Fields.clear();
    if (line.empty()) return;
    // The pieces of SplitOutsideQuotes, each read as UnescapeValue reads it.
    auto addPiece = [this](std::string_view piece) {
        TqelSQLRecordField cell;
        const bool quoted = piece.size() > 1 && piece.front() == piece.back() &&
                            (piece.front() == '"' || piece.front() == '\'' || piece.front() == '`');
        const std::string_view inner = quoted ? piece.substr(1, piece.size() - 2) : piece;
        if (inner.find('\\') == std::string_view::npos)
            cell.value.assign(inner);
        else
            cell.value = UnescapeValue(piece);
        Fields.push_back(std::move(cell));
    };
    size_t start = 0;
    char quote = 0;
    for (size_t index = 0; index < line.size(); ++index) {
        const char ch = line[index];
        if (ch == '\\') {
            ++index;
            continue;
        }
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'' || ch == '`') {
            quote = ch;
        } else if (ch == ';') {
            addPiece(line.substr(start, index - start));
            start = index + 1;
        }
    }
    addPiece(line.substr(std::min(start, line.size())));
}

TqelRecord* TqelRecordSet::Record(int index) {
    if (index < 0 || index >= RecordCount()) return nullptr;
    return &Records[static_cast<size_t>(index)];
}

const TqelRecord* TqelRecordSet::Record(int index) const {
    if (index < 0 || index >= RecordCount()) return nullptr;
    return &Records[static_cast<size_t>(index)];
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
}

void TqelRecordSet::Clear() {
    FieldNames.clear();
    AggregateKinds.clear();
    Records.clear();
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
    Records.reserve(static_cast<size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
    bool header = true;
    ForEachLine(contents, [&](std::string_view line) {
        if (header) {
            FieldNames = SplitOutsideQuotes(line, ';');
            AggregateKinds.assign(FieldNames.size(), toNone);
            header = false;
            return;
        }
        TqelRecord record;
        record.Fields.reserve(FieldNames.size());
        record.LoadFromText(line);
        Records.push_back(std::move(record));
    });
}

std::string TqelRecordSet::SaveToText(const char* lineEnd) const {
    std::string text = FieldList();
    text += lineEnd;
    for (const TqelRecord& record : Records) {
        if (record.Fields.size() == 1 && record.Fields[0].value.empty()) {
            text += "\"\"";
        } else {
            for (size_t index = 0; index < record.Fields.size(); ++index) {
                if (index > 0) text.push_back(';');
                AppendEscapedValue(text, record.Fields[index].value);
            }
        }
        text += lineEnd;
    }
    return text;
}

void TqelRecordSet::SaveToFile(const std::string& path) const {
    ReplaceFileAtomically(path, SaveToText("\r\n"));
}
