// TNimbCustomBufDataset: the indexes (built-in ones, plans, switching and
// adding) and the index definitions.

#include <utility>

#include "platform/Error.h"
#include "platform/TextCompare.h"
#include "recordbuffer/NimbBufDataset.h"
#include "recordbuffer/internal/BufIndex.h"
#include "recordbuffer/internal/RecordStore.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;
using recordbuffer_internal::SplitFieldNames;
using recordbuffer_internal::TBufIndex;
using recordbuffer_internal::TKeyField;

namespace {

// Name given to slot 0, the built-in index that keeps the records' default order; SetIndexName
// also reaches slot 0 through an empty name.
const char* const kDefaultOrder = "DEFAULT_ORDER";

// Case-insensitive ASCII membership test, used to check whether an index field is also named in
// the descending or case-insensitive lists.
bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& entry : names) {
        if (SameTextAscii(entry, name)) return true;
    }
    return false;
}

}  // namespace

// ---- indexes: internals --------------------------------------------------

void TNimbCustomBufDataset::EnsureBuiltInIndexes() {
    // Runs once. Slot 0 is the named default order and slot 1 is the unnamed field-list index used
    // by SetIndexFieldNames, so added indexes start at slot 2.
    if (!indexes_.empty()) return;
    auto defaultOrder = std::make_unique<TBufIndex>(&store_, 0);
    defaultOrder->Name = kDefaultOrder;
    indexes_.push_back(std::move(defaultOrder));
    indexes_.push_back(std::make_unique<TBufIndex>(&store_, 1));
    currentIndex_ = 0;
}

// at() throws std::out_of_range when currentIndex_ has no slot, so callers check indexes_.empty()
// before calling this.
TBufIndex& TNimbCustomBufDataset::CurrentIndex() const { return *indexes_.at(currentIndex_); }

// Builds one key field per listed field, in list order; each holds the cell, type, direction and
// case rule. Plan is assigned only at the end, so a throw for a bad field leaves it unchanged.
void TNimbCustomBufDataset::BuildIndexPlan(TBufIndex& index) const {
    const std::vector<std::string> names = SplitFieldNames(index.Fields);
    if (names.empty()) throw EMervaneError("There are no fields selected to base the index on");
    const std::vector<std::string> descending = SplitFieldNames(index.DescFields);
    const std::vector<std::string> caseInsensitive = SplitFieldNames(index.CaseInsFields);
    std::vector<TKeyField> plan;
    for (const std::string& name : names) {
        const TField& field = FieldByName(name);
        if (field.DataType() == TFieldType::Unknown || !field.IsBound()) {
            throw EMervaneError(
                FormatMessage("Field \"%s\" has an invalid field type (%s) to base index on.",
                              {field.FieldName(), FieldTypeName(field.DataType())}));
        }
        TKeyField key;
        key.Cell = field.FieldDefIndex();
        key.Type = field.DataType();
        // ixDescending makes every key descending; otherwise only fields also named in DescFields
        // are. Fields naming A and B with DescFields naming B gives A ascending, B descending.
        key.Descending = (index.Options & ixDescending) != 0 || ContainsName(descending, name);
        key.CaseInsensitive = ContainsName(caseInsensitive, name);
        plan.push_back(key);
    }
    index.Plan = std::move(plan);
}

// The merge of the unsorted tail visits every record in the new order, so
// the order view is read off it (a later walk would touch every record again).
void TNimbCustomBufDataset::ResolveDeferred() const {
    // Only the current index is resolved here; the others stay deferred until SetIndexName
    // switches to them or ResolveAllDeferred runs.
    if (!indexes_.empty() && CurrentIndex().HasDeferred()) RebuildOrder(false);
}

void TNimbCustomBufDataset::ResolveAllDeferred() const {
    for (const auto& index : indexes_) index->ResolveDeferred();
}

// ---- indexes: operations -------------------------------------------------

std::string TNimbCustomBufDataset::IndexFieldNames() const {
    // Field names are reported only while slot 1 is current; a named index gives an empty string.
    if (indexes_.empty() || currentIndex_ != 1) return std::string();
    return indexes_[1]->Fields;
}

std::string TNimbCustomBufDataset::IndexName() const {
    if (indexes_.empty()) return std::string();
    return CurrentIndex().Name;
}

void TNimbCustomBufDataset::SetIndexName(const std::string& name) {
    int target = -1;
    if (name.empty()) {
        target = 0;
    } else {
        for (size_t slot = 0; slot < indexes_.size(); ++slot) {
            // Slot 1 is skipped, so the field-list index can never be selected by name.
            if (slot != 1 && SameTextAscii(indexes_[slot]->Name, name)) {
                target = static_cast<int>(slot);
                break;
            }
        }
    }
    // An unknown name changes nothing, not even the creation of the built-ins.
    if (target < 0) return;
    EnsureBuiltInIndexes();
    // While inactive only the slot is recorded; no sorting happens.
    if (!Active()) {
        currentIndex_ = target;
        return;
    }
    CheckBrowseMode();
    // Pending records are merged into the target before it becomes current, so the re-read sees
    // the complete order.
    indexes_[target]->ResolveDeferred();
    currentIndex_ = target;
    InvalidateRows();
    ReReadVisible();
}

