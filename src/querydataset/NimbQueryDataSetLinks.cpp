// TNimbQueryDataSet: master/detail filtration, the old-values store and the
// cascades of the referential keys, hooked into the record buffer's steps.

#include <algorithm>
#include <optional>

#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"
#include "querydataset/internal/FieldPairs.h"
#include "querydataset/internal/FilterEquality.h"
#include "recordbuffer/DataSetGuards.h"

using querydataset_internal::ResolvePair;
using querydataset_internal::TResolvedPair;

namespace {

// The detail rule's equality: equal as values (numbers by value), or else
// equal as texts, so that null matches null and an empty text.
bool ValuesMatch(const TVariant& left, const TVariant& right) {
    if (left == right) return true;
    if (left.IsNumber() && right.IsNumber()) return left.ToDouble() == right.ToDouble();
    return left.ToString() == right.ToString();
}

// Writes through a field that the window may have made read-only: the
// dataset's own numbering must still reach it.
void SetIntegerIgnoringReadOnly(TField& field, int32_t value) {
    TReadOnlyLift lift(field);
    field.SetAsInteger(value);
}

// The field of the old-values copy that holds field's value. The copy's
// fields follow the definitions, mostly the order of the dataset's own
// fields, so the field at the same position is tried first; names are
// unique ignoring case, so an exact match there is the one a search by
// name finds. (The search compared about 150 names for every edit of a
// 17-field record.)
TField* OldValueField(TDataSet& oldValues, int index, const TField& field) {
    if (index < oldValues.FieldCount()) {
        TField& candidate = oldValues.Fields(index);
        if (candidate.FieldName() == field.FieldName()) return &candidate;
    }
    return oldValues.FindField(field.FieldName());
}

}  // namespace

// ---- lists -------------------------------------------------------------------

