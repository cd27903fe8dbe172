/*
 * Implements a table object that loads a level-7 dBase-style file whole into one string image and
 * writes it back by atomic replacement. Callers browse through a lazily built visible order that
 * skips deleted records and can be filtered and sorted by an index's key fields. They edit or
 * append through the pending_ record buffer. Opening goes through ReadFile or OpenAsNew into
 * FinishOpening; cursor moves only mark the position pending, and ResolvePosition and EnsureOrder
 * rebuild order_ when a record is first needed. Post numbers AutoInc fields, checks unique keys
 * and, with WriteThrough, writes at once, undoing the change if the write fails. The AppendTo*
 * methods instead stream the existing live records plus newly posted ones into a fresh file in
 * pieces and then close the table.
 */
#include "dbf/Dbf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dbf/internal/DbfFilter.h"
#include "dbf/internal/DbfFormat.h"
#include "dbf/internal/DbfWiden.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/ScopeExit.h"

using dbf_internal::TDbfFieldLayout;
using dbf_internal::TDbfLayout;

// The open table: its layout and the whole file image (header, records and
// the end-of-file byte, which stays the image's last byte).
struct TDbfOpenTable {
    TDbfLayout Layout;
    // Record i starts at Layout.HeaderLength + i * Layout.RecordLength; the header bytes here are
    // only filled in by WriteFile, from Layout, just before each write.
    std::string Image;
    // A live record whose fields are all null: where Append starts.
    std::string BlankRecord;
    // The AutoInc counters before the post under way, given back when the
    // post fails (empty for tables without AutoInc fields).
    std::vector<uint32_t> SavedCounters;
    // Index positions resolved at open: for the active index its fields.
    std::vector<const TDbfFieldLayout*> KeyFields;
    // Set together with KeyFields by SetIndexName from the index's dbfDescending option; SortOrder
    // reverses only key comparisons, not the record-number tie-break.
    bool KeyDescending = false;
};

// The new file of AppendToFileAndClose while it is written: records are
// gathered into pieces of about kPiece bytes for the sink.
struct TDbf::TStream {
    // 1 << 20 is 1048576 bytes; CopyRecordsFromFile also reads the old file in runs of about this
    // size.
    static constexpr size_t kPiece = size_t{1} << 20;

    // Points at the sink of the write under way; valid only inside the
    // ReplaceFileAtomicallyInPieces callback of WriteAppending.
    TFileSink* Sink = nullptr;
    std::string Piece;
    // Counts every record handed to Add, copied or posted; WriteAppending writes it into the final
    // header as the record count.
    uint32_t Records = 0;
    // Whether the table has an AutoInc field for posts to number.
    bool NumbersRecords = false;

    // Flushes once the piece reaches kPiece, so a piece can exceed it by up to one record; with
    // 100-byte records the 10486th record brings it to 1048600 bytes and triggers the flush.
    void Add(std::string_view record) {
        Piece.append(record);
        ++Records;
        if (Piece.size() >= kPiece) {
            Sink->Append(Piece);
            Piece.clear();
        }
    }
};

// An advisory lock on the table file for exclusive use.
struct TDbf::TLock {
    // -1 means no descriptor is held; closing the descriptor in the destructor drops the flock
    // taken through it.
    int Descriptor = -1;
    ~TLock() {
        if (Descriptor >= 0) ::close(Descriptor);
    }
};

namespace {

// Truncates to the stored name length and upper-cases ASCII letters, so every name comparison
// through it ignores case and any characters beyond that length.
std::string UpperName(std::string_view name) { return DbfFieldName(name); }

// Locks the file for exclusive use; nullptr when another holder has it.
std::unique_ptr<int> TryLock(const std::string& path) {
    // A read-only descriptor is enough for flock; the open itself failing (missing file, no
    // permission) raises rather than returning nullptr.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw EMervaneError("Could not open table " + path + ": " + std::strerror(errno));
    }
    // LOCK_NB makes flock fail at once instead of waiting; any failure of flock is returned as
    // nullptr, which callers report as the table being in use.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    // The caller owns the returned descriptor and must close it or hand it to a TLock.
    return std::make_unique<int>(descriptor);
}

[[noreturn]] void InUse(const std::string& path) {
    throw EMervaneError("Table " + path + " is in use (opened for exclusive use)");
}

// The largest value of each AutoInc field over the records noted; Apply
// raises each counter above it, so that a number is never handed out twice,
// whatever the descriptor says.
class TAutoIncScan {
  public:
    // Records the offset of each AutoInc field in layout order with a largest value of 0; Apply
    // relies on walking the fields in this same order.
    explicit TAutoIncScan(const TDbfLayout& layout) {
        for (const TDbfFieldLayout& field : layout.Fields) {
            if (field.Def.Type == TDbfFieldType::AutoInc) fields_.push_back({field.Offset, 0});
        }
    }
    bool Any() const { return !fields_.empty(); }
    void Note(const char* record) {
        for (TField& field : fields_) {
            const char* bytes = record + field.Offset;
            // Four zero bytes mean the field was never given a number, so such a field does not
            // count toward the largest value.
            if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) continue;
            field.Largest = std::max<int64_t>(field.Largest, dbf_internal::GetInteger(bytes));
        }
    }
    void Apply(TDbfLayout& layout) const {
        auto scanned = fields_.begin();
        for (TDbfFieldLayout& field : layout.Fields) {
            if (field.Def.Type != TDbfFieldType::AutoInc) continue;
            // The counter becomes the greatest of its stored value, one past the largest number
            // seen, and 1: stored 5 with largest 9 gives 10; stored 12 with largest 9 keeps 12; an
            // empty table with stored 0 gives 1.
            field.NextAutoInc = static_cast<uint32_t>(
                std::max<int64_t>({int64_t{field.NextAutoInc}, scanned->Largest + 1, int64_t{1}}));
            ++scanned;
        }
    }

  private:
    struct TField {
        size_t Offset;
        int64_t Largest;
    };
    std::vector<TField> fields_;
};

// Compares the key bytes of two records for one field.
int CompareField(const TDbfFieldLayout& field, const char* left, const char* right) {
    const char* a = left + field.Offset;
    const char* b = right + field.Offset;
    // Numeric and Float fields are decoded and compared as numbers, since their stored text would
    // not sort numerically byte by byte.
    if (field.Def.Type == TDbfFieldType::Numeric || field.Def.Type == TDbfFieldType::Float) {
        const TDbfValue first = dbf_internal::DecodeValue(field, a);
        const TDbfValue second = dbf_internal::DecodeValue(field, b);
        if (first.IsNull() || second.IsNull()) {
            // Null sorts before any number: first null and second not gives 0 - 1 = -1; both null
            // gives 0.
            return static_cast<int>(second.IsNull()) - static_cast<int>(first.IsNull());
        }
        return first.Number < second.Number ? -1 : (first.Number > second.Number ? 1 : 0);
    }
    // Every other stored form sorts like its values byte by byte, with null
    // (blanks or zero bytes) first.
    return std::memcmp(a, b, static_cast<size_t>(field.Def.Size));
}

}  // namespace

