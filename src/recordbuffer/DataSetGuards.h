#pragma once
// The scope guards of the dataset layer, for every library above it: each
// undoes one kind of change at the end of a scope, also after an exception.
// No destructor throws: an error while undoing is swallowed (the first error
// is the one reported); a guard with Release() undoes now with errors
// propagating, for the normal path where such an error must be seen.

#include <string>
#include <vector>

#include "recordbuffer/DataSet.h"
#include "recordbuffer/Field.h"

// Closes a dataset at the end of the scope.
class TCloseGuard {
  public:
    explicit TCloseGuard(TDataSet& dataset) : dataset_(dataset) {}
    ~TCloseGuard();
    TCloseGuard(const TCloseGuard&) = delete;
    TCloseGuard& operator=(const TCloseGuard&) = delete;

  private:
    TDataSet& dataset_;
};

// Disables the controls of datasets for its lifetime (DisableControls in the
// given order) and enables them again at the end (in the same order).
class TControlsGuard {
  public:
    explicit TControlsGuard(TDataSet& dataset) : TControlsGuard(std::vector<TDataSet*>{&dataset}) {}
    explicit TControlsGuard(std::vector<TDataSet*> datasets);
    ~TControlsGuard();
    TControlsGuard(const TControlsGuard&) = delete;
    TControlsGuard& operator=(const TControlsGuard&) = delete;

  private:
    std::vector<TDataSet*> datasets_;
};

// Filters a dataset by text with the given options added to its filter
// options; at the end (or at Release) clears the filter, switches filtering
// off and puts the previous options back. When setting the filter fails the
// constructor undoes and rethrows.
class TFilterGuard {
  public:
    TFilterGuard(TDataSet& dataset, const std::string& filter, TFilterOptions addedOptions);
    ~TFilterGuard();
    TFilterGuard(const TFilterGuard&) = delete;
    TFilterGuard& operator=(const TFilterGuard&) = delete;

    // Clears the filter now, errors propagating; the destructor then does
    // nothing more.
    void Release();

  private:
    TDataSet& dataset_;
    TFilterOptions savedOptions_;
    bool active_ = true;
};

// Cancels the dataset's pending insert or edit at the end of the scope: the
// record that failed to fill or post is dropped. After a successful Post()
// nothing is pending and the guard does nothing.
class TEditGuard {
  public:
    explicit TEditGuard(TDataSet& dataset) : dataset_(dataset) {}
    ~TEditGuard();
    TEditGuard(const TEditGuard&) = delete;
    TEditGuard& operator=(const TEditGuard&) = delete;

  private:
    TDataSet& dataset_;
};

// Makes a field writable for the guard's lifetime (loads and copies fill
// every field, also those the window made read-only) and puts the previous
// setting back.
class TReadOnlyLift {
  public:
    explicit TReadOnlyLift(TField& field) : field_(field), saved_(field.ReadOnly()) {
        field_.SetReadOnly(false);
    }
    ~TReadOnlyLift() { field_.SetReadOnly(saved_); }
    TReadOnlyLift(const TReadOnlyLift&) = delete;
    TReadOnlyLift& operator=(const TReadOnlyLift&) = delete;

  private:
    TField& field_;
    bool saved_;
};

// Sets a flag for the guard's lifetime and puts the previous value back.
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
