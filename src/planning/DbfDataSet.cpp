#include "planning/DbfDataSet.h"

#include "planning/internal/DbfFieldValues.h"
#include "platform/Error.h"

using planning_internal::DbfValueOf;
using planning_internal::FieldTypeForDbf;
using planning_internal::SetFieldFromDbf;

TDbfDataSet::TDbfDataSet(std::string keyField) : keyField_(std::move(keyField)) {
    table_.WriteThrough = true;
}

TDbfDataSet::~TDbfDataSet() = default;

void TDbfDataSet::OpenTable() {
    table_.Open();
    try {
        Close();
        ClearFields();
        FieldDefs().Clear();
        for (int index = 0; index < table_.FieldCount(); ++index) {
            TDbfField& field = table_.Fields(index);
            const TFieldType type = FieldTypeForDbf(field.DataType());
            FieldDefs().Add(field.FieldName(), type, type == TFieldType::String ? field.Size() : 0);
        }
        CreateDataset();
        LoadRecords();
    } catch (...) {
        Close();
        table_.Close();
        throw;
    }
}

void TDbfDataSet::LoadRecords() {
    loading_ = true;
    DisableControls();
    try {
        for (table_.First(); !table_.Eof(); table_.Next()) {
            Append();
            for (int index = 0; index < table_.FieldCount(); ++index) {
                SetFieldFromDbf(Fields(index), table_.Fields(index).Value());
            }
            Post();
        }
        First();
    } catch (...) {
        loading_ = false;
        EnableControls();
        throw;
    }
    loading_ = false;
    EnableControls();
}

void TDbfDataSet::CloseTable() {
    Close();
    table_.Close();
}

void TDbfDataSet::EmptyTable() {
    table_.EmptyTable();
    DisableControls();
    Close();
    try {
        CreateDataset();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TDbfDataSet::PackTable() {
    table_.Pack();
    table_.RegenerateIndexes();
}

void TDbfDataSet::BeforeEditStep() {
    if (loading_) return;
    editedKey_ = FieldByName(keyField_).AsInteger();
}

// Every field but the key goes to the table record being appended or edited.
void TDbfDataSet::CopyToTable() {
    for (int index = 0; index < FieldCount(); ++index) {
        TField& field = Fields(index);
        if (DbfFieldName(field.FieldName()) == DbfFieldName(keyField_)) continue;
        table_.FieldByName(field.FieldName()).SetValue(DbfValueOf(field));
    }
}

void TDbfDataSet::PostToTable() {
    try {
        CopyToTable();
        table_.Post();
    } catch (...) {
        table_.Cancel();
        throw;
    }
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
    if (!table_.Locate(keyField_, TDbfValue::OfInteger(editedKey_))) {
        throw EMervaneError("The record " + std::to_string(editedKey_) + " of table " +
                            table_.TableName() + " is gone");
    }
    table_.Edit();
    PostToTable();
}

void TDbfDataSet::BeforeDeleteStep() {
    const int64_t key = FieldByName(keyField_).AsInteger();
    if (!table_.Locate(keyField_, TDbfValue::OfInteger(key))) return;
    table_.Delete();
}
