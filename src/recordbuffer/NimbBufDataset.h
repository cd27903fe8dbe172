#pragma once
// TNimbBufDataset: the dataset that holds all its records in memory.
//
// Records are blocks that carry one pair of links (predecessor, successor)
// per index slot, so every index is a doubly linked list threaded through the
// records. Index 0 is "DEFAULT_ORDER" (the order of appending and
// inserting), index 1 the unnamed field-list index behind IndexFieldNames,
// further indexes come from AddIndex. MaxIndexesCount (at least 2, default 2)
// is the number of link slots per record and so the most indexes an open
// dataset holds.
//
// Numbering: CreateDataset switches numbering on (next value 1); each posted
// new record gives the first AutoInc field the next value. A cancelled insert
// consumes no number. Close switches numbering off; Open of a dataset that
// already has its field objects keeps it off.
//
// Derived datasets (the query dataset) hook in through the protected step
// functions below; each runs right after the event it is named after.
//
// Messages raised (EMervaneError), exactly:
//   "Operation cannot be performed on an inactive dataset"
//   "Operation cannot be performed on an active dataset"
//   "Operation not allowed, dataset \"%s\" is not in an edit or insert state."
//   "Field %s cannot be modified, it is read-only."
//   "Could not find the requested record."
//   "Can not create a dataset when there are no fielddefinitions or fields defined"
//   "Missing (compatible) underlying dataset, can not open"
//   "Fieldtype %s is not supported"
//   "The minimum amount of indexes is 1"
//   "There are no fields selected to base the index on"
//   "The maximum amount of indexes is reached"
//   "Field \"%s\" has an invalid field type (%s) to base index on."
//   "Applying updates is not supported by this TDataset descendent"
//   "Cannot modify a read-only dataset."
//   "Cannot perform this operation on an empty dataset" (Delete)
//   "Field not found : \"%s\"" (unknown names in field lists)
//   the filter parser's messages (FilterParser.h).
// A failing operation leaves records, state and settings as they were, except
// that a failing Open leaves the dataset closed.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/DataSet.h"
#include "recordbuffer/IndexDefs.h"

class TNimbBufDatasetParser;
struct TFilterField;
namespace recordbuffer_internal {
class TRecordStore;
class TBufIndex;
class TKeyBuckets;
struct TBufRecord;
}  // namespace recordbuffer_internal

class TNimbCustomBufDataset : public TDataSet {
  public:
    TNimbCustomBufDataset();
    ~TNimbCustomBufDataset() override;

    // ---- set-up --------------------------------------------------------
    // Prepares an empty dataset and opens it. The dataset must be closed.
    // Without field objects (or without definitions) the missing side is
    // derived from the other and numbering starts at 1.
    void CreateDataset();
    void Open() override;
    void Close() override;

    int MaxIndexesCount() const { return maxIndexesCount_; }
    // Closed dataset only; at least 2.
    void SetMaxIndexesCount(int count);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    // Always raises "Applying updates is not supported by this TDataset descendent".
    void ApplyUpdates();
    // The next number the numbered field receives; -1 while numbering is off.
    int NextAutoIncValue() const { return nextAutoInc_; }

