/*
 * Captures a dataset's Filter text, Filtered state and master/detail filtration, the enabled flags
 * of its referential keys and its details' filtration, then switches them off and refreshes.
 * Restore writes the captured values back. The restored_ flag makes that happen once, with the
 * destructor covering callers that never call Restore.
 */
#include "planning/internal/DatasetCopyGuard.h"

#include "platform/ScopeExit.h"
#include "querydataset/NimbReferentialKey.h"

namespace planning_internal {

TDatasetCopyGuard::TDatasetCopyGuard(TNimbQueryDataSet& dataset, bool rememberRecord)
    : dataset_(dataset),
      rememberRecord_(rememberRecord),
      filter_(dataset.Filter()),
      filtered_(dataset.Filtered()),
      disabledFiltration_(dataset.DisableMasterDetailFiltration()) {
    dataset_.DisableControls();
    // An inactive dataset has no record to mark, and Restore skips the empty bookmark left behind.
    if (rememberRecord_ && dataset_.Active()) bookmark_ = dataset_.GetBookmark();
    dataset_.SetDisableMasterDetailFiltration(true);
    for (const auto* list : {&dataset_.MasterRefKeysList(), &dataset_.SlaveRefKeysList()}) {
        for (TNimbReferentialKey* key : *list) {
            keys_.push_back({key, key->Enabled()});
            key->SetEnabled(false);
        }
    }
    for (TNimbQueryDataSet* detail : dataset_.MasterDataSetToList()) {
        details_.push_back({detail, detail->DisableMasterDetailFiltration()});
        detail->SetDisableMasterDetailFiltration(true);
    }
    // Re-reads the records with filtration and keys off, so the copy sees all of them.
    if (dataset_.Active()) dataset_.Refresh();
}

TDatasetCopyGuard::~TDatasetCopyGuard() {
    if (restored_) return;
    try {
        Restore();
    } catch (const std::exception&) {
        // A refresh only repaints: the records are copied already.
    }
}

void TDatasetCopyGuard::Restore() {
    if (restored_) return;
    // Set before any work, so a Restore that throws midway is not run again by the destructor.
    restored_ = true;
    // EnableControls must balance the constructor's DisableControls even when Refresh throws.
    TScopeExit controls([this] { dataset_.EnableControls(); });
    for (const TKeyState& state : keys_) state.Key->SetEnabled(state.Enabled);
    for (const TDetailState& state : details_) {
        state.Detail->SetDisableMasterDetailFiltration(state.Disabled);
    }
    // The filtration first: switching it sets Filtered, which then gets its
    // remembered value.
    dataset_.SetDisableMasterDetailFiltration(disabledFiltration_);
    dataset_.SetFilter(filter_);
    dataset_.SetFiltered(filtered_);
    if (dataset_.Active()) {
        if (rememberRecord_ && !bookmark_.IsEmpty() && dataset_.BookmarkValid(bookmark_)) {
            dataset_.GotoBookmark(bookmark_);
        }
        dataset_.Refresh();
    }
    controls.Run();
}

}  // namespace planning_internal
