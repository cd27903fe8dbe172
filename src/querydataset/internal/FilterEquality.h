#pragma once
// The equalities that a filter expression requires of every record it
// accepts, read from its text: the top-level "Field = 'text'" terms of a
// filter made only of terms joined by AND (no OR, no brackets). Each such
// term must hold for an accepted record, whatever the other terms say,
// because comparisons bind tighter than NOT and AND. A term whose text is
// empty (a null field reads as an empty text) or, with partial matching on,
// starts or ends with "*" (a wildcard) is left out, and so is a name that
// is also a function of the filter language.

#include <string>
#include <string_view>
#include <vector>

namespace querydataset_internal {

struct TFilterEquality {
    std::string Field;
    std::string Text;
};

std::vector<TFilterEquality> RequiredEqualities(std::string_view filter, bool partialMatch);

}  // namespace querydataset_internal
