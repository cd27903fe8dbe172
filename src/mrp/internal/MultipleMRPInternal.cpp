#include "mrp/internal/MultipleMRPInternal.h"

#include "platform/Error.h"

namespace mrp_internal {

std::string QuotedFilterText(const std::string& text) {
    std::string quoted = "'";
    for (char character : text) {
        quoted.push_back(character);
        if (character == '\'') quoted.push_back('\'');
    }
    quoted.push_back('\'');
    return quoted;
}

void SaveIfNotPersistent(TNimbQueryDataSet& dataset) {
    if (!dataset.PersistentSave()) dataset.SaveTable();
}

void RequireOpenResult(TNimbQueryDataSet& dataset) {
    if (dataset.Active()) return;
    std::string message = "Error while trying to execute query of the dataset " + dataset.Name();
    if (!dataset.LastErrorText().empty()) message += ": " + dataset.LastErrorText();
    throw EMervaneError(message);
}

std::vector<TDataSet*> MultipleMRPResultDatasets(TDataModuleMervaneDatabase& module) {
    return {&module.MultipleMRPProducts, &module.MultipleMRPComponents,
            &module.MultipleMRPComponentsSummary, &module.MultipleMRPProductsSummary,
            &module.PurchaseList};
}

TControlsFreeze::TControlsFreeze(std::vector<TDataSet*> datasets) : datasets_(std::move(datasets)) {
    for (TDataSet* dataset : datasets_) dataset->DisableControls();
}

TControlsFreeze::~TControlsFreeze() {
    for (TDataSet* dataset : datasets_) {
        try {
            dataset->EnableControls();
        } catch (...) {
            // a grid failing to repaint must not hide the calculation's own error
        }
    }
}

TCodeFilter::TCodeFilter(TDataSet& dataset, const std::string& field, const std::string& code)
    : dataset_(dataset), savedOptions_(dataset.FilterOptions()) {
    dataset_.SetFilterOptions(savedOptions_ | foNoPartialCompare);
    try {
        dataset_.SetFilter(field + "=" + QuotedFilterText(code));
        dataset_.SetFiltered(true);
    } catch (...) {
        Release();
        throw;
    }
}

TCodeFilter::~TCodeFilter() {
    try {
        Release();
    } catch (...) {
        // clean-up after another failure: the first error is the one reported
    }
}

void TCodeFilter::Release() {
    if (!active_) return;
    active_ = false;
    dataset_.SetFilter(std::string());
    dataset_.SetFiltered(false);
    dataset_.SetFilterOptions(savedOptions_);
}

TCloseAtEnd::~TCloseAtEnd() {
    try {
        dataset_.Close();
    } catch (...) {
        // closing after another failure: the first error is the one reported
    }
}

}  // namespace mrp_internal
