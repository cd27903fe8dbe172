#pragma once
// What a load of a table file tells the planner when the file does not
// read: the file, the line and the column where reading stopped, what was
// found there and what was expected. Every text has the form
//   Table file <path>, line <n>, column <m> (<field>): <problem>; expected <what>.
// (the field part only where the column has a field). Lines and columns
// count from 1; line 1 is the header.

#include <string>
#include <string_view>
#include <vector>

#include "recordbuffer/Field.h"

namespace querydataset_internal {

std::string LoadProblemText(const std::string& path, size_t line, size_t column,
                            const std::string& fieldName, const std::string& problem,
                            const std::string& expected);

// What a cell of a field of this type and size must hold, as a phrase:
// "a number such as 12.5", "a whole number", "True or False", ...
std::string ExpectedValueText(TFieldType type, int size);

// Compares the names of a header line with the expected field names,
// exactly and in order. Empty when they agree; else the problem at the
// first column that differs, the whole expected header, and a hint when
// the line looks like another kind of file (zero bytes of UTF-16 or binary
// data, another separator).
std::string HeaderMismatchText(const std::string& path, std::string_view headerLine,
                               const std::vector<std::string>& names,
                               const std::vector<std::string>& expected);

}  // namespace querydataset_internal
