#pragma once
// Tables printed by mervane-cli commands.

#include <iosfwd>
#include <string>

#include "recordbuffer/Field.h"

class TDataSet;
class TVariant;

// One value in the table-file form of its field type, as PrintTable writes
// it (see below).
std::string TableFileValue(const TVariant& value, TFieldType type);

// The visible rows of the dataset as a table in the table-file form: the
// header line of its field names joined by ";", then one line per row (LF
// line ends). Texts are in double quotes with the escape pairs for
// backslash, line breaks, tab, code 0 and the double quote; numbers in the
// general format with the program's decimal separator, empty when null;
// booleans True or False (null is False). The cursor does not move.
void PrintTable(std::ostream& out, const TDataSet& dataset);
