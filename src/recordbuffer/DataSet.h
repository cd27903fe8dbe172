#pragma once
// TDataSet: the dataset contract every table of the program follows.
//
// A dataset is a cursor over records of typed fields. It has ordered field
// definitions, one field object per definition, a state and a current record.
// Navigation (First, Next, Last, Prior, Eof, Bof, RecNo) walks the visible
// records (those the filter accepts) in the order of the current index.
// Appending, inserting and editing go through a pending record that Post
// stores and Cancel drops. Several field names are joined by ";".
//
// Events are assignable callbacks, each given the dataset. An exception
// raised in a Before event (EMervaneError, or the silent EAbort of
// platform/Error.h) stops the operation and reaches the caller; the dataset
// stays as it was before the operation.
//
// Order of events per operation (the step hooks of TNimbCustomBufDataset run
// right after the event they follow):
//   Open    BeforeOpen, (open), AfterOpen, AfterScroll
//   Close   BeforeClose, (close, pending changes dropped), AfterClose
//   Append/Insert  (CheckBrowseMode), BeforeInsert, BeforeScroll, (state insert),
//           OnNewRecord, AfterInsert, AfterScroll
//   Edit    BeforeEdit, (state edit), AfterEdit
//   Post    BeforePost, (store, state browse), AfterPost
//   Cancel  BeforeCancel, (drop, state browse), AfterCancel
//   Delete  BeforeDelete, BeforeScroll, (remove), AfterDelete, AfterScroll
//   First/Next/Prior/Last/RecNo write/GotoBookmark/successful Locate:
//           (CheckBrowseMode), BeforeScroll, (move), AfterScroll
//
// Data sources (DataSource.h) attached to the dataset receive the change
// notifications described there; DisableControls/EnableControls are counted.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/DataSource.h"
#include "recordbuffer/Field.h"
#include "recordbuffer/Variant.h"

enum class TDataSetState { Inactive, Browse, Edit, Insert, Filter };

// Locate options (bit set).
enum TLocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using TLocateOptions = unsigned;

// Filter options (bit set).
enum TFilterOption : unsigned { foCaseInsensitive = 1u, foNoPartialCompare = 2u };
using TFilterOptions = unsigned;

// A remembered record. Plain value; FreeBookmark only exists for symmetry.
// An empty bookmark (no current record) is never valid.
struct TBookmark {
    const void* Record = nullptr;
    uint64_t Generation = 0;
    uint64_t OpenSerial = 0;
    bool IsEmpty() const { return Record == nullptr; }
};

using TDataSetNotifyEvent = std::function<void(class TDataSet&)>;
using TFilterRecordEvent = std::function<void(class TDataSet&, bool& accept)>;

class TDataSet {
  public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The dataset's name, used in messages.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // ---- fields --------------------------------------------------------
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const { return *fields_.at(index); }
    // The field object with that name (ASCII case ignored), or nullptr.
    TField* FindField(std::string_view name) const;
    // Raises "Field not found : \"<name>\"" when absent.
    TField& FieldByName(std::string_view name) const;
    // Drops the field objects and creates one per definition, in definition
    // order. Display properties of old fields are carried over by name.
    // The dataset must be closed ("Operation cannot be performed on an active dataset").
    void CreateFieldsFromDefs();
    // Appends a field object for a definition-like description (fields
    // without definitions are allowed until the dataset opens).
    TField& AddField(const TFieldDef& description);
    // Drops every field object (dataset closed).
    void ClearFields();
    // Replaces the definitions by ones derived from the field objects (dataset closed).
    void FieldDefsFromFields();