void TNimbQueryDataSet::AddKey(TNimbReferentialKey* key, bool asMaster) {
    std::vector<TNimbReferentialKey*>& list = asMaster ? masterKeys_ : slaveKeys_;
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

void TNimbQueryDataSet::RemoveKey(TNimbReferentialKey* key) {
    masterKeys_.erase(std::remove(masterKeys_.begin(), masterKeys_.end(), key), masterKeys_.end());
    slaveKeys_.erase(std::remove(slaveKeys_.begin(), slaveKeys_.end(), key), slaveKeys_.end());
}

void TNimbQueryDataSet::AddDetail(TNimbQueryDataSet* detail) {
    if (std::find(details_.begin(), details_.end(), detail) == details_.end())
        details_.push_back(detail);
}

void TNimbQueryDataSet::RemoveDetail(TNimbQueryDataSet* detail) {
    details_.erase(std::remove(details_.begin(), details_.end(), detail), details_.end());
}

void TNimbQueryDataSet::SetMasterSource(TDataSource* source) {
    if (source == masterSource_) return;
    TNimbQueryDataSet* master = nullptr;
    if (source != nullptr && source->DataSet() != nullptr) {
        master = dynamic_cast<TNimbQueryDataSet*>(source->DataSet());
        if (master == nullptr || master == this) {
            throw EMervaneError("MasterSource of " + Name() + " must show a query dataset");
        }
    }
    if (masterDataSet_ != nullptr) masterDataSet_->RemoveDetail(this);
    masterSource_ = source;
    masterDataSet_ = master;
    if (master != nullptr) master->AddDetail(this);
}

// ---- detail filtering -----------------------------------------------------------

bool TNimbQueryDataSet::DetailRuleApplies() const {
    return !internalOperation_ && !disableMasterDetailFiltration_ && masterSource_ != nullptr &&
           masterDetailFiltration_ && Active() && masterDataSet_ != nullptr &&
           masterDataSet_->Active();
}

bool TNimbQueryDataSet::MatchesMaster() const {
    for (const std::string& line : masterFields_) {
        const TResolvedPair pair = ResolvePair(*this, *masterDataSet_, line);
        if (!ValuesMatch(pair.Master->Value(), pair.Detail->Value())) return false;
    }
    return true;
}

bool TNimbQueryDataSet::AcceptRecordStep() {
    if (!DetailRuleApplies()) return true;
    const bool accept = MatchesMaster();
    // Still in filter state, with the tested record as the active one.
    DoAfterScroll();
    return accept;
}

// Narrowing of filtered walks (see the record buffer's FilterKeyRange):
// the records the master/detail rule accepts all hold the master's current
// values in the joined fields, and the records a filter text accepts hold
// the texts of its required "Field = 'text'" terms. Records outside those
// values are then never tested. For the detail rule that is only allowed
// when testing a record has no effect beyond its answer: no OnFilterRecord
// or AfterScroll handler and no detail of this dataset that the after-scroll
// step would refresh. A record the filter text rejects never reaches the
// detail rule, so the filter's terms need only the first condition.
bool TNimbQueryDataSet::FilterKeyRange(std::vector<int>& cells, std::vector<TVariant>& keys) const {
    if (OnFilterRecord) return false;
    DetailKeys(cells, keys);
    FilterTextKeys(cells, keys);
    return !cells.empty();
}

// A tested record becomes the active one and its after-scroll runs: quiet
// without an AfterScroll handler and without a detail the after-scroll
// step would refresh.
bool TNimbQueryDataSet::RecordTestsAreQuiet() const {
    if (!DetailRuleApplies()) return true;
    if (AfterScroll) return false;
    for (const TNimbQueryDataSet* detail : details_) {
        if (detail->Active() && detail->RecordCount() > 0) return false;
    }
    return true;
}

// The record test of a detail compares its master fields (any of them, as
// far as this answer goes) with the master's current record.
bool TNimbQueryDataSet::RecordTestReads(int /*cell*/) const { return DetailRuleApplies(); }

bool TNimbQueryDataSet::DetailKeys(std::vector<int>& cells, std::vector<TVariant>& keys) const {
    if (!DetailRuleApplies() || masterFields_.empty() || !RecordTestsAreQuiet()) return false;
    // Appended in place (navigation asks at every step); a line that cannot
    // narrow the walk takes back what the earlier lines appended.
    const size_t start = cells.size();
    const auto takeBack = [&] {
        cells.resize(start);
        keys.resize(start);
        return false;
    };
    try {
        for (const std::string& line : masterFields_) {
            const TResolvedPair pair = ResolvePair(*this, *masterDataSet_, line);
            const TVariant& key = pair.Master->Value();
            const TFieldType type = pair.Detail->DataType();
            const int cell = pair.Detail->FieldDefIndex();
            if (cell < 0 || std::find(cells.begin() + static_cast<std::ptrdiff_t>(start),
                                      cells.end(), cell) != cells.end())
                return takeBack();
            const bool textKey = IsTextFieldType(type) && key.IsText() && !key.Text().empty();
            const bool integerKey = (type == TFieldType::Integer || type == TFieldType::AutoInc) &&
                                    key.Kind() == TVariant::TKind::Integer;
            if (!textKey && !integerKey) return takeBack();
            cells.push_back(cell);
            keys.push_back(key);
        }
    } catch (const std::exception&) {
        return takeBack();  // the plain walk raises the error where it belongs
    }
    return true;
}

// Navigation asks for the keys at every step, so the keys of a filter text
// are worked out once per text and options; the cells they name change only
// while the dataset is closed, and Open and Close forget them.
void TNimbQueryDataSet::FilterTextKeys(std::vector<int>& cells, std::vector<TVariant>& keys) const {
    if (Filter().empty() || (parsedFilterOptions_ & foCaseInsensitive) != 0) return;
    TFilterTextKeys& known = filterTextKeys_;
    if (!known.Valid || known.Text != Filter() || known.Options != parsedFilterOptions_) {
        known.Cells.clear();
        known.Keys.clear();
        const bool partialMatch = (parsedFilterOptions_ & foNoPartialCompare) == 0;
        for (const auto& equality :
             querydataset_internal::RequiredEqualities(Filter(), partialMatch)) {
            const TField* field = FindField(equality.Field);
            if (field == nullptr || !IsTextFieldType(field->DataType()) ||
                field->FieldDefIndex() < 0)
                continue;
            known.Cells.push_back(field->FieldDefIndex());
            known.Keys.push_back(TVariant(equality.Text));
        }
        known.Text = Filter();
        known.Options = parsedFilterOptions_;
        known.Valid = true;
    }
    for (size_t index = 0; index < known.Cells.size(); ++index) {
        const int cell = known.Cells[index];
        if (std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
        cells.push_back(cell);
        keys.push_back(known.Keys[index]);
    }
}

// ---- after scroll -------------------------------------------------------------------

void TNimbQueryDataSet::AfterScrollStep() {
    if (internalOperation_ || disableMasterDetailFiltration_) return;
    RefreshDetails();
}

// The details RefreshDetails refreshes: open, with all their fields and
// with records.
bool TNimbQueryDataSet::RefreshedAsDetail() const {
    return Active() && FieldCount() == FieldDefs().Count() && RecordCount() > 0;
}

void TNimbQueryDataSet::RefreshDetails() {
    if (FieldCount() != FieldDefs().Count() || RecordCount() == 0) return;
    for (TNimbQueryDataSet* detail : std::vector<TNimbQueryDataSet*>(details_)) {
        if (detail->RefreshedAsDetail()) detail->RefreshThenFirst();
    }
}

// Every refresh of a detail ends on its first record for the master's
// current record, whatever record it was refreshed for before.
bool TNimbQueryDataSet::AfterScrollStepLeavesNoTrace() const {
    if (internalOperation_ || disableMasterDetailFiltration_) return true;
    if (FieldCount() != FieldDefs().Count() || RecordCount() == 0) return true;
    return std::all_of(details_.begin(), details_.end(), [](const TNimbQueryDataSet* detail) {
        return !detail->RefreshedAsDetail() || detail->RefreshLeavesNoTrace();
    });
}

// ---- numbering and old values ----------------------------------------------------------

void TNimbQueryDataSet::NewRecordStep() {
    ++autoIncCounter_;
    for (int index = 0; index < FieldCount(); ++index) {
        TField& field = Fields(index);
        if (field.DataType() != TFieldType::AutoInc) continue;
        // The new record is pending (insert state), where the setter would
        // store exactly this integer value into the field's cell.
        if (field.FieldDefIndex() >= 0)
            PendingCell(field.FieldDefIndex()) = TVariant(static_cast<int64_t>(autoIncCounter_));
        else
            SetIntegerIgnoringReadOnly(field, autoIncCounter_);
    }
}

// The store is rebuilt when the dataset's definitions changed; otherwise its
// one record is overwritten, which leaves the same contents without
// allocating a new record store for every edit.
bool TNimbQueryDataSet::OldValuesStoreFits() const {
    if (!oldValues_.Active() || oldValues_.RecordCount() != 1) return false;
    if (oldValues_.FieldDefs().Count() != FieldDefs().Count()) return false;
    if (oldValues_.FieldCount() != oldValues_.FieldDefs().Count()) return false;
    for (int index = 0; index < FieldDefs().Count(); ++index) {
        const TFieldDef& def = FieldDefs()[index];
        const TFieldDef& copy = oldValues_.FieldDefs()[index];
        const TFieldType type =
            def.DataType == TFieldType::AutoInc ? TFieldType::Integer : def.DataType;
        if (copy.Name != def.Name || copy.DataType != type || copy.Size != def.Size ||
            copy.Required != def.Required) {
            return false;
        }
    }
    return true;
}

// The record store lives until Close, which lets the copy go first.
void TNimbQueryDataSet::CopyOldValues() {
    pendingOldValues_.clear();
    AppendFieldValuesWhileOpen(pendingOldValues_);
    oldValuesPending_ = true;
}

TNimbBufDataset& TNimbQueryDataSet::OldValuesDataSet() {
    MaterializeOldValues();
    return oldValues_;
}

// Puts the pending copy into the one-record store. The dataset's fields are
// those the copy was taken from: they change only while it is closed, and
// Close puts a pending copy in first. The copy is let go here in every case
// (it may point at texts of the record store, see AppendFieldValuesWhileOpen).
void TNimbQueryDataSet::MaterializeOldValues() {
    if (!oldValuesPending_) return;
    oldValuesPending_ = false;
    const std::vector<TVariant> pending = std::move(pendingOldValues_);
    pendingOldValues_.clear();
    const int count = std::min(FieldCount(), static_cast<int>(pending.size()));
    if (OldValuesStoreFits()) {
        oldValues_.First();
        oldValues_.Edit();
        for (int index = 0; index < count; ++index) {
            if (TField* copy = OldValueField(oldValues_, index, Fields(index)))
                copy->SetValue(pending[static_cast<size_t>(index)]);
        }
        oldValues_.Post();
        return;
    }
    oldValues_.Close();
    oldValues_.ClearFields();
    oldValues_.FieldDefs().Clear();
    for (const TFieldDef& def : FieldDefs().Items()) {
        const TFieldType type =
            def.DataType == TFieldType::AutoInc ? TFieldType::Integer : def.DataType;
        oldValues_.FieldDefs().Add(def.Name, type, def.Size, def.Required);
    }
    if (oldValues_.FieldDefs().Count() == 0) return;
    oldValues_.SetMaxIndexesCount(2 * oldValues_.FieldDefs().Count() + 3);
    oldValues_.CreateDataset();
    oldValues_.Append();
    for (int index = 0; index < count; ++index) {
        if (TField* copy = OldValueField(oldValues_, index, Fields(index)))
            copy->SetValue(pending[static_cast<size_t>(index)]);
    }
    oldValues_.Post();
}

void TNimbQueryDataSet::BeforeEditStep() {
    RefuseChangeOfKeptTable();
    if (!internalOperation_) CopyOldValues();
}

// The steps of an edit: BeforeEditStep refuses a kept table (no quiet edit
// then) and keeps the old values; BeforePostStep posts masters in edit
// state (none without slave keys); AfterPostStep marks the table changed,
// saves a persistent table, cascades to slaves (none without master keys)
// and refreshes the details that show records.
bool TNimbQueryDataSet::EditStepsAreQuiet() const {
    if (!keptReason_.empty() || !slaveKeys_.empty() || !masterKeys_.empty()) return false;
    if (persistentSave_ && !internalOperation_) return false;
    if (internalOperation_ || disableMasterDetailFiltration_) return true;
    if (FieldCount() != FieldDefs().Count() || RecordCount() == 0) return true;
    return std::none_of(details_.begin(), details_.end(), [](const TNimbQueryDataSet* detail) {
        return detail->RefreshedAsDetail();
    });
}

void TNimbQueryDataSet::QuietEditStep() {
    if (!internalOperation_) CopyOldValues();
    changedSinceFile_ = true;
}

void TNimbQueryDataSet::BeforeInsertStep() {
    RefuseChangeOfKeptTable();
    if (!internalOperation_) CopyOldValues();
}

// ---- referential keys -------------------------------------------------------------------

bool TNimbQueryDataSet::KeyApplies(const TNimbReferentialKey& key, unsigned kind) const {
    const TNimbQueryDataSet* master = key.MasterDataSet();
    const TNimbQueryDataSet* slave = key.SlaveDataSet();
    if (master == nullptr || slave == nullptr || !master->Active() || !slave->Active())
        return false;
    for (const TNimbQueryDataSet* dataSet : {master, slave}) {
        if (dataSet->FieldCount() == 0 || dataSet->FieldCount() != dataSet->FieldDefs().Count())
            return false;
    }
    return key.Enabled() && (key.ReferentialKind() & kind) != 0 && !internalOperation_;
}

void TNimbQueryDataSet::AfterInsertStep() { CascadeInsert(); }

void TNimbQueryDataSet::CascadeInsert() {
    if (internalOperation_) return;  // no key applies (KeyApplies)
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(slaveKeys_)) {
        if (!KeyApplies(*key, rkInsert)) continue;
        TFlagGuard flag(cascadingInsert_, true);
        TControlsGuard controls(*this);
        for (const std::string& line : key->JoinedFields()) {
            const TResolvedPair pair = ResolvePair(*this, *key->MasterDataSet(), line);
            pair.Detail->SetValue(pair.Master->Value());
        }
    }
    // The after-scroll step that follows an insert is the record buffer's
    // own, right after this step.
}

void TNimbQueryDataSet::BeforePostStep() {
    if (internalOperation_ || !Active()) return;
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(slaveKeys_)) {
        TNimbQueryDataSet* master = key->MasterDataSet();
        if (!key->Enabled() || master == nullptr || !master->Active()) continue;
        if (master->State() == TDataSetState::Edit) master->Post();
    }
}

