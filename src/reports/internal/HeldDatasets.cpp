#include "reports/internal/HeldDatasets.h"

#include <algorithm>

#include "querydataset/NimbQueryDataSet.h"

namespace {

// How many of the held datasets stand above this one in master/detail links.
int MasterDepth(TDataSet* dataSet, const std::vector<TDataSet*>& held) {
    int depth = 0;
    auto* query = dynamic_cast<TNimbQueryDataSet*>(dataSet);
    while (query != nullptr && query->MasterDataSet() != nullptr) {
        query = query->MasterDataSet();
        if (std::find(held.begin(), held.end(), query) != held.end()) ++depth;
    }
    return depth;
}

}  // namespace

THeldDatasets::THeldDatasets(const std::vector<TDataSet*>& datasets) {
    for (TDataSet* dataSet : datasets) {
        dataSet->DisableControls();
        held_.push_back({dataSet, dataSet->GetBookmark()});
    }
}

THeldDatasets::~THeldDatasets() {
    ReturnToRecords();
    for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
        try {
            held->DataSet->EnableControls();
        } catch (...) {
            // a listener failing to repaint must not throw from a destructor
        }
    }
}

void THeldDatasets::ReturnToRecords() {
    std::vector<TDataSet*> datasets;
    for (const THeld& held : held_) datasets.push_back(held.DataSet);
    std::vector<THeld> ordered = held_;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const THeld& a, const THeld& b) {
        return MasterDepth(a.DataSet, datasets) < MasterDepth(b.DataSet, datasets);
    });
    for (const THeld& held : ordered) {
        // A record the report could not leave (or that is gone) stays as it is:
        // returning is a courtesy to the grids, never a reason to fail the report.
        try {
            if (held.DataSet->BookmarkValid(held.Bookmark))
                held.DataSet->GotoBookmark(held.Bookmark);
        } catch (const std::exception&) {
        }
    }
}
