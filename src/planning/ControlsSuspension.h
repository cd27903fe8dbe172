#pragma once
// Suspends the grid updates of datasets for the lifetime of the object:
// each dataset's DisableControls now, its EnableControls at the end (which
// makes its grids reset once), also after an error.

#include <vector>

#include "querydataset/NimbQueryDataSet.h"

class TControlsSuspension {
  public:
    explicit TControlsSuspension(const std::vector<TNimbQueryDataSet*>& datasets)
        : datasets_(datasets) {
        for (TNimbQueryDataSet* dataset : datasets_) dataset->DisableControls();
    }
    ~TControlsSuspension() {
        for (TNimbQueryDataSet* dataset : datasets_) dataset->EnableControls();
    }
    TControlsSuspension(const TControlsSuspension&) = delete;
    TControlsSuspension& operator=(const TControlsSuspension&) = delete;

  private:
    std::vector<TNimbQueryDataSet*> datasets_;
};