void TNimbQueryDataSet::AfterPostStep(bool postedEdit) {
    changedSinceFile_ = true;
    PersistentSaveAfterChange();
    if (!postedEdit) return;
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(masterKeys_)) {
        if (KeyApplies(*key, rkUpdate)) CascadeUpdate(*key);
    }
    DoAfterScroll();
}

void TNimbQueryDataSet::BeforeDeleteStep() {
    RefuseChangeOfKeptTable();
    if (internalOperation_) return;
    CopyOldValues();
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(masterKeys_)) {
        if (KeyApplies(*key, rkDelete)) CascadeDelete(*key);
    }
}

void TNimbQueryDataSet::AfterDeleteStep() {
    changedSinceFile_ = true;
    PersistentSaveAfterChange();
}

namespace {

// The slave side of a running cascade: lifts the slave's filters for the
// cascade and puts them back afterwards.
class TSlaveScope {
  public:
    explicit TSlaveScope(TNimbQueryDataSet& slave)
        : slave_(slave),
          controls_(slave),
          filter_(slave.Filter()),
          filtered_(slave.Filtered()),
          disable_(slave.DisableMasterDetailFiltration()),
          remembered_(slave.GetBookmark()) {}
    TSlaveScope(const TSlaveScope&) = delete;
    TSlaveScope& operator=(const TSlaveScope&) = delete;

