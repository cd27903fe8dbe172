#pragma once
// Widening the Character fields of a table image: the layout with the wider
// fields and its records converted to it, value for value.

#include <string>
#include <string_view>
#include <vector>

#include "dbf/internal/DbfFormat.h"

namespace dbf_internal {

// The layout with every Character field widened to the size of the
// Character definition of the same (upper-case) name in defs when that is
// larger, at most kDbfMaxCharacterSize; fields are never narrowed. Offsets
// and the record length follow; the record count, the header length and the
// AutoInc numbers stay.
TDbfLayout WidenedLayout(const TDbfLayout& layout, const std::vector<TDbfFieldDef>& defs);

// The records of from (from.RecordCount of them) in the layout to, which
// has the same fields in the same order: each record's flag byte and every
// field's bytes, a widened field padded with blanks (the stored text stays
// as it was: trailing blanks are not part of a Character value).
std::string ConvertedRecords(std::string_view records, const TDbfLayout& from,
                             const TDbfLayout& to);

}  // namespace dbf_internal