void TNimbCustomBufDataset::SetIndexFieldNames(const std::string& fields) {
    // A blank or whitespace-only list switches back to the default order.
    if (Trim(fields).empty()) {
        SetIndexName(std::string());
        return;
    }
    // While inactive the list is only checked for at least one name; field types are checked when
    // the plan is built later.
    if (!Active()) {
        if (SplitFieldNames(fields).empty()) {
            throw EMervaneError("There are no fields selected to base the index on");
        }
        EnsureBuiltInIndexes();
        indexes_[1]->Fields = fields;
        currentIndex_ = 1;
        return;
    }
    CheckBrowseMode();
    TBufIndex trial(&store_, 1);
    trial.Fields = fields;
    BuildIndexPlan(trial);  // raises before anything changes
    TBufIndex& fieldList = *indexes_[1];
    fieldList.Fields = fields;
    // Cleared to match the trial plan, which was built with no descending or case-insensitive
    // fields and no options.
    fieldList.DescFields.clear();
    fieldList.CaseInsFields.clear();
    fieldList.Options = 0;
    fieldList.Plan = std::move(trial.Plan);
    currentIndex_ = 1;
    InvalidateRows();
    // The build links every record in the new order: the order (and the rows
    // of an unfiltered dataset) are read off it instead of a walk over every
    // record afterwards.
    const bool rowsToo = !Filtered();
    order_.clear();
    order_.reserve(static_cast<size_t>(recordCount_));
    // Sorted from slot 0, the default order; the reserve lets the build append every record
    // without reallocating.
    fieldList.BuildFrom(*indexes_[0], &order_, rowsToo);
    orderValid_ = true;
    positionsValid_ = true;
    if (rowsToo) {
        // With a filter, the records still need testing, so rows_ stays invalid and only the order
        // is taken.
        rows_ = order_;
        rowsValid_ = true;
    }
    ReReadVisible();
}

void TNimbCustomBufDataset::AddIndex(const std::string& name, const std::string& fields,
                                     TIndexOptions options, const std::string& descFields,
                                     const std::string& caseInsFields) {
    if (SplitFieldNames(fields).empty()) {
        throw EMervaneError("There are no fields selected to base the index on");
    }
    // Counts the two built-ins that EnsureBuiltInIndexes will add first. With no indexes newCount
    // is 0+2+1=3 and the index takes slot 2; with four indexes it is 5 and slot 4.
    const size_t builtIns = indexes_.empty() ? 2 : 0;
    const int newCount = static_cast<int>(indexes_.size() + builtIns + 1);
    // The limit is enforced only while active; inactive additions raise maxIndexesCount_ instead.
    if (Active() && newCount > maxIndexesCount_) {
        throw EMervaneError("The maximum amount of indexes is reached");
    }
    auto index = std::make_unique<TBufIndex>(&store_, newCount - 1);
    index->Name = name;
    index->Fields = fields;
    index->DescFields = descFields;
    index->CaseInsFields = caseInsFields;
    index->Options = options;
    if (Active()) {
        // Built and sorted before it is stored, so a bad field throws without adding anything.
        BuildIndexPlan(*index);
        index->BuildFrom(*indexes_[0]);
    }
    EnsureBuiltInIndexes();
    indexes_.push_back(std::move(index));
    if (!Active() && maxIndexesCount_ < newCount) maxIndexesCount_ = newCount;
}

// Toggles between "<field>__IdxA" and "<field>__IdxD": the ascending index is selected unless it
// is already current, in which case the descending one is. A missing index is created first; an
// unknown field returns false.
bool TNimbCustomBufDataset::SortByField(const std::string& fieldName) {
    if (FindField(fieldName) == nullptr) return false;
    const std::string current = IndexName();
    // Called only to refresh indexDefs_, so IndexOf sees the current indexes.
    IndexDefs();
    const std::string ascending = fieldName + "__IdxA";
    const std::string descending = fieldName + "__IdxD";
    const std::string target = current == ascending ? descending : ascending;
    if (indexDefs_.IndexOf(target) < 0) {
        if (target == ascending)
            AddIndex(target, fieldName);
        else
            AddIndex(target, fieldName, ixDescending, fieldName);
    }
    SetIndexName(target);
    return true;
}

const TIndexDefs& TNimbCustomBufDataset::IndexDefs() const {
    // Rebuilt on every call in slot order, so a definition's position equals its slot, built-ins
    // included.
    indexDefs_.items_.clear();
    for (const auto& index : indexes_) {
        indexDefs_.items_.push_back(TIndexDef{index->Name, index->Fields, index->DescFields,
                                              index->CaseInsFields, index->Options});
    }
    return indexDefs_;
}

// Returns the first case-insensitive name match, or -1 when there is none.
int TIndexDefs::IndexOf(std::string_view name) const {
    for (size_t index = 0; index < items_.size(); ++index) {
        if (SameTextAscii(items_[index].Name, name)) return static_cast<int>(index);
    }
    return -1;
}
