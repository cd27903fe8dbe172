#include "querydataset/EveryRecordShown.h"

#include "querydataset/NimbQueryDataSet.h"

TEveryRecordShown::TEveryRecordShown(TDataSet& dataset)
    : dataset_(dataset),
      query_(dynamic_cast<TNimbQueryDataSet*>(&dataset)),
      filter_(dataset.Filter()),
      filtered_(dataset.Filtered()),
      filtrationDisabled_(query_ != nullptr && query_->DisableMasterDetailFiltration()) {
    // A failure half way puts back what was changed before it propagates.
    try {
        dataset_.SetFilter(std::string());
        dataset_.SetFiltered(false);
        if (query_ != nullptr) query_->SetDisableMasterDetailFiltration(true);
    } catch (...) {
        PutBack();
        throw;
    }
}

TEveryRecordShown::~TEveryRecordShown() { PutBack(); }

void TEveryRecordShown::PutBack() {
    try {
        if (query_ != nullptr) query_->SetDisableMasterDetailFiltration(filtrationDisabled_);
        dataset_.SetFilter(filter_);
        dataset_.SetFiltered(filtered_);
    } catch (...) {
        // put back after other work or a failure: its error is the one reported
    }
}