    // ---- state ---------------------------------------------------------
    virtual bool Active() const { return state_ != TDataSetState::Inactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    // True after a field was written in the current edit or insert.
    bool Modified() const { return modified_; }

    virtual void Open() = 0;
    virtual void Close() = 0;

    // ---- navigation ----------------------------------------------------
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    // No visible record.
    virtual bool IsEmpty() const = 0;
    // 1-based position of the current record in the current order, ignoring
    // the filter; 0 without a current record or while inserting.
    virtual int RecNo() const = 0;
    // Moves to the n-th record of the current order; raises
    // "Could not find the requested record." when there are fewer.
    virtual void SetRecNo(int recNo) = 0;
    // All records held, whatever the filter hides.
    virtual int RecordCount() const = 0;

    // ---- editing -------------------------------------------------------
    virtual void Append() = 0;
    virtual void Insert() = 0;
    virtual void Edit() = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Delete() = 0;
    // In edit or insert state: Post when modified, else Cancel.
    virtual void CheckBrowseMode() = 0;

    // ---- searching -----------------------------------------------------
    // Key fields joined by ";", one value per key field. True and moves to
    // the first matching visible record in the current order; false leaves
    // the position unchanged. Raises on a closed dataset
    // ("Operation cannot be performed on an inactive dataset") and for an
    // unknown field.
    virtual bool Locate(std::string_view keyFields, const std::vector<TVariant>& keyValues,
                        TLocateOptions options = 0) = 0;
    bool Locate(std::string_view keyFields, const TVariant& keyValue, TLocateOptions options = 0) {
        return Locate(keyFields, std::vector<TVariant>{keyValue}, options);
    }
    // The value of the result field(s) of the first match (an Array value
    // for several result fields), null when none. The position is kept.
    virtual TVariant Lookup(std::string_view keyFields, const std::vector<TVariant>& keyValues,
                            std::string_view resultFields) = 0;
    TVariant Lookup(std::string_view keyFields, const TVariant& keyValue,
                    std::string_view resultFields) {
        return Lookup(keyFields, std::vector<TVariant>{keyValue}, resultFields);
    }

    // ---- bookmarks -----------------------------------------------------
    virtual TBookmark GetBookmark() const = 0;
    // Raises "Could not find the requested record." for an invalid bookmark.
    virtual void GotoBookmark(const TBookmark& bookmark) = 0;
    virtual bool BookmarkValid(const TBookmark& bookmark) const = 0;
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }

    // ---- filter --------------------------------------------------------
    const std::string& Filter() const { return filterText_; }
    virtual void SetFilter(const std::string& text) = 0;
    bool Filtered() const { return filtered_; }
    virtual void SetFiltered(bool value) = 0;
    TFilterOptions FilterOptions() const { return filterOptions_; }
    // Stored; takes effect at the next parse of the filter text.
    void SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }

    // Re-reads the visible records (re-applies the filter).
    virtual void Refresh() = 0;

    // ---- grids ---------------------------------------------------------
    // Counted: attached data sources hear nothing until the matching
    // EnableControls, which makes them reset once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Number of visible records; cheap.
    virtual int VisibleRecordCount() const = 0;
    // Field fieldIndex (position among the field objects) of the row-th
    // visible record (0-based), without moving the cursor or firing any
    // event. Null for positions out of range. Cheap per call.
    virtual TVariant ReadVisibleField(int row, int fieldIndex) const = 0;
    // Visible row of the current record, -1 when none.
    virtual int CurrentVisibleRow() const = 0;
    // Makes the row-th visible record (0-based) current, as one move with
    // its scroll events (a pending edit is posted first, as for any move).
    // Raises "Could not find the requested record." when out of range.
    // The default walks from the first record; buffers override it.
    virtual void MoveToVisibleRow(int row);
    // The data sources attached to this dataset.
    const std::vector<TDataSource*>& DataSources() const { return dataSources_; }

    // ---- events --------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TFilterRecordEvent OnFilterRecord;

  protected:
    friend class TField;
    friend class TDataSource;

    // The value of definition defIndex in the active record (null when there
    // is none). Implemented by the concrete dataset.
    virtual const TVariant& ActiveCell(int defIndex) const = 0;
    // Stores an already converted value into the pending record.
    virtual void StoreCell(int defIndex, TVariant value) = 0;
    // Raises the edit-state error unless writing is allowed now.
    void CheckCanWrite(const TField& field) const;
    void SetState(TDataSetState state);
    void SetModified(bool value) { modified_ = value; }
    void Notify(TDataNotificationKind kind, int row = -1);
    // True when at least one data source listens and controls are enabled.
    bool NotificationsActive() const;
    void CallEvent(const TDataSetNotifyEvent& event) {
        if (event) event(*this);
    }
    // Binds every field object to the definition of the same name and
    // compatible type; false when one cannot be bound.
    bool BindFields();
    // Called by EnableControls when the count returns to 0, before the
    // reset notifications.
    virtual void ControlsReenabled() {}

    std::string filterText_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;

  private:
    void AttachSource(TDataSource* source);
    void DetachSource(TDataSource* source);

    std::string name_;
    TFieldDefs fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    TDataSetState state_ = TDataSetState::Inactive;
    bool modified_ = false;
    int disableCount_ = 0;
    std::vector<TDataSource*> dataSources_;
};
