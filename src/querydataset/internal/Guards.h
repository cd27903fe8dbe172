#pragma once
// Scope guards of the query dataset library.

#include "recordbuffer/DataSet.h"

namespace querydataset_internal {

// Suspends grid updates of a dataset for the guard's lifetime.
class TControlsGuard {
  public:
    explicit TControlsGuard(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~TControlsGuard() {
        try {
            dataSet_.EnableControls();
        } catch (...) {
            // a listener failing while resetting must not hide the first error
        }
    }
    TControlsGuard(const TControlsGuard&) = delete;
    TControlsGuard& operator=(const TControlsGuard&) = delete;

  private:
    TDataSet& dataSet_;
};

// Sets a flag for the guard's lifetime and puts the old value back.
class TFlagGuard {
  public:
    TFlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~TFlagGuard() { flag_ = saved_; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

}  // namespace querydataset_internal
