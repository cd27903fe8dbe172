#pragma once
// Shows every record a dataset holds, whatever its filter and (for a query
// dataset) its master/detail link show: the rows a copy of the whole dataset
// reads, in the order of the dataset's index. While the object lives the
// filter is empty, filtering is off and the master/detail filtration is
// disabled; when it goes they are put back as they were, an error then
// swallowed (the first error of the work in between is the one reported).

#include <string>

class TDataSet;
class TNimbQueryDataSet;

class TEveryRecordShown {
  public:
    explicit TEveryRecordShown(TDataSet& dataset);
    ~TEveryRecordShown();
    TEveryRecordShown(const TEveryRecordShown&) = delete;
    TEveryRecordShown& operator=(const TEveryRecordShown&) = delete;

  private:
    void PutBack();

    TDataSet& dataset_;
    TNimbQueryDataSet* query_;  // nullptr for a dataset without master/detail filtration
    std::string filter_;
    bool filtered_;
    bool filtrationDisabled_;
};