// ---- TDbfValue and names ---------------------------------------------------------

TDbfValue TDbfValue::OfText(std::string_view text) {
    TDbfValue value;
    value.Kind = TKind::Text;
    value.Text = std::string(text);
    return value;
}

TDbfValue TDbfValue::OfInteger(int64_t number) {
    TDbfValue value;
    value.Kind = TKind::Integer;
    value.Integer = number;
    return value;
}

TDbfValue TDbfValue::OfFloat(double number) {
    TDbfValue value;
    value.Kind = TKind::Float;
    value.Number = number;
    return value;
}

TDbfValue TDbfValue::OfBoolean(bool flag) {
    TDbfValue value;
    value.Kind = TKind::Boolean;
    value.Boolean = flag;
    return value;
}

TDbfValue TDbfValue::OfDateTime(double days) {
    TDbfValue value;
    value.Kind = TKind::DateTime;
    value.Number = days;
    return value;
}

// Values of different kinds never compare equal, so Integer 3 differs from Float 3.0; Locate
// converts a stored Integer when a Float is sought. The default case covers Float and DateTime,
// which both compare Number.
bool TDbfValue::operator==(const TDbfValue& other) const {
    if (Kind != other.Kind) return false;
    switch (Kind) {
        case TKind::Null:
            return true;
        case TKind::Text:
            return Text == other.Text;
        case TKind::Integer:
            return Integer == other.Integer;
        case TKind::Boolean:
            return Boolean == other.Boolean;
        default:
            return Number == other.Number;
    }
}

std::string DbfFieldName(std::string_view name) {
    // Cuts to kMaxNameLength before upper-casing; only ASCII a to z change, by subtracting 32 ('a'
    // 97 becomes 'A' 65).
    std::string upper(name.substr(0, dbf_internal::kMaxNameLength));
    for (char& character : upper) {
        if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
    }
    return upper;
}

// ---- TDbfField ----------------------------------------------------------------

TDbfField::TDbfField(TDbf* table, int index) : table_(table), index_(index) {}

// These accessors go through TDbf::Layout, whose vector::at throws std::out_of_range for an index
// outside the fields.
const std::string& TDbfField::FieldName() const { return table_->Layout(index_).Def.Name; }
TDbfFieldType TDbfField::DataType() const { return table_->Layout(index_).Def.Type; }
int TDbfField::Size() const { return table_->Layout(index_).Def.Size; }
int TDbfField::Decimals() const { return table_->Layout(index_).Def.Decimals; }

// In Edit or Append state ActiveRecord is the pending buffer, so the value read includes changes
// not yet posted; with no current record the value is null.
TDbfValue TDbfField::Value() const {
    const char* record = table_->ActiveRecord();
    if (record == nullptr) return TDbfValue::Null();
    const TDbfFieldLayout& layout = table_->Layout(index_);
    return dbf_internal::DecodeValue(layout, record + layout.Offset);
}

void TDbfField::SetValue(const TDbfValueRef& value) {
    if (table_->state_ != TDbfState::Edit && table_->state_ != TDbfState::Append) {
        throw EMervaneError("Table " + table_->DisplayName() + " is not in edit or append state");
    }
    // index_ was given by the open table, within its fields (Layout's
    // checked lookup is for callers with outside indexes).
    const TDbfFieldLayout& layout = table_->table_->Layout.Fields[static_cast<size_t>(index_)];
    // Only the pending buffer changes; the table image is untouched until Post copies the buffer
    // in, and Cancel discards it.
    dbf_internal::EncodeValue(layout, value, table_->pending_.data() + layout.Offset);
}

std::string TDbfField::AsString() const {
    const TDbfValue value = Value();
    char text[40];
    switch (value.Kind) {
        case TDbfValue::TKind::Text:
            return value.Text;
        case TDbfValue::TKind::Integer:
            return std::to_string(value.Integer);
        case TDbfValue::TKind::Boolean:
            return value.Boolean ? "True" : "False";
        case TDbfValue::TKind::Float:
        case TDbfValue::TKind::DateTime:
            std::snprintf(text, sizeof text, "%.15g", value.Number);
            return text;
        case TDbfValue::TKind::Null:
            break;
    }
    return "";
}

int64_t TDbfField::AsInteger() const {
    const TDbfValue value = Value();
    if (value.Kind == TDbfValue::TKind::Integer) return value.Integer;
    // The cast truncates toward zero: -2.7 gives -2. Boolean gives 1 or 0; Text, DateTime and Null
    // give 0.
    if (value.Kind == TDbfValue::TKind::Float) return static_cast<int64_t>(value.Number);
    return value.Kind == TDbfValue::TKind::Boolean ? value.Boolean : 0;
}

double TDbfField::AsFloat() const {
    const TDbfValue value = Value();
    if (value.Kind == TDbfValue::TKind::Integer) return static_cast<double>(value.Integer);
    // Text, Boolean and Null give 0.0; DateTime gives its day count.
    return value.Kind == TDbfValue::TKind::Float || value.Kind == TDbfValue::TKind::DateTime
               ? value.Number
               : 0.0;
}

bool TDbfField::AsBoolean() const {
    const TDbfValue value = Value();
    return value.Kind == TDbfValue::TKind::Boolean && value.Boolean;
}

// ---- TDbf: design properties ------------------------------------------------------

TDbf::TDbf() = default;

TDbf::~TDbf() {
    // Close throws when writing pending changes fails; a destructor must not let that escape, so
    // the failure is dropped here.
    try {
        Close();
    } catch (const std::exception&) {
        // The file keeps its previous contents; see the header.
    }
}

// Name, when set, is used in messages; otherwise the table file name is.
const std::string& TDbf::DisplayName() const { return Name.empty() ? tableName_ : Name; }

void TDbf::CheckActive() const {
    if (!Active()) throw EMervaneError("Table " + DisplayName() + " is not open");
}

void TDbf::CheckInactive() const {
    if (Active()) throw EMervaneError("Table " + DisplayName() + " is already open");
}

void TDbf::SetFilePath(const std::string& folder) {
    // Path, level, exclusivity and open mode decide how the file is read and locked, so they can
    // only change while the table is closed.
    CheckInactive();
    filePath_ = folder;
}

void TDbf::SetTableName(const std::string& fileName) {
    CheckInactive();
    tableName_ = fileName;
}

void TDbf::SetTableLevel(int level) {
    CheckInactive();
    tableLevel_ = level;
}

void TDbf::SetExclusive(bool value) {
    CheckInactive();
    exclusive_ = value;
}

void TDbf::SetOpenMode(TDbfOpenMode mode) {
    CheckInactive();
    openMode_ = mode;
}

std::string TDbf::FullPath() const { return JoinPath(filePath_, tableName_); }

const TDbfFieldLayout& TDbf::Layout(int index) const {
    // vector::at throws std::out_of_range for an index outside the fields, unlike the unchecked
    // lookup in TDbfField::SetValue.
    return table_->Layout.Fields.at(static_cast<size_t>(index));
}

