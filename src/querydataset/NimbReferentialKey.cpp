/*
 * Registers the key with its two datasets once both are set, and withdraws it whenever either side
 * changes or goes away. Every setter unlinks first and then links again, and linked_ records
 * whether the datasets' lists currently hold the key.
 */
#include "querydataset/NimbReferentialKey.h"

#include "querydataset/NimbQueryDataSet.h"

TNimbReferentialKey::~TNimbReferentialKey() { Unlink(); }

void TNimbReferentialKey::SetMasterDataSet(TNimbQueryDataSet* master) {
    if (master == master_) return;
    Unlink();
    master_ = master;
    Link();
}

void TNimbReferentialKey::SetSlaveDataSet(TNimbQueryDataSet* slave) {
    if (slave == slave_) return;
    Unlink();
    slave_ = slave;
    Link();
}

void TNimbReferentialKey::Link() {
    if (linked_ || master_ == nullptr || slave_ == nullptr) return;
    master_->AddKey(this, true);
    slave_->AddKey(this, false);
    linked_ = true;
}

void TNimbReferentialKey::Unlink() {
    if (!linked_) return;
    if (master_ != nullptr) master_->RemoveKey(this);
    if (slave_ != nullptr) slave_->RemoveKey(this);
    linked_ = false;
}

// Afterwards the key stays unlinked; setting the missing side again links it to both datasets once
// more.
void TNimbReferentialKey::DataSetGone(TNimbQueryDataSet* dataSet) {
    Unlink();
    if (master_ == dataSet) master_ = nullptr;
    if (slave_ == dataSet) slave_ = nullptr;
}
