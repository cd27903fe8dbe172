#pragma once
// Holds datasets still while a report walks them: their grids stop
// following (DisableControls) and each one's current record is remembered.
// The destructor returns each dataset to its record if the record still
// exists, masters before their details (a master's move refreshes its
// details, which would lose their own positions), and resumes the grids.

#include <vector>

#include "recordbuffer/DataSet.h"

class THeldDatasets {
  public:
    explicit THeldDatasets(const std::vector<TDataSet*>& datasets);
    ~THeldDatasets();
    THeldDatasets(const THeldDatasets&) = delete;
    THeldDatasets& operator=(const THeldDatasets&) = delete;

  private:
    struct THeld {
        TDataSet* DataSet;
        TBookmark Bookmark;
    };
    void ReturnToRecords();
    std::vector<THeld> held_;
};