std::string TDbf::IndexFieldNames() const {
    for (const TDbfIndexDef& index : indexDefs_) {
        // Index names match ignoring case; an unknown or empty index name gives an empty field
        // list.
        if (UpperName(index.Name) == UpperName(indexName_)) return index.Fields;
    }
    return "";
}

// ---- TDbf: life ---------------------------------------------------------------------

void TDbf::CreateTable() {
    CheckInactive();
    if (tableLevel_ != 7) throw EMervaneError("Only table level 7 is supported");
    // The layout is built from fieldDefs_ before the file is touched, so bad definitions fail
    // without changing anything.
    TDbfLayout layout = dbf_internal::LayoutFromDefs(fieldDefs_);
    const std::string path = FullPath();
    // An existing file is only replaced when no one holds it exclusively; the probe lock is
    // released straight away and is not kept.
    if (FileExists(path)) {
        std::unique_ptr<int> probe = TryLock(path);
        if (probe == nullptr) InUse(path);
        ::close(*probe);
    }
    // The file gets just a header with no records and the end-of-file byte; ReplaceFileAtomically
    // swaps it in as a whole.
    std::string image = dbf_internal::BuildHeader(layout);
    image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    ReplaceFileAtomically(path, image);
}

void TDbf::Open() {
    CheckInactive();
    if (tableLevel_ != 7) throw EMervaneError("Only table level 7 is supported");
    const std::string path = FullPath();
    if (!FileExists(path)) {
        // With omAutoCreate a missing file is first created empty from fieldDefs_ and then opened
        // like any other.
        if (openMode_ != TDbfOpenMode::omAutoCreate) {
            throw EMervaneError("Table file " + path + " does not exist");
        }
        CreateTable();
    }
    // The exclusive lock is kept in lock_ for the whole time the table is open; Close and
    // DropOpenState release it.
    if (exclusive_) {
        std::unique_ptr<int> descriptor = TryLock(path);
        if (descriptor == nullptr) InUse(path);
        lock_ = std::make_unique<TLock>();
        lock_->Descriptor = *descriptor;
    }
    // If reading or finishing fails, the half-built state and the lock are dropped, leaving the
    // table closed.
    TScopeExit closed([this] { DropOpenState(); });
    ReadFile();
    FinishOpening(false);
    closed.Dismiss();
}

void TDbf::OpenAsNew() {
    CheckInactive();
    if (tableLevel_ != 7) throw EMervaneError("Only table level 7 is supported");
    auto table = std::make_unique<TDbfOpenTable>();
    table->Layout = dbf_internal::LayoutFromDefs(fieldDefs_);
    // The image is a zeroed header of the layout's length plus the end-of-file byte; no file is
    // read, and WriteFile fills the header in.
    table->Image.assign(table->Layout.HeaderLength, '\0');
    table->Image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    table_ = std::move(table);
    TScopeExit closed([this] { DropOpenState(); });
    // Passing true marks the table dirty, so Close writes the file even when no record was added.
    FinishOpening(true);
    closed.Dismiss();
}

// What an opening that failed half-way leaves: a closed table.
void TDbf::DropOpenState() {
    // Unlike Close, nothing is written and the order state is left alone; FinishOpening and
    // ResetPosition set it again on the next open.
    state_ = TDbfState::Inactive;
    table_.reset();
    fields_.clear();
    filter_.reset();
    lock_.reset();
}

// The rest of opening, once table_ holds the layout and the records.
void TDbf::FinishOpening(bool changed) {
    BuildFields();
    state_ = TDbfState::Browse;
    dirty_ = changed;
    // The filter text was stored while closed; it is parsed only now, against the fields of the
    // opened layout, and a parse error fails the open.
    if (!filterText_.empty()) ParseFilter();
    // Resolves the stored index name to key fields of the new layout; an unknown index or missing
    // field throws here and the open is undone.
    SetIndexName(indexName_);
    current_ = -1;
    // No record is current yet; the first record needed runs ResolvePosition, which builds the
    // order and moves to the first visible record.
    positionPending_ = true;
}

void TDbf::ReadFile() {
    const std::string path = FullPath();
    std::string file = ReadWholeFile(path);
    TDbfLayout layout = dbf_internal::ParseLayout(file, path);
    // The image is kept in the form this driver writes: the shortest header
    // (its bytes are written anew from the layout) and the end-of-file byte
    // last. A file of that form becomes the image without a copy.
    auto table = std::make_unique<TDbfOpenTable>();
    // The shortest header: the fixed part, one descriptor per field and a one-byte terminator.
    const size_t headerLength =
        dbf_internal::kHeaderSize + dbf_internal::kDescriptorSize * layout.Fields.size() + 1;
    // The body length comes from the header's record count; widened with size_t before
    // multiplying.
    const size_t bodyLength = size_t{layout.RecordCount} * layout.RecordLength;
    if (layout.HeaderLength == headerLength) {
        // The file buffer is cut to header plus records, dropping its end-of-file byte and
        // anything after it, and then moved in without copying.
        file.resize(headerLength + bodyLength);
        table->Image = std::move(file);
    } else {
        table->Image.reserve(headerLength + bodyLength + 1);
        table->Image.assign(headerLength, '\0');
        // The records are copied out from behind the longer stored header; the new header part
        // stays zero until WriteFile fills it.
        table->Image.append(file, layout.HeaderLength, bodyLength);
        file.clear();
        // shrink_to_fit hands back the file buffer's memory at once, so two copies of a large file
        // are not kept.
        file.shrink_to_fit();
    }
    table->Image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    // RecordAt uses HeaderLength, so it must describe the image's header, not the file's, before
    // any record is read.
    layout.HeaderLength = headerLength;
    table->Layout = std::move(layout);
    table_ = std::move(table);
    TAutoIncScan scan(table_->Layout);
    if (scan.Any()) {
        // Deleted records are scanned too, so numbers they used are not handed out again.
        for (size_t record = 0; record < table_->Layout.RecordCount; ++record)
            scan.Note(RecordAt(record));
    }
    scan.Apply(table_->Layout);
}

void TDbf::BuildFields() {
    // One field object per layout field, identified by its index; rebuilt at each open because the
    // layout can differ.
    fields_.clear();
    for (size_t index = 0; index < table_->Layout.Fields.size(); ++index) {
        fields_.push_back(std::make_unique<TDbfField>(this, static_cast<int>(index)));
    }
}

