#pragma once
// Prepares a dataset for copying every one of its records and restores it
// afterwards: its grids are suspended; its Filter text, Filtered state and
// master/detail filtration are remembered and the filtration switched off;
// every referential key in which it is master or slave is disabled, and the
// master/detail filtration of every detail dataset it feeds is switched off
// (each remembered); the dataset is refreshed. So every record is visible
// and copied once, without cascades or detail refreshes.

#include <vector>

#include "querydataset/NimbQueryDataSet.h"

class TNimbReferentialKey;

namespace planning_internal {

class TDatasetCopyGuard {
  public:
    // rememberRecord: return to the current record on Restore when it still
    // exists.
    TDatasetCopyGuard(TNimbQueryDataSet& dataset, bool rememberRecord);
    // Restores what Restore has not restored yet; errors are swallowed.
    ~TDatasetCopyGuard();
    TDatasetCopyGuard(const TDatasetCopyGuard&) = delete;
    TDatasetCopyGuard& operator=(const TDatasetCopyGuard&) = delete;

    // Gives back the keys, the details' filtration, the Filter text and
    // Filtered state, the master/detail filtration and the remembered
    // record; refreshes the dataset and resumes its grids. Raises what
    // refreshing raises (the grids are resumed all the same).
    void Restore();

  private:
    struct TKeyState {
        TNimbReferentialKey* Key;
        bool Enabled;
    };
    struct TDetailState {
        TNimbQueryDataSet* Detail;
        bool Disabled;
    };

    TNimbQueryDataSet& dataset_;
    bool restored_ = false;
    bool rememberRecord_;
    TBookmark bookmark_;
    std::string filter_;
    bool filtered_;
    bool disabledFiltration_;
    std::vector<TKeyState> keys_;
    std::vector<TDetailState> details_;
};

}  // namespace planning_internal