    // Every record visible: master/detail filtration and the filter lifted.
    void Lift() {
        slave_.SetDisableMasterDetailFiltration(true);
        slave_.SetFiltered(false);
        slave_.Refresh();
    }

    // The records of the slave (unfiltered, current order) whose joined
    // fields equal the given texts, as bookmarks, without moving the cursor
    // over the others.
    std::vector<TBookmark> Matching(const std::vector<const TField*>& fields,
                                    const std::vector<std::string>& texts) {
        std::vector<int> rows;
        const int count = slave_.VisibleRecordCount();
        for (int row = 0; row < count; ++row) {
            bool match = true;
            for (size_t index = 0; match && index < fields.size(); ++index) {
                match =
                    slave_.ReadVisibleField(row, fields[index]->Index()).ToString() == texts[index];
            }
            if (match) rows.push_back(row);
        }
        std::vector<TBookmark> bookmarks;
        for (const int row : rows) {
            slave_.SetRecNo(row + 1);
            bookmarks.push_back(slave_.GetBookmark());
        }
        return bookmarks;
    }

    void ReturnToRemembered() {
        try {
            if (slave_.BookmarkValid(remembered_)) slave_.GotoBookmark(remembered_);
        } catch (const std::exception&) {
            // a failure to return is ignored
        }
    }