void TDbf::Close() {
    if (!Active()) return;
    std::string failure;
    // A failed write is remembered rather than thrown at once, so the table is still closed and
    // its lock released; the message is thrown after.
    if (dirty_) {
        try {
            WriteFile();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    state_ = TDbfState::Inactive;
    table_.reset();
    fields_.clear();
    filter_.reset();
    lock_.reset();
    order_.clear();
    orderValid_ = false;
    current_ = -1;
    // Closed, the table reports both ends, as an empty open table does.
    eof_ = bof_ = true;
    pending_.clear();
    dirty_ = false;
    if (!failure.empty()) throw EMervaneError(failure);
}

void TDbf::Flush() {
    CheckActive();
    if (dirty_) WriteFile();
}

void TDbf::WriteFile() {
    // The header carries the current record count and AutoInc counters, so it is rebuilt from the
    // layout into the image's first bytes before each write.
    const std::string header = dbf_internal::BuildHeader(table_->Layout);
    std::memcpy(table_->Image.data(), header.data(), header.size());
    ReplaceFileAtomically(FullPath(), table_->Image);
    dirty_ = false;
    // The atomic replace leaves the old lock on the replaced file, so an exclusive table locks the
    // new file again.
    if (exclusive_) Relock();
}

// The replaced file is a new file: the lock moves to it.
void TDbf::Relock() {
    // The new lock is taken before the old TLock is destroyed by the assignment below.
    std::unique_ptr<int> descriptor = TryLock(FullPath());
    if (descriptor == nullptr) return;
    auto lock = std::make_unique<TLock>();
    lock->Descriptor = *descriptor;
    lock_ = std::move(lock);
}

// ---- TDbf: fields ------------------------------------------------------------------------

TDbfField* TDbf::FindField(std::string_view name) {
    // A closed table has no fields, so every name gives nullptr.
    if (!Active()) return nullptr;
    const std::string wanted = UpperName(name);
    for (const auto& field : fields_) {
        // Linear search, case ignored; with two names equal after upper-casing the first field
        // wins.
        if (UpperName(field->FieldName()) == wanted) return field.get();
    }
    return nullptr;
}

TDbfField& TDbf::FieldByName(std::string_view name) {
    TDbfField* field = FindField(name);
    if (field == nullptr) throw EMervaneError("Field not found : \"" + std::string(name) + "\"");
    return *field;
}

// ---- TDbf: records and order ----------------------------------------------------------

char* TDbf::RecordAt(size_t record) {
    // No bounds check: callers pass indexes below RecordCount. With RecordLength 50, record 2
    // starts at HeaderLength + 100.
    return table_->Image.data() + table_->Layout.HeaderLength +
           record * table_->Layout.RecordLength;
}

const char* TDbf::RecordAt(size_t record) const {
    return table_->Image.data() + table_->Layout.HeaderLength +
           record * table_->Layout.RecordLength;
}

bool TDbf::IsDeleted(size_t record) const {
    // The first byte of each record is its deletion flag.
    return static_cast<unsigned char>(RecordAt(record)[0]) == dbf_internal::kDeletedFlag;
}

bool TDbf::Visible(size_t record) const {
    if (IsDeleted(record)) return false;
    // The filter applies only while filtered_ is set and a filter text has been parsed; deleted
    // records are never visible.
    return !filtered_ || filter_ == nullptr || filter_->Accepts(RecordAt(record));
}

const char* TDbf::ActiveRecord() {
    // In Edit and Append the fields read and write the pending copy, not the image.
    if (state_ == TDbfState::Edit || state_ == TDbfState::Append) return pending_.data();
    if (state_ == TDbfState::Inactive) return nullptr;
    // Resolving here lets a field read right after open or a filter change see the first visible
    // record.
    ResolvePosition();
    if (current_ < 0) return nullptr;
    return RecordAt(static_cast<size_t>(current_));
}

void TDbf::SortOrder() {
    std::vector<const TDbfFieldLayout*>& keys = table_->KeyFields;
    if (keys.empty()) return;
    const bool descending = table_->KeyDescending;
    // Ties are broken by record number, so records with equal keys keep file order even though
    // std::sort is not stable; descending flips only the key comparisons.
    std::sort(order_.begin(), order_.end(), [&](uint32_t left, uint32_t right) {
        const char* a = RecordAt(left);
        const char* b = RecordAt(right);
        for (const TDbfFieldLayout* field : keys) {
            const int order = CompareField(*field, a, b);
            if (order != 0) return descending ? order > 0 : order < 0;
        }
        return left < right;
    });
}

void TDbf::EnsureOrder() {
    // order_ is reused until something invalidates it (Post, filter, index, Pack); Delete keeps it
    // valid by marking the record and skipping it in MoveToPosition.
    if (orderValid_) return;
    order_.clear();
    const size_t count = table_->Layout.RecordCount;
    for (size_t record = 0; record < count; ++record) {
        // Record numbers are stored as uint32_t, matching the 32-bit record count of the layout.
        if (Visible(record)) order_.push_back(static_cast<uint32_t>(record));
    }
    SortOrder();
    // Delete lowers this count as records are marked, so it tracks the live entries while order_
    // itself stays unchanged.
    liveInOrder_ = order_.size();
    orderValid_ = true;
    position_ = 0;
    if (current_ < 0) return;
    // The cursor stays on the same physical record after a rebuild as long as it is still visible.
    const auto found = std::find(order_.begin(), order_.end(), static_cast<uint32_t>(current_));
    if (found != order_.end()) {
        position_ = static_cast<size_t>(found - order_.begin());
    } else {
        // The current record left the visible set (edited out of the
        // filter): the cursor goes to the first visible record.
        MoveToPosition(0, true);
    }
}

// Makes the first live entry at or after (forward) or at or before the
// position current; without one the cursor is past that end.
void TDbf::MoveToPosition(size_t position, bool forward) {
    if (forward) {
        while (position < order_.size() && IsDeleted(order_[position])) ++position;
        if (position < order_.size()) {
            position_ = position;
            current_ = order_[position];
            eof_ = bof_ = false;
            return;
        }
    } else {
        // Moving backward from position 0 onto a deleted entry sets position to size(), meaning no
        // live entry was found.
        while (position < order_.size() && IsDeleted(order_[position])) {
            if (position == 0) {
                position = order_.size();
                break;
            }
            --position;
        }
        if (position < order_.size()) {
            position_ = position;
            current_ = order_[position];
            eof_ = bof_ = false;
            return;
        }
    }
    // With no live entry at all both ends are reported and nothing is current; otherwise only the
    // end moved past is set, and current_ and position_ stay as they were.
    if (liveInOrder_ == 0) {
        current_ = -1;
        eof_ = bof_ = true;
    } else if (forward) {
        eof_ = true;
    } else {
        bof_ = true;
    }
}

void TDbf::ResolvePosition() {
    // Only the first call after a reset does anything, and it goes to the first visible record.
    if (!positionPending_) return;
    positionPending_ = false;
    EnsureOrder();
    MoveToPosition(0, true);
    // Bof is reported true on the first record, as it is right after First.
    bof_ = true;
}

// Moving the cursor and the settings that reset it only mark the position as
// pending: the order is built when a record is first needed, so a table
// opened to append to is never sorted.
void TDbf::ResetPosition() {
    // current_ is cleared so EnsureOrder does not try to keep a record the new filter or order may
    // exclude.
    orderValid_ = false;
    current_ = -1;
    positionPending_ = true;
}

bool TDbf::Eof() {
    // Resolving first makes Eof and Bof answer for the data right after open or a reset, not for
    // the stale flags.
    if (Active()) ResolvePosition();
    return eof_;
}

bool TDbf::Bof() {
    if (Active()) ResolvePosition();
    return bof_;
}

int TDbf::RecNo() {
    if (Active()) ResolvePosition();
    // The physical record number counted from 1, not the position in the order: current_ 4 gives
    // 5; no current record gives 0.
    return current_ < 0 ? 0 : static_cast<int>(current_) + 1;
}

void TDbf::First() {
    CheckActive();
    // A pending edit or append is posted first, so moving the cursor never drops changes silently;
    // a failing post stops the move.
    if (state_ != TDbfState::Browse) Post();
    positionPending_ = true;
    ResolvePosition();
}

void TDbf::Last() {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    ResolvePosition();
    EnsureOrder();
    // Starts at the last entry and steps back over deleted ones; on an empty order position 0 is
    // passed and nothing is found.
    MoveToPosition(order_.empty() ? 0 : order_.size() - 1, false);
    // Eof is reported true after Last, while the last visible record is current.
    eof_ = true;
}

void TDbf::Next() {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    ResolvePosition();
    EnsureOrder();
    // With no current record Next only reports the end.
    if (current_ < 0) {
        eof_ = true;
        return;
    }
    bof_ = false;
    const size_t from = position_;
    MoveToPosition(position_ + 1, true);
    // When no live record follows, eof_ is set and current_ stays on the last record; position_ is
    // put back to that record's entry.
    if (eof_) position_ = from;
}

void TDbf::Prior() {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    ResolvePosition();
    EnsureOrder();
    // At the first entry or with nothing current, Prior only reports the start.
    if (current_ < 0 || position_ == 0) {
        bof_ = true;
        return;
    }
    eof_ = false;
    const size_t from = position_;
    MoveToPosition(position_ - 1, false);
    if (bof_) position_ = from;
}

bool TDbf::IsEmpty() {
    CheckActive();
    ResolvePosition();
    EnsureOrder();
    // Counts visible live records, so a filter that hides everything makes the table empty.
    return liveInOrder_ == 0;
}

int TDbf::RecordCount() {
    CheckActive();
    ResolvePosition();
    EnsureOrder();
    // Visible live records only; PhysicalRecordCount includes deleted records.
    return static_cast<int>(liveInOrder_);
}

int TDbf::PhysicalRecordCount() const {
    CheckActive();
    // While records are being appended in AppendToFileWithoutReading the image holds none, so this
    // count stays 0.
    return static_cast<int>(table_->Layout.RecordCount);
}

bool TDbf::Locate(std::string_view fieldName, const TDbfValue& value) {
    // FieldByName runs before CheckActive, so on a closed table the call fails with "Field not
    // found".
    TDbfField& field = FieldByName(fieldName);
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    ResolvePosition();
    EnsureOrder();
    const TDbfFieldLayout& layout = Layout(field.Index());
    // Searches in the current order from its start, so the first match in index and filter order
    // becomes current; without a match the cursor does not move.
    for (size_t position = 0; position < order_.size(); ++position) {
        const uint32_t record = order_[position];
        if (IsDeleted(record)) continue;
        TDbfValue stored = dbf_internal::DecodeValue(layout, RecordAt(record) + layout.Offset);
        // A stored Integer sought with a Float is compared as a Float, so 3 matches OfFloat(3.0);
        // other kind mismatches never match.
        if (stored.Kind == TDbfValue::TKind::Integer && value.Kind == TDbfValue::TKind::Float) {
            stored = TDbfValue::OfFloat(static_cast<double>(stored.Integer));
        }
        if (stored == value) {
            position_ = position;
            current_ = record;
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

// ---- TDbf: editing ------------------------------------------------------------------------

void TDbf::Append() {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    // Built at the first append after open or after the layout changed.
    std::string& blank = table_->BlankRecord;
    // The blank record is cached; its length differs from RecordLength on first use (empty) and
    // after widening changes the record length.
    if (blank.size() != table_->Layout.RecordLength) {
        blank.assign(table_->Layout.RecordLength, '\0');
        blank[0] = static_cast<char>(dbf_internal::kLiveFlag);
        for (const TDbfFieldLayout& field : table_->Layout.Fields) {
            // A default TDbfValueRef encodes each field's null form into the blank record.
            dbf_internal::EncodeValue(field, TDbfValueRef(), blank.data() + field.Offset);
        }
    }
    // The new record lives only in pending_ until Post adds it to the image or the stream.
    pending_.assign(blank);
    state_ = TDbfState::Append;
}

void TDbf::CheckNoUniqueIndex() const {
    for (const TDbfIndexDef& index : indexDefs_) {
        // Records added while streaming are not checked against one another or the copied records,
        // so tables with a primary or unique index are refused.
        if ((index.Options & (dbfPrimary | dbfUnique)) != 0) {
            throw EMervaneError("Table " + DisplayName() +
                                " has a unique index, so records cannot be appended to its file "
                                "without keeping them");
        }
    }
}

// The new file holds the image's live records, with deleted ones dropped, followed by whatever add
// posts; the table is closed afterwards even when add throws.
void TDbf::AppendToFileAndClose(const std::function<void()>& add) {
    CheckActive();
    CheckNoUniqueIndex();
    if (state_ != TDbfState::Browse) Post();
    WriteAppending(
        [this](TStream& stream) {
            const TDbfLayout& layout = table_->Layout;
            for (size_t record = 0; record < layout.RecordCount; ++record) {
                if (!IsDeleted(record)) {
                    stream.Add(std::string_view(RecordAt(record), layout.RecordLength));
                }
            }
        },
        add);
}

// Replaces the open table's file by its header, the records copyRecords
// hands to the stream, those add appends and posts, and the end byte; the
// table is closed afterwards, also after a failure.
void TDbf::WriteAppending(const std::function<void(TStream&)>& copyRecords,
                          const std::function<void()>& add) {
    // Whatever happens the table closes; the file holds either its old
    // contents or everything the table held plus the records added.
    TScopeExit closed([this] {
        // stream_ and dirty_ are cleared first so Close neither routes to a finished stream nor
        // writes the image over the file just written.
        stream_ = nullptr;
        dirty_ = false;
        Close();
    });
    // The sink callback writes the whole new file; if anything in it throws,
    // ReplaceFileAtomicallyInPieces is relied on to leave the old file, as the comment above
    // states.
    ReplaceFileAtomicallyInPieces(FullPath(), [&](TFileSink& sink) {
        const TDbfLayout& layout = table_->Layout;
        TStream stream;
        stream.Sink = &sink;
        // A piece is handed on once it reaches kPiece, so it never holds
        // more than kPiece plus one record: reserved once, it is never
        // copied to grow.
        stream.Piece.reserve(TStream::kPiece + layout.RecordLength);
        // A zero header of the right length holds the place; it is overwritten once the record
        // count is known.
        sink.Append(std::string(layout.HeaderLength, '\0'));
        copyRecords(stream);
        stream.NumbersRecords = std::any_of(
            layout.Fields.begin(), layout.Fields.end(),
            [](const TDbfFieldLayout& f) { return f.Def.Type == TDbfFieldType::AutoInc; });
        // While stream_ is set, Post sends appended records to the stream instead of the image,
        // and Edit and Delete are refused.
        stream_ = &stream;
        add();
        // A record appended but not posted by add is posted here rather than lost.
        if (state_ != TDbfState::Browse) Post();
        stream_ = nullptr;
        stream.Piece.push_back(static_cast<char>(dbf_internal::kEndOfFile));
        sink.Append(stream.Piece);
        TDbfLayout written = layout;
        written.RecordCount = stream.Records;
        // The final header carries the count of every record written, copied and appended.
        sink.Overwrite(0, dbf_internal::BuildHeader(written));
    });
    // Runs the close now instead of at scope end, so a failure in Close reaches the caller.
    closed.Run();
}

namespace {

// Reads count bytes of the file from the offset; raises "Could not read
// file" when they are not all there.
void ReadExactly(int descriptor, uint64_t offset, char* into, size_t count,
                 const std::string& path) {
    // pread may return fewer bytes than asked, so the loop continues; EINTR is retried and 0 bytes
    // means the file ended early.
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const std::string reason = got < 0 ? std::strerror(errno) : "the file is shorter";
            throw EMervaneError("Could not read file \"" + path + "\": " + reason);
        }
        into += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
}

uint64_t FileSizeOf(int descriptor, const std::string& path) {
    // Uses fstat on the open descriptor so the size belongs to the file being read.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        throw EMervaneError("Could not read file \"" + path + "\": " + std::strerror(errno));
    }
    return static_cast<uint64_t>(status.st_size);
}

}  // namespace

// The table opened from the file's header alone: its layout with no
// records in memory (RecordCount 0).
void TDbf::OpenHeaderFrom(int descriptor, const std::string& path) {
    // Reads only the header area, at most kMaxHeaderLength bytes, plus the last byte, so the
    // layout is checked without loading any records.
    const uint64_t size = FileSizeOf(descriptor, path);
    std::string head(static_cast<size_t>(std::min<uint64_t>(size, dbf_internal::kMaxHeaderLength)),
                     '\0');
    ReadExactly(descriptor, 0, head.data(), head.size(), path);
    char last = 0;
    // The last byte is passed for the end-of-file check; an empty file leaves it 0.
    if (size > 0) ReadExactly(descriptor, size - 1, &last, 1, path);
    TDbfLayout layout =
        dbf_internal::ParseLayoutOfFile(head, size, static_cast<unsigned char>(last), path);
    auto table = std::make_unique<TDbfOpenTable>();
    table->Layout = std::move(layout);
    table_ = std::move(table);
}

// Hands the live records of the open file to the stream, read a piece at a
// time, and sets the AutoInc counters as ReadFile does (over every record,
// deleted ones too).
void TDbf::CopyRecordsFromFile(TStream& stream, uint32_t records, size_t headerLength) {
    const size_t length = table_->Layout.RecordLength;
    // Records per read: with 300-byte records 1048576 / 300 gives 3495 (1048500 bytes); a record
    // longer than kPiece is still read one at a time.
    const size_t perPiece = std::max<size_t>(1, TStream::kPiece / length);
    TAutoIncScan scan(table_->Layout);
    std::string piece;
    for (uint32_t first = 0; first < records;) {
        const size_t count = std::min<size_t>(perPiece, records - first);
        piece.resize(count * length);
        // The offset is computed in uint64_t so many long records do not overflow 32 bits; reads
        // use the descriptor kept in lock_.
        ReadExactly(lock_->Descriptor, headerLength + uint64_t{first} * length, piece.data(),
                    piece.size(), FullPath());
        for (size_t at = 0; at < piece.size(); at += length) {
            const char* record = piece.data() + at;
            scan.Note(record);
            // Every record is scanned for AutoInc numbers but only live records go to the new
            // file.
            if (static_cast<unsigned char>(record[0]) != dbf_internal::kDeletedFlag) {
                stream.Add(std::string_view(record, length));
            }
        }
        first += static_cast<uint32_t>(count);
    }
    scan.Apply(table_->Layout);
}

// Appends to a file without loading its records; returns false, with the table closed and nothing
// written, when fieldDefs_ would change the record length.
bool TDbf::AppendToFileWithoutReading(const std::function<void()>& add) {
    CheckInactive();
    if (tableLevel_ != 7) throw EMervaneError("Only table level 7 is supported");
    CheckNoUniqueIndex();
    const std::string path = FullPath();
    // A TLock is made even without exclusive use because it keeps the descriptor
    // CopyRecordsFromFile reads from and closes it with the table.
    lock_ = std::make_unique<TLock>();
    // Any throw or the early false return drops the header-only state and the descriptor.
    TScopeExit closed([this] { DropOpenState(); });
    if (exclusive_) {
        std::unique_ptr<int> descriptor = TryLock(path);
        if (descriptor == nullptr) InUse(path);
        lock_->Descriptor = *descriptor;
    } else {
        lock_->Descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock_->Descriptor < 0) {
            throw EMervaneError("Could not open table " + path + ": " + std::strerror(errno));
        }
    }
    OpenHeaderFrom(lock_->Descriptor, path);
    TDbfLayout& layout = table_->Layout;
    // Records are copied byte for byte, which only works while the widened layout keeps the stored
    // record length.
    if (dbf_internal::WidenedLayout(layout, fieldDefs_).RecordLength != layout.RecordLength) {
        return false;
    }
    // The records stay on file: in memory the table holds none.
    const uint32_t onFile = layout.RecordCount;
    const size_t headerLength = layout.HeaderLength;
    // The in-memory image is an empty table with the shortest header, which WriteAppending's
    // header size and Post rely on.
    layout.RecordCount = 0;
    layout.HeaderLength =
        dbf_internal::kHeaderSize + dbf_internal::kDescriptorSize * layout.Fields.size() + 1;
    table_->Image.assign(layout.HeaderLength, '\0');
    table_->Image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    // The table is now open with no records in memory, so filter and index names are still checked
    // against the file's fields.
    FinishOpening(false);
    closed.Dismiss();
    // The stored record count and header length are captured here because the layout in memory has
    // been reset to an empty table.
    WriteAppending([&](TStream& stream) { CopyRecordsFromFile(stream, onFile, headerLength); },
                   add);
    return true;
}

// An appended record posted while AppendToFileAndClose runs: numbered and
// handed to the new file.
void TDbf::PostToStream() {
    // Without AutoInc fields the record is handed on as it stands; unique keys are not checked,
    // since CheckNoUniqueIndex refused such tables before streaming.
    if (!stream_->NumbersRecords) {
        stream_->Add(pending_);
        state_ = TDbfState::Browse;
        return;
    }
    SaveCounters();
    // If numbering throws because a counter is used up, the counters are put back and the record
    // stays pending.
    TScopeExit counters([&] { RestoreCounters(); });
    AssignAutoIncs();
    counters.Dismiss();
    stream_->Add(pending_);
    state_ = TDbfState::Browse;
}

void TDbf::CheckNotStreaming() const {
    if (stream_ != nullptr) {
        throw EMervaneError("Table " + DisplayName() +
                            " is being written with appended records only");
    }
}

void TDbf::Edit() {
    CheckActive();
    CheckNotStreaming();
    // Calling Edit while already editing or appending keeps the pending changes rather than
    // reloading the record.
    if (state_ == TDbfState::Edit || state_ == TDbfState::Append) return;
    ResolvePosition();
    EnsureOrder();
    if (current_ < 0) throw EMervaneError("Table " + DisplayName() + " is empty");
    const char* record = RecordAt(static_cast<size_t>(current_));
    // The record is copied so that changes made through fields can be dropped by Cancel.
    pending_.assign(record, table_->Layout.RecordLength);
    state_ = TDbfState::Edit;
}

// record is the slot being written, which is skipped; appends pass RecordCount so that no existing
// record is skipped.
void TDbf::CheckUniqueKeys(size_t record) const {
    for (const TDbfIndexDef& index : indexDefs_) {
        if ((index.Options & (dbfPrimary | dbfUnique)) == 0) continue;
        std::vector<const TDbfFieldLayout*> keys;
        for (const TDbfFieldLayout& field : table_->Layout.Fields) {
            // Splits the index's field list on ';': "A;B" gives "A" and "B"; the upper-cased part
            // is compared with the stored field name, so keys come in layout order.
            for (size_t start = 0; start <= index.Fields.size();) {
                const size_t end = std::min(index.Fields.find(';', start), index.Fields.size());
                if (UpperName(index.Fields.substr(start, end - start)) == field.Def.Name) {
                    keys.push_back(&field);
                }
                start = end + 1;
            }
        }
        for (size_t other = 0; other < table_->Layout.RecordCount; ++other) {
            if (other == record || IsDeleted(other)) continue;
            // An index whose names match no field has no keys and never reports a clash.
            bool same = !keys.empty();
            for (const TDbfFieldLayout* field : keys) {
                same = same && CompareField(*field, pending_.data(), RecordAt(other)) == 0;
            }
            if (same) {
                throw EMervaneError(
                    "Key violation: index " + index.Name + " of table " + DisplayName() +
                    " already holds " +
                    dbf_internal::DecodeValue(*keys[0], pending_.data() + keys[0]->Offset).Text);
            }
        }
    }
}

void TDbf::AssignAutoIncs() {
    for (TDbfFieldLayout& field : table_->Layout.Fields) {
        if (field.Def.Type != TDbfFieldType::AutoInc) continue;
        // A counter of 0 hands out 1; NextAutoInc 7 gives the field 7 and leaves 8. Any value set
        // on the field before posting is overwritten.
        const uint32_t number = std::max<uint32_t>(field.NextAutoInc, 1);
        // Numbers are stored as a signed 32-bit integer, so 2147483647 is the last one that fits.
        if (number > 2147483647u) {
            throw EMervaneError("Field " + field.Def.Name + " of table " + DisplayName() +
                                " has used every number");
        }
        dbf_internal::PutInteger(static_cast<int32_t>(number), pending_.data() + field.Offset);
        field.NextAutoInc = number + 1;
    }
}

void TDbf::SaveCounters() {
    // Saved in layout order, the same order RestoreCounters walks.
    std::vector<uint32_t>& saved = table_->SavedCounters;
    saved.clear();
    for (const TDbfFieldLayout& field : table_->Layout.Fields) {
        if (field.Def.Type == TDbfFieldType::AutoInc) saved.push_back(field.NextAutoInc);
    }
}

void TDbf::RestoreCounters() {
    auto saved = table_->SavedCounters.begin();
    for (TDbfFieldLayout& field : table_->Layout.Fields) {
        if (field.Def.Type == TDbfFieldType::AutoInc) field.NextAutoInc = *saved++;
    }
}

void TDbf::Post() {
    CheckActive();
    if (state_ != TDbfState::Edit && state_ != TDbfState::Append) {
        throw EMervaneError("Table " + DisplayName() + " is not in edit or append state");
    }
    // Only appends go to the stream; Edit and Delete refuse to run while streaming.
    if (stream_ != nullptr && state_ == TDbfState::Append) {
        PostToStream();
        return;
    }
    TDbfLayout& layout = table_->Layout;
    SaveCounters();
    const bool wasDirty = dirty_;
    std::string oldRecord;
    if (state_ == TDbfState::Append) {
        // If numbering or the key check throws, the counters are put back and the state stays
        // Append, so the caller can fix the record and post again.
        TScopeExit counters([&] { RestoreCounters(); });
        AssignAutoIncs();
        CheckUniqueKeys(layout.RecordCount);
        counters.Dismiss();
        std::string& image = table_->Image;
        // The end-of-file byte is taken off, the record added and the byte put back, keeping it
        // the image's last byte.
        image.pop_back();
        image.append(pending_);
        image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
        // The new record becomes current; positionPending_ is cleared so a pending reset does not
        // move the cursor to the first record.
        current_ = layout.RecordCount;
        positionPending_ = false;
        ++layout.RecordCount;
    } else {
        CheckUniqueKeys(static_cast<size_t>(current_));
        char* record = RecordAt(static_cast<size_t>(current_));
        oldRecord.assign(record, layout.RecordLength);
        std::memcpy(record, pending_.data(), layout.RecordLength);
    }
    const bool appended = state_ == TDbfState::Append;
    state_ = TDbfState::Browse;
    // The order is rebuilt on the next need; EnsureOrder keeps the cursor on current_ if the
    // record is visible.
    orderValid_ = false;
    dirty_ = true;
    // Without WriteThrough the change stays in memory until Flush, Close or a method that writes.
    if (!WriteThrough) return;
    // When the write fails the table stays as the file is: the change is
    // taken back.
    TScopeExit takeBack([&] {
        // Undoing an append cuts the record and the end byte (1 + RecordLength bytes) and puts the
        // end byte back.
        if (appended) {
            std::string& image = table_->Image;
            image.resize(image.size() - 1 - layout.RecordLength);
            image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
            current_ = -1;
            --layout.RecordCount;
        } else {
            std::memcpy(RecordAt(static_cast<size_t>(current_)), oldRecord.data(),
                        layout.RecordLength);
        }
        // Counters go back to their values before this post, so a failed write does not use up
        // numbers.
        RestoreCounters();
        dirty_ = wasDirty;
    });
    WriteFile();
    takeBack.Dismiss();
}

void TDbf::Cancel() {
    CheckActive();
    // Discards edits or a new record; in Browse state nothing changes.
    state_ = TDbfState::Browse;
    pending_.clear();
}

void TDbf::Delete() {
    CheckActive();
    CheckNotStreaming();
    // Deleting a record not yet appended just drops it.
    if (state_ == TDbfState::Append) {
        Cancel();
        return;
    }
    // Edits pending on the current record are dropped, not posted, before it is marked deleted.
    state_ = TDbfState::Browse;
    ResolvePosition();
    EnsureOrder();
    if (current_ < 0) throw EMervaneError("Table " + DisplayName() + " is empty");
    char* record = RecordAt(static_cast<size_t>(current_));
    const char oldFlag = record[0];
    // The record stays in the image, marked deleted, until Pack removes it; order_ keeps its entry
    // and cursor moves skip it.
    record[0] = static_cast<char>(dbf_internal::kDeletedFlag);
    const bool wasDirty = dirty_;
    dirty_ = true;
    if (WriteThrough) {
        TScopeExit takeBack([&] {
            record[0] = oldFlag;
            dirty_ = wasDirty;
        });
        WriteFile();
        takeBack.Dismiss();
    }
    // The live count drops by one here; a failed write throws above and this line is not reached.
    --liveInOrder_;
    // The next record becomes current, or the previous one after the last.
    const size_t from = position_;
    // The entry at the same position is now deleted, so the cursor moves to the next live one;
    // after deleting the last, it falls back to the previous live one.
    MoveToPosition(from, true);
    if (eof_ && liveInOrder_ > 0) {
        MoveToPosition(from, false);
        eof_ = false;
    }
}

// ---- TDbf: filter, indexes, maintenance -----------------------------------------------

void TDbf::ParseFilter() {
    // The filter is built against the current layout's fields, so it must be parsed again whenever
    // the layout changes.
    filter_ = filterText_.empty()
                  ? nullptr
                  : std::make_unique<dbf_internal::TDbfFilter>(filterText_, table_->Layout.Fields);
}

void TDbf::SetFilter(const std::string& text) {
    if (!Active()) {
        filterText_ = text;
        return;
    }
    std::unique_ptr<dbf_internal::TDbfFilter> parsed;
    if (!text.empty()) {
        // Parsed before anything changes, so an invalid filter throws with the old filter and any
        // pending edit left as they were.
        parsed = std::make_unique<dbf_internal::TDbfFilter>(text, table_->Layout.Fields);
    }
    if (state_ != TDbfState::Browse) Post();
    filterText_ = text;
    filter_ = std::move(parsed);
    ResetPosition();
}

void TDbf::SetFiltered(bool value) {
    // Turning the filter on or off changes the visible set, so the order is rebuilt and the cursor
    // goes back to the first record.
    filtered_ = value;
    if (!Active()) return;
    if (state_ != TDbfState::Browse) Post();
    ResetPosition();
}

void TDbf::SetIndexName(const std::string& name) {
    if (!Active()) {
        // While closed the name is only stored; FinishOpening checks it against the indexes and
        // fields.
        indexName_ = name;
        return;
    }
    std::vector<const TDbfFieldLayout*> keys;
    bool descending = false;
    if (!name.empty()) {
        const TDbfIndexDef* found = nullptr;
        for (const TDbfIndexDef& index : indexDefs_) {
            // The loop does not stop at a match, so with two indexes named alike the last one
            // wins.
            if (UpperName(index.Name) == UpperName(name)) found = &index;
        }
        if (found == nullptr) {
            throw EMervaneError("Index " + name + " not found in table " + DisplayName());
        }
        for (size_t start = 0; start <= found->Fields.size();) {
            const size_t end = std::min(found->Fields.find(';', start), found->Fields.size());
            const std::string fieldName = found->Fields.substr(start, end - start);
            start = end + 1;
            // Empty parts, as in "A;;B" or a trailing ';', are skipped.
            if (fieldName.empty()) continue;
            TDbfField* field = FindField(fieldName);
            // An unknown field throws before any state changes or pending edit is posted.
            if (field == nullptr) {
                throw EMervaneError("Index " + name + " of table " + DisplayName() +
                                    " names the missing field " + fieldName);
            }
            keys.push_back(&Layout(field->Index()));
        }
        descending = (found->Options & dbfDescending) != 0;
    }
    if (state_ != TDbfState::Browse) Post();
    indexName_ = name;
    table_->KeyFields = std::move(keys);
    table_->KeyDescending = descending;
    ResetPosition();
}

void TDbf::RegenerateIndexes() {
    CheckActive();
    // Only marks the order for a rebuild; keys are compared on each sort, so there is nothing else
    // to rebuild.
    orderValid_ = false;
}

void TDbf::Pack() {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    TDbfLayout& layout = table_->Layout;
    std::string& image = table_->Image;
    size_t kept = 0;
    for (size_t record = 0; record < layout.RecordCount; ++record) {
        if (IsDeleted(record)) continue;
        if (kept != record) {
            // Live records slide down over deleted ones; memmove allows the overlap. Flags live,
            // deleted, live move record 2 to slot 1 and keep 2.
            std::memmove(RecordAt(kept), RecordAt(record), layout.RecordLength);
        }
        ++kept;
    }
    const bool changed = kept != layout.RecordCount;
    layout.RecordCount = static_cast<uint32_t>(kept);
    image.resize(layout.HeaderLength + kept * layout.RecordLength);
    image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    ResetPosition();
    // The file is written only when records were removed or changes were pending, and this happens
    // regardless of WriteThrough.
    if (changed || dirty_) WriteFile();
}

void TDbf::EmptyTable() {
    CheckActive();
    // A pending edit or append is discarded, not posted, since every record is about to go.
    if (state_ != TDbfState::Browse) Cancel();
    TDbfLayout& layout = table_->Layout;
    layout.RecordCount = 0;
    table_->Image.resize(layout.HeaderLength);
    table_->Image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    ResetPosition();
    // Emptying is written at once, whatever WriteThrough says.
    WriteFile();
}

bool TDbf::WidenCharacterFields(const std::vector<TDbfFieldDef>& defs) {
    CheckActive();
    if (state_ != TDbfState::Browse) Post();
    const TDbfLayout& layout = table_->Layout;
    TDbfLayout widened = dbf_internal::WidenedLayout(layout, defs);
    // False means no field changed length, and the file is left unchanged.
    if (widened.RecordLength == layout.RecordLength) return false;
    // A record longer than 65535 bytes is refused before anything is converted.
    if (widened.RecordLength > 0xFFFF) {
        throw EMervaneError(
            "The fields of table " + DisplayName() +
            " cannot be widened: a record would be longer than a dBase table allows");
    }
    // The view points into the old image, which stays alive in wider until the swap below
    // completes.
    const std::string_view records(table_->Image.data() + layout.HeaderLength,
                                   size_t{layout.RecordCount} * layout.RecordLength);
    auto wider = std::make_unique<TDbfOpenTable>();
    wider->Image.assign(layout.HeaderLength, '\0');
    wider->Image.append(dbf_internal::ConvertedRecords(records, layout, widened));
    wider->Image.push_back(static_cast<char>(dbf_internal::kEndOfFile));
    wider->Layout = std::move(widened);
    // After the swap WriteFile writes the widened table; on failure the swap back restores the old
    // table and its image.
    std::swap(table_, wider);
    try {
        WriteFile();
    } catch (...) {
        std::swap(table_, wider);
        throw;
    }
    // The filter and the index keys point at the old layout's fields.
    if (!filterText_.empty()) ParseFilter();
    SetIndexName(indexName_);
    return true;
}
