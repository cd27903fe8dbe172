// TNimbQueryDataSet: parameters, result flags, the master/detail coupling
// and the life cycle. Persistence, query execution and the links live in
// the NimbQueryDataSet*.cpp files beside this one.

#include "querydataset/NimbQueryDataSet.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/TextCompare.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbReferentialKey.h"
#include "sql/qelSQL.h"

// ---- parameters ------------------------------------------------------------

TNimbParameter& TNimbParameters::Add(const std::string& name, TFieldType dataType, int size) {
    TNimbParameter parameter;
    parameter.Name = name;
    parameter.DataType = dataType;
    parameter.Size = size;
    items_.push_back(std::move(parameter));
    return items_.back();
}

TNimbParameter* TNimbParameters::FindParam(std::string_view name) {
    for (TNimbParameter& parameter : items_) {
        if (SameTextAscii(parameter.Name, name)) return &parameter;
    }
    return nullptr;
}

TNimbParameter& TNimbParameters::ParamByName(std::string_view name) {
    TNimbParameter* parameter = FindParam(name);
    if (parameter == nullptr) {
        throw EMervaneError("Parameter \"" + std::string(name) + "\" not found");
    }
    return *parameter;
}

// ---- life cycle --------------------------------------------------------------

TNimbQueryDataSet::TNimbQueryDataSet() = default;

TNimbQueryDataSet::~TNimbQueryDataSet() {
    ReleaseKeptTableFile();
    // Unlink from every dataset and key that still knows this one, so that
    // neither is left holding a dangling pointer whatever the order in which
    // an owner destroys them.
    if (masterDataSet_ != nullptr) masterDataSet_->RemoveDetail(this);
    for (TNimbQueryDataSet* detail : details_) detail->masterDataSet_ = nullptr;
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(masterKeys_))
        key->DataSetGone(this);
    for (TNimbReferentialKey* key : std::vector<TNimbReferentialKey*>(slaveKeys_))
        key->DataSetGone(this);
}

void TNimbQueryDataSet::Close() {
    MaterializeOldValues();
    filterTextKeys_.Valid = false;
    TNimbBufDataset::Close();
    changedSinceFile_ = true;
    tableLoaded_ = false;
    queryExecuted_ = false;
    memoryDataSetOpened_ = false;
    autoIncCounter_ = 0;
}

// The filter text is parsed when the dataset opens and when the text
// changes on an open dataset, with the FilterOptions of that moment; later
// changes of the options take effect only at the next parse.
void TNimbQueryDataSet::Open() {
    const bool wasActive = Active();
    filterTextKeys_.Valid = false;
    TNimbBufDataset::Open();
    if (!wasActive) parsedFilterOptions_ = FilterOptions();
}

void TNimbQueryDataSet::SetFilter(const std::string& text) {
    const bool parses = Active() && text != Filter();
    TNimbBufDataset::SetFilter(text);
    if (parses) parsedFilterOptions_ = FilterOptions();
}

void TNimbQueryDataSet::SetResultFlags(bool loaded, bool executed, bool opened) {
    tableLoaded_ = loaded;
    queryExecuted_ = executed;
    memoryDataSetOpened_ = opened;
}

bool TNimbQueryDataSet::EndSwallowedOperation(bool succeeded, bool loaded, bool executed) {
    if (succeeded) {
        SetResultFlags(loaded, executed, false);
    } else {
        Close();
    }
    try {
        if (Active()) Refresh();
    } catch (const std::exception& error) {
        if (lastErrorText_.empty()) lastErrorText_ = error.what();
    }
    return succeeded;
}

std::string TNimbQueryDataSet::TableFilePath() const {
    const std::string folder = connection_ != nullptr ? connection_->DataFolder() : std::string();
    return folder + tableName_ + ".csv";
}

// ---- flag setters --------------------------------------------------------------

void TNimbQueryDataSet::SetTableLoaded(bool value) {
    if (value)
        LoadTable();
    else
        Close();
}

void TNimbQueryDataSet::SetTableSaved(bool value) {
    if (value) SaveTable();
}

void TNimbQueryDataSet::SetMemoryDataSetOpened(bool value) {
    if (value)
        OpenEmpty();
    else
        Close();
}

void TNimbQueryDataSet::SetQueryExecuted(bool value) {
    if (value) {
        if (connection_ != nullptr) connection_->SetConnected(true);
        ExecuteQuery();
        return;
    }
    Close();
    ClearFields();
    FieldDefs().Clear();
    engine_.reset();
}

// ---- master/detail coupling ------------------------------------------------------

// Both setters act only on a new value; the coupled flag then takes the
// opposite, Filtered follows MasterDetailFiltration and an open dataset is
// refreshed.
void TNimbQueryDataSet::SetMasterDetailFiltration(bool value) {
    if (value == masterDetailFiltration_) return;
    ApplyMasterDetailCoupling(value);
}

void TNimbQueryDataSet::SetDisableMasterDetailFiltration(bool value) {
    if (value == disableMasterDetailFiltration_) return;
    ApplyMasterDetailCoupling(!value);
}

void TNimbQueryDataSet::ApplyMasterDetailCoupling(bool filtration) {
    masterDetailFiltration_ = filtration;
    disableMasterDetailFiltration_ = !filtration;
    SetFiltered(filtration);
    if (Active()) Refresh();
}
