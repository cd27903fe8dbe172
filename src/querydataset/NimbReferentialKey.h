#pragma once
// TNimbReferentialKey: keeps a slave dataset consistent with its master.
//
// With rkInsert a new slave record receives the joined fields of the
// master's current record; with rkUpdate a change of the master's joined
// fields (a posted edit) is carried over to every slave record that held the
// old values; with rkDelete the slave records of a deleted master record are
// deleted. A key acts only while Enabled, when both datasets are open with
// all their fields, and never while the acting dataset is being loaded,
// queried or copied into. The cascades themselves live in the query dataset
// (NimbQueryDataSet.h: CascadingInsert/Update/Delete).
//
// JoinedFields: one line per joined field, "slave field=master field", or a
// single name for both sides (the whole line is also used when either name
// is not found).
//
// Once both MasterDataSet and SlaveDataSet are set, the key is in the
// master's MasterRefKeysList and the slave's SlaveRefKeysList. Re-pointing
// either side moves it out of the previous dataset's list. Destroying a key
// or a dataset unlinks them.

#include <string>
#include <vector>

class TNimbQueryDataSet;

enum TNimbReferentialKindItem : unsigned { rkInsert = 1u, rkUpdate = 2u, rkDelete = 4u };
// A set of TNimbReferentialKindItem.
using TNimbReferentialKind = unsigned;

class TNimbReferentialKey {
  public:
    TNimbReferentialKey() = default;
    ~TNimbReferentialKey();
    TNimbReferentialKey(const TNimbReferentialKey&) = delete;
    TNimbReferentialKey& operator=(const TNimbReferentialKey&) = delete;

    std::string Name;

    TNimbQueryDataSet* MasterDataSet() const { return master_; }
    void SetMasterDataSet(TNimbQueryDataSet* master);
    TNimbQueryDataSet* SlaveDataSet() const { return slave_; }
    void SetSlaveDataSet(TNimbQueryDataSet* slave);

    std::vector<std::string>& JoinedFields() { return joinedFields_; }
    const std::vector<std::string>& JoinedFields() const { return joinedFields_; }
    void SetJoinedFields(const std::vector<std::string>& lines) { joinedFields_ = lines; }

    TNimbReferentialKind ReferentialKind() const { return kind_; }
    void SetReferentialKind(TNimbReferentialKind kind) { kind_ = kind; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

  private:
    friend class TNimbQueryDataSet;
    void Unlink();
    void Link();
    // Called by a dataset that is being destroyed.
    void DataSetGone(TNimbQueryDataSet* dataSet);

    TNimbQueryDataSet* master_ = nullptr;
    TNimbQueryDataSet* slave_ = nullptr;
    bool linked_ = false;
    std::vector<std::string> joinedFields_;
    TNimbReferentialKind kind_ = 0;
    bool enabled_ = false;
};