    // Puts the settings back; an error here must not hide the cascade's own.
    void Restore() noexcept {
        try {
            slave_.SetDisableMasterDetailFiltration(disable_);
            slave_.SetFilter(filter_);
            slave_.SetFiltered(filtered_);
        } catch (...) {
        }
    }

    void RefreshSlave() noexcept {
        try {
            if (slave_.Active()) slave_.Refresh();
        } catch (...) {
        }
        slave_.FreeBookmark(remembered_);
    }

  private:
    TNimbQueryDataSet& slave_;
    TControlsGuard controls_;
    std::string filter_;
    bool filtered_;
    bool disable_;
    TBookmark remembered_;
};

// Slave fields and the texts they must hold, from the master's old values.
void JoinedOldTexts(const TNimbReferentialKey& key, TNimbQueryDataSet& slave,
                    TNimbQueryDataSet& master, std::vector<const TField*>& slaveFields,
                    std::vector<TField*>& masterFields, std::vector<std::string>& oldTexts) {
    for (const std::string& line : key.JoinedFields()) {
        const TResolvedPair pair = ResolvePair(slave, master, line);
        slaveFields.push_back(pair.Detail);
        masterFields.push_back(pair.Master);
        oldTexts.push_back(
            master.OldValuesDataSet().FieldByName(pair.Master->FieldName()).Value().ToString());
    }
}

// True when the posted edit changed the text of at least one joined field:
// otherwise every slave record already holds the master's values and the
// update cascade would rewrite nothing.
bool JoinedFieldsChanged(const TNimbReferentialKey& key, TNimbQueryDataSet& slave,
                         TNimbQueryDataSet& master) {
    std::vector<const TField*> slaveFields;
    std::vector<TField*> masterFields;
    std::vector<std::string> oldTexts;
    JoinedOldTexts(key, slave, master, slaveFields, masterFields, oldTexts);
    for (size_t index = 0; index < masterFields.size(); ++index) {
        if (masterFields[index]->Value().ToString() != oldTexts[index]) return true;
    }
    return false;
}

}  // namespace

