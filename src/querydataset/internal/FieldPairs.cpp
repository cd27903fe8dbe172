/*
 * Splits a pairing line at its first "=" and resolves both names against the two datasets. If
 * either name is not found, both sides fall back to the whole line, looked up with FieldByName.
 * Example: "a=b=c" pairs field a with field b=c.
 */
#include "querydataset/internal/FieldPairs.h"

#include "recordbuffer/DataSet.h"

namespace querydataset_internal {

TFieldPairNames SplitPairLine(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {line, line};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

TResolvedPair ResolvePair(const TDataSet& detail, const TDataSet& master, std::string_view line) {
    const TFieldPairNames names = SplitPairLine(line);
    TResolvedPair pair{detail.FindField(names.Detail), master.FindField(names.Master)};
    if (pair.Detail != nullptr && pair.Master != nullptr) return pair;
    return {&detail.FieldByName(line), &master.FieldByName(line)};
}

}  // namespace querydataset_internal
