#pragma once
// Helpers shared by the multiple-product calculation steps (the calculation,
// summaries, purchase list, constraints and consolidation). Internal to the
// mrp library and its tests.

#include <string>
#include <vector>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "querydataset/NimbQueryDataSet.h"

namespace mrp_internal {

// "'" + text + "'" with every single quote inside doubled: the literal of a
// filter text such as "Component='" + code + "'".
std::string QuotedFilterText(const std::string& text);

// Writes the dataset to its table file unless it writes itself after every
// post (a persistent dataset is already current on disk).
void SaveIfNotPersistent(TNimbQueryDataSet& dataset);

// Raises EMervaneError naming the dataset and the engine's message when the
// dataset's statement left it closed. Used after statements whose result
// rows the next step reads.
void RequireOpenResult(TNimbQueryDataSet& dataset);

// The five datasets whose grids are frozen while a multiple-product procedure
// runs: MultipleMRPProducts, MultipleMRPComponents,
// MultipleMRPComponentsSummary, MultipleMRPProductsSummary, PurchaseList.
std::vector<TDataSet*> MultipleMRPResultDatasets(TDataModuleMervaneDatabase& module);

// Disables the controls of the given datasets for its lifetime and enables
// them again at the end, also after an exception.
class TControlsFreeze {
  public:
    explicit TControlsFreeze(std::vector<TDataSet*> datasets);
    ~TControlsFreeze();
    TControlsFreeze(const TControlsFreeze&) = delete;
    TControlsFreeze& operator=(const TControlsFreeze&) = delete;

  private:
    std::vector<TDataSet*> datasets_;
};

// Filters a dataset by one whole code ("Field='code'") with partial matching
// switched off, so that a code beginning or ending with "*" selects only its
// own rows and never acts as a wildcard. The destructor clears the filter,
// switches filtering off and puts the previous filter options back.
class TCodeFilter {
  public:
    TCodeFilter(TDataSet& dataset, const std::string& field, const std::string& code);
    ~TCodeFilter();
    TCodeFilter(const TCodeFilter&) = delete;
    TCodeFilter& operator=(const TCodeFilter&) = delete;

    // Clears the filter and switches filtering off now (the destructor then
    // does nothing more).
    void Release();

  private:
    TDataSet& dataset_;
    TFilterOptions savedOptions_;
    bool active_ = true;
};

// Sets CalculationInProgress for its lifetime and puts the previous value
// back. Used only by steps of our own that the calculation's fixed sequence
// does not name (the cycle check), so they leave the flag as they found it.
class TQuietScope {
  public:
    TQuietScope() : saved_(CalculationInProgress) { CalculationInProgress = true; }
    ~TQuietScope() { CalculationInProgress = saved_; }
    TQuietScope(const TQuietScope&) = delete;
    TQuietScope& operator=(const TQuietScope&) = delete;

  private:
    bool saved_;
};

// Closes a dataset at the end of a scope, also after an exception.
class TCloseAtEnd {
  public:
    explicit TCloseAtEnd(TDataSet& dataset) : dataset_(dataset) {}
    ~TCloseAtEnd();
    TCloseAtEnd(const TCloseAtEnd&) = delete;
    TCloseAtEnd& operator=(const TCloseAtEnd&) = delete;

  private:
    TDataSet& dataset_;
};

}  // namespace mrp_internal