void TNimbQueryDataSet::CascadeUpdate(TNimbReferentialKey& key) {
    TNimbQueryDataSet& slave = *key.SlaveDataSet();
    // An edit of other fields (a calculation writing its results into every
    // order) must not walk the whole slave once per record.
    if (!JoinedFieldsChanged(key, slave, *this)) return;
    cascadingUpdate_ = true;
    std::optional<TSlaveScope> scope;
    TScopeExit finish([&] {
        if (scope) scope->Restore();
        cascadingUpdate_ = false;
        if (scope) scope->RefreshSlave();
    });
    scope.emplace(slave);
    scope->Lift();
    std::vector<const TField*> slaveFields;
    std::vector<TField*> masterFields;
    std::vector<std::string> oldTexts;
    JoinedOldTexts(key, slave, *this, slaveFields, masterFields, oldTexts);
    std::vector<TVariant> newValues;
    for (const TField* field : masterFields) newValues.push_back(field->Value());
    // Collected first, so that a record whose new values move it in the
    // slave's order is updated exactly once.
    for (const TBookmark& bookmark : scope->Matching(slaveFields, oldTexts)) {
        if (!slave.BookmarkValid(bookmark)) continue;
        slave.GotoBookmark(bookmark);
        slave.Edit();
        for (size_t index = 0; index < slaveFields.size(); ++index) {
            slave.Fields(slaveFields[index]->Index()).SetValue(newValues[index]);
        }
        slave.Post();
    }
    scope->ReturnToRemembered();
}

void TNimbQueryDataSet::CascadeDelete(TNimbReferentialKey& key) {
    TNimbQueryDataSet& slave = *key.SlaveDataSet();
    cascadingDelete_ = true;
    std::optional<TSlaveScope> scope;
    TScopeExit finish([&] {
        if (scope) {
            scope->Restore();
            scope->RefreshSlave();
        }
        cascadingDelete_ = false;
    });
    scope.emplace(slave);
    scope->Lift();
    std::vector<const TField*> slaveFields;
    std::vector<TField*> masterFields;
    std::vector<std::string> oldTexts;
    JoinedOldTexts(key, slave, *this, slaveFields, masterFields, oldTexts);
    for (const TBookmark& bookmark : scope->Matching(slaveFields, oldTexts)) {
        if (!slave.BookmarkValid(bookmark)) continue;
        slave.GotoBookmark(bookmark);
        slave.Delete();
    }
}
