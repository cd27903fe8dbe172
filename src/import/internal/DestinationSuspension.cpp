/*
 * Switches a destination dataset to bare appends for the object's lifetime: the constructor saves
 * each setting into a member before changing it, and the destructor puts them back through Restore
 * and then re-enables the grids.
 */
#include "import/internal/DestinationSuspension.h"

#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"

namespace import_internal {

TDestinationSuspension::TDestinationSuspension(TNimbQueryDataSet& destination)
    : destination_(destination) {
    destination_.DisableControls();
    persistentSave_ = destination_.PersistentSave();
    destination_.SetPersistentSave(false);
    // A key in both lists is saved twice, the second time already disabled; Restore walks keys_
    // backwards, so the original state is applied last.
    for (const auto* list : {&destination_.MasterRefKeysList(), &destination_.SlaveRefKeysList()}) {
        for (TNimbReferentialKey* key : *list) {
            keys_.emplace_back(key, key->Enabled());
            key->SetEnabled(false);
        }
    }
    for (TNimbQueryDataSet* detail : destination_.MasterDataSetToList()) {
        details_.emplace_back(detail, detail->DisableMasterDetailFiltration());
        detail->SetDisableMasterDetailFiltration(true);
    }
    disableMasterDetailFiltration_ = destination_.DisableMasterDetailFiltration();
    // The filter text is only saved; turning Filtered off is enough, and Restore writes both back.
    filter_ = destination_.Filter();
    filtered_ = destination_.Filtered();
    destination_.SetDisableMasterDetailFiltration(true);
    destination_.SetFiltered(false);
}

TDestinationSuspension::~TDestinationSuspension() {
    try {
        Restore();
    } catch (...) {
        // Restoring sets flags and refreshes in-memory views; a refresh that
        // fails leaves nothing to repair, and a destructor must not throw.
    }
    // Outside the try, so the grids come back even when Restore fails partway.
    destination_.EnableControls();
}

void TDestinationSuspension::Restore() {
    destination_.SetDisableMasterDetailFiltration(disableMasterDetailFiltration_);
    destination_.SetFilter(filter_);
    destination_.SetFiltered(filtered_);
    for (auto it = details_.rbegin(); it != details_.rend(); ++it) {
        it->first->SetDisableMasterDetailFiltration(it->second);
    }
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) it->first->SetEnabled(it->second);
    destination_.SetPersistentSave(persistentSave_);
    if (destination_.Active()) destination_.First();
}

}  // namespace import_internal
