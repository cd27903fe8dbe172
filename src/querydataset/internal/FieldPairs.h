#pragma once
// The pairing rule of MasterFields and JoinedFields lines.
//
// Line i pairs a detail (or slave) field, the part before the first "=",
// with a master field, the part after it. When looking up either name fails
// (always so for a line without "="), the whole line names the field on both
// sides.

#include <string_view>

class TDataSet;
class TField;

namespace querydataset_internal {

// Views into the line: the detail (or slave) name and the master name.
struct TFieldPairNames {
    std::string_view Detail;
    std::string_view Master;
};

TFieldPairNames SplitPairLine(std::string_view line);

struct TResolvedPair {
    TField* Detail = nullptr;
    TField* Master = nullptr;
};

// Resolves a line against the two datasets; raises "Field not found" when
// the whole-line fallback also fails.
TResolvedPair ResolvePair(const TDataSet& detail, const TDataSet& master, std::string_view line);

}  // namespace querydataset_internal
