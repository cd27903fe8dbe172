/*
 * Keeps an in-memory dataset in step with a DBF table through the key field named at construction.
 * OpenTable rebuilds the field definitions from the table's fields, loads every record and leaves
 * the table open. After that, each dataset post appends to or edits the matching table record, and
 * each delete removes it. The loading_ flag makes the edit and post steps do nothing while
 * LoadRecords fills the dataset, so loaded records are not written back. Edits find their table
 * record by the key value saved in BeforeEditStep.
 */
#include "planning/DbfDataSet.h"

#include "planning/internal/DbfFieldValues.h"
#include "platform/Error.h"
#include "platform/ScopeExit.h"
#include "recordbuffer/DataSetGuards.h"

using planning_internal::DbfValueOf;
using planning_internal::FieldTypeForDbf;
using planning_internal::SetFieldFromDbf;

TDbfDataSet::TDbfDataSet(std::string keyField) : keyField_(std::move(keyField)) {
    table_.WriteThrough = true;
}

TDbfDataSet::~TDbfDataSet() = default;

// If any step throws, the scope exit closes both the dataset and the table; Dismiss after loading
// keeps both open.
void TDbfDataSet::OpenTable() {
    table_.Open();
    TScopeExit closed([this] {
        Close();
        table_.Close();
    });
    Close();
    ClearFields();
    FieldDefs().Clear();
    for (int index = 0; index < table_.FieldCount(); ++index) {
        TDbfField& field = table_.Fields(index);
        const TFieldType type = FieldTypeForDbf(field.DataType());
        // Only String fields take the table field's size; every other type is added with size 0.
        FieldDefs().Add(field.FieldName(), type, type == TFieldType::String ? field.Size() : 0);
    }
    CreateDataset();
    LoadRecords();
    closed.Dismiss();
}

void TDbfDataSet::LoadRecords() {
    TFlagGuard loading(loading_, true);
    TControlsGuard controls(*this);
    for (table_.First(); !table_.Eof(); table_.Next()) {
        Append();
        for (int index = 0; index < table_.FieldCount(); ++index) {
            SetFieldFromDbf(Fields(index), table_.Fields(index).Value());
        }
        Post();
    }
    First();
}

void TDbfDataSet::CloseTable() {
    Close();
    table_.Close();
}

void TDbfDataSet::EmptyTable() {
    table_.EmptyTable();
    TControlsGuard controls(*this);
    Close();
    CreateDataset();
}

void TDbfDataSet::PackTable() {
    table_.Pack();
    table_.RegenerateIndexes();
}

void TDbfDataSet::BeforeEditStep() {
    if (loading_) return;
    // The key is read when the edit starts, so BeforePostStep finds the table record by the value
    // it had then.
    editedKey_ = FieldByName(keyField_).AsInteger();
}

// Every field but the key goes to the table record being appended or edited.
void TDbfDataSet::CopyToTable() {
    for (int index = 0; index < FieldCount(); ++index) {
        TField& field = Fields(index);
        // The key is skipped because the table supplies it; an insert copies it back into the
        // dataset afterwards.
        if (DbfFieldName(field.FieldName()) == DbfFieldName(keyField_)) continue;
        // The field has the table field's size: a longer text would be cut.
        if (IsTextFieldType(field.DataType())) field.CheckTypedText(field.AsString());
        table_.FieldByName(field.FieldName()).SetValue(DbfValueOf(field));
    }
}

void TDbfDataSet::PostToTable() {
    // A failed copy or post cancels the table's pending append or edit before the error
    // propagates.
    TScopeExit cancel([this] { table_.Cancel(); });
    CopyToTable();
    table_.Post();
    cancel.Dismiss();
}

void TDbfDataSet::BeforePostStep() {
    if (loading_) return;
    if (State() == TDataSetState::Insert) {
        table_.Append();
        PostToTable();
        FieldByName(keyField_).SetValue(
            TVariant(static_cast<long long>(table_.FieldByName(keyField_).AsInteger())));
        return;
    }
    // An edited record that can no longer be found by its key raises EMervaneError naming the key
    // and the table.
    if (!table_.Locate(keyField_, TDbfValue::OfInteger(editedKey_))) {
        throw EMervaneError("The record " + std::to_string(editedKey_) + " of table " +
                            table_.TableName() + " is gone");
    }
    table_.Edit();
    PostToTable();
}

void TDbfDataSet::BeforeDeleteStep() {
    const int64_t key = FieldByName(keyField_).AsInteger();
    // A key that is no longer in the table is skipped without error.
    if (!table_.Locate(keyField_, TDbfValue::OfInteger(key))) return;
    table_.Delete();
}
