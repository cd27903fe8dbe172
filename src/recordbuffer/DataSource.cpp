/*
 * Keeps each source attached to at most one dataset, detaching from the old one before attaching
 * to the new.
 */
#include "recordbuffer/DataSource.h"

#include "recordbuffer/DataSet.h"

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource() { SetDataSet(nullptr); }

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_ != nullptr) dataSet_->DetachSource(this);
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) dataSet_->AttachSource(this);
}
