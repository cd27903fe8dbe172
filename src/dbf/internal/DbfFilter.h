#pragma once
// Filter expressions of a dBase table, for example "BACKUPSID=7" or
// "PRODUCT='A1' .AND. QUANTITY>=2".
//
//   expression := term { (".OR." | "OR") term }
//   term       := factor { (".AND." | "AND") factor }
//   factor     := (".NOT." | "NOT") factor | "(" expression ")" | comparison
//   comparison := FIELD operator constant
//   operator   := "=" | "==" | "<>" | "#" | "!=" | "<" | "<=" | ">" | ">="
//   constant   := number | 'text' | "text" | .T. | .F.
//
// Field names and keywords ignore letter case. Text comparison is by bytes
// after the field's trailing blanks are dropped; "=" on texts is exact. A
// null field compares as empty text, 0, or false; a comparison whose
// constant does not suit the field's type is refused when the filter is set.

#include <memory>
#include <string>
#include <vector>

#include "dbf/internal/DbfFormat.h"

namespace dbf_internal {

class TDbfFilter {
  public:
    // Parses the text against the table's fields. Raises EMervaneError
    // "Filter \"<text>\": <reason>" for a text that does not parse.
    TDbfFilter(const std::string& text, const std::vector<TDbfFieldLayout>& fields);
    ~TDbfFilter();
    TDbfFilter(const TDbfFilter&) = delete;
    TDbfFilter& operator=(const TDbfFilter&) = delete;

    // True when the record (its first byte is the flag byte) passes. Raises
    // what decoding a field raises.
    bool Accepts(const char* record) const;

    struct TNode;

  private:
    std::unique_ptr<TNode> root_;
};

}  // namespace dbf_internal