    // ---- TDataSet ------------------------------------------------------
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return eof_; }
    bool Bof() const override { return bof_; }
    bool IsEmpty() const override;
    int RecNo() const override;
    void SetRecNo(int recNo) override;
    int RecordCount() const override { return recordCount_; }
    void Append() override;
    void Insert() override;
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;
    void CheckBrowseMode() override;
    using TDataSet::Locate;
    using TDataSet::Lookup;
    // Uses a binary search when the current index orders the key fields
    // (same fields first, compatible letter-case rule, no partial key); a
    // scan of the current order otherwise.
    bool Locate(std::string_view keyFields, const std::vector<TVariant>& keyValues,
                TLocateOptions options = 0) override;
    TVariant Lookup(std::string_view keyFields, const std::vector<TVariant>& keyValues,
                    std::string_view resultFields) override;
    TBookmark GetBookmark() const override;
    void GotoBookmark(const TBookmark& bookmark) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    // Parses at once when open; a text that does not parse raises the
    // parser's message and leaves the previous filter in force.
    void SetFilter(const std::string& text) override;
    void SetFiltered(bool value) override;
    // Keeps the records; re-applies the filter and re-reads the visible rows,
    // staying on the current record when it is still visible.
    void Refresh() override;
    // Refresh followed by First, what a master's scroll does to its detail.
    // When nothing can tell which record Refresh settled on (no control
    // shown, no BeforeScroll handler, no filter text or OnFilterRecord, and
    // record tests without effects, see RecordTestsAreQuiet) only First's
    // walk runs: the same record, events and state at the end.
    void RefreshThenFirst();
    int VisibleRecordCount() const override;
    TVariant ReadVisibleField(int row, int fieldIndex) const override;
    // ReadVisibleField without the copy: the stored value (a null value for
    // positions out of range), valid until the dataset changes.
    const TVariant& VisibleCell(int row, int fieldIndex) const;
    // The stored values of a visible row by definition position (a field's
    // FieldDefIndex), or nullptr for a row out of range; valid until the
    // dataset changes. For walks over every value of many rows.
    const TVariant* VisibleRowCells(int row) const;
    int CurrentVisibleRow() const override;
    // The stored values of the current record by definition position, or
    // nullptr without one; what the fields read in browse state. For walks
    // that read every value of the records they move over.
    const TVariant* CurrentRecordCells() const;
    void MoveToVisibleRow(int row) override;

    // ---- indexes -------------------------------------------------------
    // Field list of the current sort order: empty selects "DEFAULT_ORDER";
    // otherwise the field-list index takes the fields, is rebuilt (stable
    // merge sort of "DEFAULT_ORDER") and becomes current. An unknown field
    // raises and changes nothing. Reads empty unless the field-list index
    // is current.
    std::string IndexFieldNames() const;
    void SetIndexFieldNames(const std::string& fields);
    // Name of the current index; empty selects "DEFAULT_ORDER"; an unknown
    // name changes nothing. The current record stays current.
    std::string IndexName() const;
    void SetIndexName(const std::string& name);
    // Adds an index in the next slot (built at once on an open dataset; the
    // current index does not change). See the messages above.
    void AddIndex(const std::string& name, const std::string& fields, TIndexOptions options = 0,
                  const std::string& descFields = "", const std::string& caseInsFields = "");
    // The column-title sort: toggles between fieldName + "__IdxA" and
    // fieldName + "__IdxD" (created on first use). False when the dataset
    // has no such field.
    bool SortByField(const std::string& fieldName);
    // Rebuilt from the index list on each call.
    const TIndexDefs& IndexDefs() const;

    // ---- writing fields of many records (calculations) -------------------
    // True when Edit, storing values into these fields and Post of the
    // current record would run no event handler, tell no data source
    // anything and leave every record where it lies and shown or hidden:
    // the dataset is open in browse state and writable, with a current
    // record; no filter text or OnFilterRecord tests while filtered; no
    // handler of BeforeEdit, AfterEdit, BeforePost, AfterPost or AfterScroll
    // is assigned; no data source listens; the fields are bound, writable
    // and read by no index, no key map and (while filtered) no record test
    // of the derived dataset; and the derived dataset's steps of an edit do
    // nothing but what QuietEditStep does.
    bool EditsQuietly(const std::vector<TField*>& fields) const;
    // Edit, the stores and Post of the current record for fields of which
    // EditsQuietly holds: the same cells, state and flags. The values are
    // numbers, booleans or null (stored as SetValue converts them).
    void StoreQuietly(const std::vector<TField*>& fields, const std::vector<TVariant>& values);

  protected:
    // Sets the number the next numbered record receives (a loader that keeps
    // stored numbers). No effect while numbering is off.
    void SetNextAutoIncValue(int value) {
        if (nextAutoInc_ >= 0) nextAutoInc_ = value;
    }

    // ---- extension steps for derived datasets ----------------------------
    // Each runs right after the named event; exceptions propagate like the
    // event's own.
    virtual void BeforeInsertStep() {}  // after BeforeInsert
    virtual void NewRecordStep() {}     // after OnNewRecord
    virtual void AfterInsertStep() {}   // after AfterInsert
    virtual void BeforeEditStep() {}    // after BeforeEdit
    virtual void BeforePostStep() {}    // after BeforePost
    // After AfterPost; postedEdit tells an edited record from a new one.
    virtual void AfterPostStep(bool /*postedEdit*/) {}
    virtual void BeforeDeleteStep() {}  // after BeforeDelete
    virtual void AfterDeleteStep() {}   // after AfterDelete
    virtual void AfterScrollStep() {}   // after AfterScroll
    // True when BeforeEditStep, BeforePostStep, AfterPostStep(true) and the
    // AfterScrollStep it leads to would do nothing but what QuietEditStep does.
    virtual bool EditStepsAreQuiet() const { return true; }
    // What those steps do for an edit that StoreQuietly makes, run before
    // the cells change.
    virtual void QuietEditStep() {}
    // Applied to a record the filter (OnFilterRecord and the filter text)
    // accepted, with the dataset in filter state and the tested record as
    // the active record. Only consulted while Filtered is true.
    virtual bool AcceptRecordStep() { return true; }
    // True when AcceptRecordStep has no effect besides its answer.
    virtual bool RecordTestsAreQuiet() const { return true; }
    // True when AcceptRecordStep may read the cell (definition position).
    virtual bool RecordTestReads(int /*cell*/) const { return false; }
    // True when AfterScrollStep leaves nothing behind that the step of the
    // next move does not redo (a derived dataset whose step refreshes its
    // details: each refresh leaves no trace, see RefreshLeavesNoTrace).
    virtual bool AfterScrollStepLeavesNoTrace() const { return true; }
    // True when moving the cursor leaves nothing behind but where it ends,
    // so that two moves in a row end as the second alone does: no scroll
    // handler, no control shown, and an after-scroll step without trace.
    bool MoveLeavesNoTrace() const;
    // True when RefreshThenFirst leaves nothing behind but where the cursor
    // ends and the views it invalidates: browse state (nothing to post),
    // no filter text or OnFilterRecord (errors or effects that depend on
    // the records tested), quiet record tests and moves without trace.
    bool RefreshLeavesNoTrace() const;
    // Optional narrowing of filtered walks, for a derived dataset whose
    // record test accepts only records that hold exactly the given values
    // (equal as stored): it fills cells (definition positions) and keys
    // (each of its field's stored kind) and returns true. Navigation,
    // Refresh and the visible rows then test only the records holding those
    // values and take every other record as rejected without testing it:
    // when the current index leads with exactly those cells they are found
    // as a key range by binary search, otherwise through a map from values
    // to records built once and kept until a record is added, removed,
    // moved or changes one of those cells. Sound only when testing a
    // rejected record has no effect besides its answer.
    virtual bool FilterKeyRange(std::vector<int>& /*cells*/,
                                std::vector<TVariant>& /*keys*/) const {
        return false;
    }
    // Runs AfterScroll and AfterScrollStep.
    void DoAfterScroll();

    // ---- appending many records (loads and copies) -----------------------
    // True when appending a record and posting it would run no event
    // handler and tell no data source anything: the dataset is open in
    // browse state and writable, no handler of BeforeInsert, BeforeScroll,
    // OnNewRecord, AfterInsert, AfterScroll, BeforePost or AfterPost is
    // assigned and no data source listens. Append, the values and Post can
    // then be AppendQuietly, the values and PostQuietly: the same records,
    // order, numbering, state, flags and current record at every step.
    // Of the step hooks they run only NewRecordStep (the numbering a record
    // is born with); a derived dataset that calls them does what its other
    // hooks would have done itself.
    bool AppendsQuietly() const;
    // Append without its events and hooks but NewRecordStep: a pending
    // record at the end, insert state, not modified.
    void AppendQuietly();
    // Post of the record AppendQuietly began, without its events and hooks.
    void PostQuietly();
    // Room in the kept views for count more records, for a loader that is
    // about to append that many: the views then grow once instead of by
    // doubling, which on a large table copies them several times into fresh
    // memory. Changes nothing else.
    void ReserveForAppends(size_t count);

    const TVariant& ActiveCell(int defIndex) const override;
    // Appends what every field reads, in field order; in browse state taken
    // from the current record's cells, long texts pointing at the record
    // store's copy instead of copying it: valid only while the dataset
    // stays open, so the holder must let them go before Close reaches this
    // class.
    void AppendFieldValuesWhileOpen(std::vector<TVariant>& values) const;
    void StoreCell(int defIndex, TVariant value) override;
    // StoreCell(defIndex, TVariant(text)), with a long text stored as the
    // record store's copy of it, which is what Post would make of it: for
    // loaders, whose long texts then need no block of their own on the way.
    void StoreTextCell(int defIndex, std::string_view text);
    // The pending record's cell, for a value that a loader builds in place:
    // assigning a value to it does what StoreCell does.
    TVariant& PendingCell(int defIndex) {
        SetModified(true);
        return editBuffer_.at(static_cast<size_t>(defIndex));
    }
    void ControlsReenabled() override;

  private:
    using TBufRecord = recordbuffer_internal::TBufRecord;
    using TBufIndex = recordbuffer_internal::TBufIndex;
    // Records of one key, in the current order (see KeyBucket).
    using TRecordSpan = std::span<TBufRecord* const>;

    void CheckActive() const;
    void CheckInactive() const;
    void CheckBrowsable();
    void OpenCursor();
    void ParseFilterText(const std::string& text, std::unique_ptr<TNimbBufDatasetParser>& parser);
    std::shared_ptr<const std::vector<TFilterField>> FilterFields() const;
    void EnsureBuiltInIndexes();
    TBufIndex& CurrentIndex() const;
    void ResolveDeferred() const;
    void ResolveAllDeferred() const;
    bool Accepts(TBufRecord* record) const;
    // Which ends of the key range a caller walking from near needs: both,
    // only those from near on (first is then near's position), or only
    // those up to near (last is then just after near).
    enum class TKeyRangeEnds { Both, FromNear, ToNear };
    bool VisibleKeyRange(size_t& first, size_t& last, std::optional<TRecordSpan>& bucket,
                         TBufRecord* near = nullptr,
                         TKeyRangeEnds ends = TKeyRangeEnds::Both) const;
    TRecordSpan KeyBucket(const std::vector<int>& cells, const std::vector<TVariant>& keys) const;
    std::vector<TBufRecord*> WalkForBucket(const std::vector<TVariant>& keys) const;
    TBufRecord* FirstVisibleFrom(TBufRecord* record) const;
    TBufRecord* LastVisibleFrom(TBufRecord* record) const;
    void MoveTo(TBufRecord* record);
    void BeginNewRecord(bool append);
    // The pending record of Append or Insert from OnNewRecord to its
    // numbering; dropped again when either fails.
    void StartNewRecord(bool append);
    void PostNew();
    void PostEdit();
    // True when the pending edit gives the record's cell another value.
    bool EditChangesCell(const TVariant* cells, int cell) const;
    void LinkNewRecord(TBufRecord* record);
    void InvalidateRows() const;
    void EnsureOrder() const;
    void RebuildOrder(bool rowsToo) const;
    void StartEmptyViews();
    void FilteredRowsMayHaveChanged() const;
    void EnsurePositions() const;
    void EnsureRowNumbers() const;
    // The record's visible row (RowPos, numbered first when out of date);
    // -1 while the rows are not valid.
    int RowNumberOf(TBufRecord* record) const;
    bool PlaceNewInOrder(TBufRecord* record);
    void PlaceMovedInOrder(TBufRecord* record);
    void RemoveFromOrder(TBufRecord* record);
    void EnsureRows() const;
    void PublishChange(TBufRecord* record, int oldRow, bool rowsWereValid);
    void ResetViews();
    void ReReadVisible();
    // The record Locate moves to, without moving; nullptr when none.
    TBufRecord* LocateRecord(std::string_view keyFields, const std::vector<TVariant>& keyValues,
                             TLocateOptions options) const;
    TBufRecord* FindFirstMatch(const std::vector<int>& defIndexes,
                               const std::vector<TVariant>& keys, TLocateOptions options) const;
    void BuildIndexPlan(TBufIndex& index) const;

    int maxIndexesCount_ = 2;
    bool readOnly_ = false;
    int nextAutoInc_ = -1;
    int autoIncDef_ = -1;
    int recordCount_ = 0;
    uint64_t openSerial_ = 0;

    std::unique_ptr<recordbuffer_internal::TRecordStore> store_;
    std::vector<std::unique_ptr<TBufIndex>> indexes_;
    int currentIndex_ = 0;
    std::unique_ptr<TNimbBufDatasetParser> filterParser_;
    mutable TIndexDefs indexDefs_;

    TBufRecord* current_ = nullptr;       // current record (browse), null when none visible
    TBufRecord* filterRecord_ = nullptr;  // the record a running filter tests
    bool eof_ = true;
    bool bof_ = true;
    std::vector<TVariant> editBuffer_;    // the pending record in edit and insert state
    std::vector<TVariant> quietStores_;   // StoreQuietly's converted values
    bool insertAppends_ = false;          // pending insert goes to the end (Append)
    TBufRecord* insertBefore_ = nullptr;  // pending insert goes before this record

    // Derived views of the current index, rebuilt lazily.
    mutable std::vector<TBufRecord*> order_;  // all records, current order
    mutable bool orderValid_ = false;
    mutable bool positionsValid_ = false;  // OrderPos of every record matches order_
    // The order was read since its last change: keeping it up to date by a
    // search and a vector move is then cheaper than a rebuild on the next
    // read. Changes in a row without reads just mark it out of date.
    mutable bool orderInUse_ = false;
    // Where the last indexed search of order_ ended: any position is a
    // sound start for the next one (FindFirstMatch), a near one a cheap one.
    mutable size_t searchHint_ = 0;
    mutable std::vector<TBufRecord*> rows_;  // visible records, current order
    mutable bool rowsValid_ = false;
    // RowPos of every record matches rows_ (hidden records: -1) while the
    // rows are valid; only an unfiltered dataset's rows, copied from the
    // order, leave it out of date until a row number is asked for.
    mutable bool rowNumbersValid_ = true;
    // Records by the values of some cells (FilterKeyRange without a leading
    // index), each list in the current order; valid while changeStamp_
    // equals bucketStamp_. Until bucketsComplete_, only the keys asked for
    // so far have lists (walkedBuckets_, by their written key, see
    // KeyBucket); then keyBuckets_ holds every key's.
    mutable std::vector<std::pair<std::string, std::vector<TBufRecord*>>> walkedBuckets_;
    mutable std::unique_ptr<recordbuffer_internal::TKeyBuckets> keyBuckets_;
    mutable std::vector<int> bucketCells_;
    mutable uint64_t bucketStamp_ = 0;
    mutable bool bucketsComplete_ = false;
    mutable uint64_t changeStamp_ = 1;
    // Working lists of VisibleKeyRange and KeyBucket, kept between calls so
    // that a filtered walk does not allocate them at every step (neither
    // function is re-entered while it uses them).
    mutable std::vector<int> rangeCells_;
    mutable std::vector<TVariant> rangeKeys_;
    mutable std::vector<const TVariant*> rangeKeyInPlan_;
    mutable std::string bucketProbe_;
    mutable std::shared_ptr<const std::vector<TFilterField>> filterFields_;
};

// The published dataset class.
class TNimbBufDataset : public TNimbCustomBufDataset {
  public:
    TNimbBufDataset() = default;
};
