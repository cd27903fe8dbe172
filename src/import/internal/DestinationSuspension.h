#pragma once
// What the import of one table switches off on its destination dataset so
// that each source record costs one append and one post, and nothing
// cascades into other tables: its grids, its persistent save, every
// referential key in which it is master or slave, the master/detail
// filtration of its details and its own (so all its records are visible),
// and its filter. Everything is restored when the object goes, in reverse
// order, also after an error; the destination then stands on its first row.

#include <string>
#include <utility>
#include <vector>

class TNimbQueryDataSet;
class TNimbReferentialKey;

namespace import_internal {

class TDestinationSuspension {
  public:
    explicit TDestinationSuspension(TNimbQueryDataSet& destination);
    ~TDestinationSuspension();
    TDestinationSuspension(const TDestinationSuspension&) = delete;
    TDestinationSuspension& operator=(const TDestinationSuspension&) = delete;

  private:
    void Restore();

    TNimbQueryDataSet& destination_;
    bool persistentSave_ = false;
    std::vector<std::pair<TNimbReferentialKey*, bool>> keys_;
    // Each detail with its DisableMasterDetailFiltration.
    std::vector<std::pair<TNimbQueryDataSet*, bool>> details_;
    bool disableMasterDetailFiltration_ = false;
    std::string filter_;
    bool filtered_ = false;
};

}  // namespace import_internal
