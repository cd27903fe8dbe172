/*
 * Implements the shared, non-virtual part of the dataset contract: finding fields by name,
 * building field objects from definitions (or the reverse) and binding each to its definition, the
 * write-permission check, state changes, and fan-out of notifications to attached data sources.
 * Every change to the field objects or definitions requires a closed dataset and ends with
 * BindFields, which sets each field's definition index and size. Notifications reach each attached
 * source's OnNotify unless a DisableControls count is held.
 */
#include "recordbuffer/DataSet.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/TextCompare.h"
#include "recordbuffer/internal/TextUtil.h"

using recordbuffer_internal::FormatMessage;

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // Each attached source's back pointer is cleared, so a source that outlives the dataset holds
    // nullptr instead of a dangling pointer.
    for (TDataSource* source : dataSources_) source->dataSet_ = nullptr;
}

// Callers nearly always spell a name as it is defined, so an exact match is
// looked for first; the first match ignoring letter case is the same field
// then, as names are unique ignoring letter case.
TField* TDataSet::FindField(std::string_view name) const {
    for (const auto& field : fields_) {
        if (field->FieldName() == name) return field.get();
    }
    for (const auto& field : fields_) {
        if (SameTextAscii(field->FieldName(), name)) return field.get();
    }
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (field == nullptr) {
        throw EMervaneError(FormatMessage("Field not found : \"%s\"", {std::string(name)}));
    }
    return *field;
}

namespace {
void RequireClosed(const TDataSet& dataSet) {
    if (dataSet.Active()) throw EMervaneError("Operation cannot be performed on an active dataset");
}
}  // namespace

void TDataSet::CreateFieldsFromDefs() {
    RequireClosed(*this);
    // The old fields stay alive until the loop ends so that display properties can be copied from
    // a field with the same name (ASCII case ignored); they are destroyed when the function
    // returns.
    std::vector<std::unique_ptr<TField>> old = std::move(fields_);
    fields_.clear();
    for (const TFieldDef& def : fieldDefs_.Items()) {
        auto field = std::make_unique<TField>(this, def);
        for (const auto& previous : old) {
            if (SameTextAscii(previous->FieldName(), def.Name))
                field->display_ = previous->display_;
        }
        // index_ is the field's position among the field objects, the index that Fields(index)
        // takes.
        field->index_ = static_cast<int>(fields_.size());
        fields_.push_back(std::move(field));
    }
    BindFields();
}

TField& TDataSet::AddField(const TFieldDef& description) {
    RequireClosed(*this);
    // FindField ignores ASCII case, so "Name" and "NAME" count as duplicates.
    if (FindField(description.Name) != nullptr) {
        throw EMervaneError(FormatMessage("Duplicate field name \"%s\"", {description.Name}));
    }
    auto field = std::make_unique<TField>(this, description);
    field->index_ = static_cast<int>(fields_.size());
    fields_.push_back(std::move(field));
    BindFields();
    return *fields_.back();
}

void TDataSet::ClearFields() {
    RequireClosed(*this);
    fields_.clear();
}

void TDataSet::FieldDefsFromFields() {
    RequireClosed(*this);
    // The definitions are rebuilt in field order, so the BindFields that follows binds every field
    // to its own new definition.
    fieldDefs_.Clear();
    for (const auto& field : fields_) {
        fieldDefs_.Add(field->FieldName(), field->DataType(), field->Size(), field->Required(),
                       field->Precision());
    }
    BindFields();
}

bool TDataSet::BindFields() {
    bool allBound = true;
    for (const auto& field : fields_) {
        const int defIndex = fieldDefs_.IndexOf(field->FieldName());
        bool compatible = defIndex >= 0;
        if (compatible) {
            const TFieldType defType = fieldDefs_[defIndex].DataType;
            // Types must match, except that any two text types are accepted; a non-text field
            // whose type differs from its definition's stays unbound.
            compatible = defType == field->DataType() ||
                         (IsTextFieldType(defType) && IsTextFieldType(field->DataType()));
        }
        // -1 marks an unbound field, and its size_ keeps its previous value.
        field->defIndex_ = compatible ? defIndex : -1;
        if (compatible) field->size_ = fieldDefs_[defIndex].Size;
        // The loop continues after a failure so that every field is rebound.
        allBound = allBound && compatible;
    }
    return allBound;
}

void TDataSet::CheckCanWrite(const TField& field) const {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) {
        throw EMervaneError(FormatMessage(
            "Operation not allowed, dataset \"%s\" is not in an edit or insert state.", {name_}));
    }
    if (field.ReadOnly()) {
        throw EMervaneError(
            FormatMessage("Field %s cannot be modified, it is read-only.", {field.DisplayName()}));
    }
}

void TDataSet::SetState(TDataSetState state) {
    if (state == state_) return;
    // A change into or out of Filter updates state_ without announcing it; for example, Browse to
    // Filter and back passes silently.
    const bool announce = state != TDataSetState::Filter && state_ != TDataSetState::Filter;
    state_ = state;
    if (announce) Notify(TDataNotificationKind::StateChanged);
}

bool TDataSet::NotificationsActive() const {
    if (disableCount_ > 0) return false;
    return std::any_of(dataSources_.begin(), dataSources_.end(),
                       [](const TDataSource* source) { return bool(source->OnNotify); });
}

void TDataSet::Notify(TDataNotificationKind kind, int row) {
    const bool control = kind == TDataNotificationKind::ControlsDisabled ||
                         kind == TDataNotificationKind::ControlsEnabled;
    // While controls are disabled, only ControlsDisabled and ControlsEnabled get through.
    if (disableCount_ > 0 && !control) return;
    const TDataNotification notification{kind, row};
    // A copy: a listener may detach its source while being told.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) {
        if (source->OnNotify) source->OnNotify(notification);
    }
}

void TDataSet::DisableControls() {
    // Only the first of nested calls notifies: two calls raise the count to 2 and send one
    // ControlsDisabled.
    if (disableCount_++ == 0) Notify(TDataNotificationKind::ControlsDisabled);
}

void TDataSet::EnableControls() {
    // An unmatched call is ignored, so the count never goes negative.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    // Once the count is back to 0, sources get BeforeReset, the subclass hook runs, then
    // AfterReset and ControlsEnabled arrive: one reset for everything changed while disabled.
    Notify(TDataNotificationKind::BeforeReset);
    ControlsReenabled();
    Notify(TDataNotificationKind::AfterReset);
    Notify(TDataNotificationKind::ControlsEnabled);
}

void TDataSet::AttachSource(TDataSource* source) { dataSources_.push_back(source); }

void TDataSet::DetachSource(TDataSource* source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                       dataSources_.end());
}

void TDataSet::MoveToVisibleRow(int row) {
    // The range check comes before any move, so an out-of-range row raises without scrolling.
    if (row < 0 || row >= VisibleRecordCount()) {
        throw EMervaneError("Could not find the requested record.");
    }
    First();
    // The cost grows with row; for example, row 3 takes First plus three Next calls.
    for (int step = 0; step < row; ++step) Next();
}
