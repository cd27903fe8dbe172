#pragma once
// Index options and the read-only description of a dataset's indexes.

#include <string>
#include <string_view>
#include <vector>

enum TIndexOption : unsigned {
    ixPrimary = 1u,
    ixUnique = 2u,
    ixDescending = 4u,  // every key field sorts descending
    ixCaseInsensitive = 8u,
};
using TIndexOptions = unsigned;

struct TIndexDef {
    std::string Name;
    std::string Fields;         // key field names joined by ";"
    std::string DescFields;     // fields that sort descending
    std::string CaseInsFields;  // fields compared without letter case
    TIndexOptions Options = 0;
};

class TIndexDefs {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    const TIndexDef& operator[](int index) const { return items_.at(index); }
    // Position of the index with that name (ASCII case ignored), or -1.
    int IndexOf(std::string_view name) const;
    const std::vector<TIndexDef>& Items() const { return items_; }

  private:
    friend class TNimbCustomBufDataset;
    std::vector<TIndexDef> items_;
};
