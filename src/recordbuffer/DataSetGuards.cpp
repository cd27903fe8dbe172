#include "recordbuffer/DataSetGuards.h"

#include <utility>

#include "platform/ScopeExit.h"

TCloseGuard::~TCloseGuard() {
    try {
        dataset_.Close();
    } catch (...) {
        // closing after another failure: the first error is the one reported
    }
}

TControlsGuard::TControlsGuard(std::vector<TDataSet*> datasets) : datasets_(std::move(datasets)) {
    for (TDataSet* dataset : datasets_) dataset->DisableControls();
}

TControlsGuard::~TControlsGuard() {
    for (TDataSet* dataset : datasets_) {
        try {
            dataset->EnableControls();
        } catch (...) {
            // a listener failing to repaint must not hide the first error
        }
    }
}

TEditGuard::~TEditGuard() {
    try {
        dataset_.Cancel();
    } catch (...) {
        // cancelling after another failure: the first error is the one reported
    }
}

TFilterGuard::TFilterGuard(TDataSet& dataset, const std::string& filter,
                           TFilterOptions addedOptions)
    : dataset_(dataset), savedOptions_(dataset.FilterOptions()) {
    dataset_.SetFilterOptions(savedOptions_ | addedOptions);
    TScopeExit undo([this] { Release(); });
    dataset_.SetFilter(filter);
    dataset_.SetFiltered(true);
    undo.Dismiss();
}

TFilterGuard::~TFilterGuard() {
    try {
        Release();
    } catch (...) {
        // clean-up after another failure: the first error is the one reported
    }
}

void TFilterGuard::Release() {
    if (!active_) return;
    active_ = false;
    dataset_.SetFilter(std::string());
    dataset_.SetFiltered(false);
    dataset_.SetFilterOptions(savedOptions_);
}
