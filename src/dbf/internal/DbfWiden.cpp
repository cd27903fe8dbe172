/*
 * Widens the Character fields of a table layout and copies the records into the widened layout.
 * WantedSize picks each field's new size from the definitions, WidenedLayout recomputes the
 * offsets and the record length from those sizes, and ConvertedRecords moves each record's flag
 * byte and every field's old bytes to the new offsets. ConvertedRecords relies on field index i
 * naming the same field in both layouts, as a layout from WidenedLayout of the source layout does.
 */
#include "dbf/internal/DbfWiden.h"

#include <algorithm>
#include <cstring>

namespace dbf_internal {

namespace {

// The size the definitions ask for the field, or its own when none asks more.
int WantedSize(const TDbfFieldLayout& field, const std::vector<TDbfFieldDef>& defs) {
    int size = field.Def.Size;
    if (field.Def.Type != TDbfFieldType::Character) return size;
    for (const TDbfFieldDef& def : defs) {
        if (def.Type != TDbfFieldType::Character ||
            DbfFieldName(def.Name) != DbfFieldName(field.Def.Name)) {
            continue;
        }
        // A definition larger than kDbfMaxCharacterSize widens only up to that maximum, and a
        // smaller one keeps the field's own size, so a field never shrinks; with several matching
        // definitions the largest wins.
        size = std::max(size, std::min(def.Size, kDbfMaxCharacterSize));
    }
    return size;
}

}  // namespace

TDbfLayout WidenedLayout(const TDbfLayout& layout, const std::vector<TDbfFieldDef>& defs) {
    TDbfLayout widened = layout;
    // Byte 0 of a record is the flag byte, so fields start at 1: sizes 10 and 5 give offsets 1 and
    // 11 and a record length of 16.
    size_t offset = 1;
    for (TDbfFieldLayout& field : widened.Fields) {
        field.Def.Size = WantedSize(field, defs);
        field.Offset = offset;
        offset += static_cast<size_t>(field.Def.Size);
    }
    widened.RecordLength = offset;
    return widened;
}

std::string ConvertedRecords(std::string_view records, const TDbfLayout& from,
                             const TDbfLayout& to) {
    const size_t count = from.RecordCount;
    // Filling with blanks pads every widened field, since only the old size of each field is
    // copied over.
    std::string converted(count * to.RecordLength, ' ');
    for (size_t record = 0; record < count; ++record) {
        const char* source = records.data() + record * from.RecordLength;
        char* target = converted.data() + record * to.RecordLength;
        target[0] = source[0];
        for (size_t index = 0; index < from.Fields.size(); ++index) {
            const TDbfFieldLayout& old = from.Fields[index];
            std::memcpy(target + to.Fields[index].Offset, source + old.Offset,
                        static_cast<size_t>(old.Def.Size));
        }
    }
    return converted;
}

}  // namespace dbf_internal
