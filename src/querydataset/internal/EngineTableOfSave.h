#pragma once
// The engine's table of a table file that SaveTable writes, built from the
// values' file forms as they are written: cell for cell what the engine's
// reader (TqelRecordSet::LoadFromText) gives for the written text, so the
// next engine that opens the file can take it instead of reading and parsing
// the file again (sql/qelTableCache.h, LeaveWrittenTableFile).

#include <memory>
#include <string_view>

#include "sql/qelRecordSet.h"

namespace querydataset_internal {

class TEngineTableOfSave {
  public:
    // header: the header line as written, without its line end; every
    // record line will hold fieldCount values.
    TEngineTableOfSave(std::string_view header, size_t fieldCount, size_t recordCount);

    // Begins the next record line.
    void BeginRecord();
    // The next value of the record line, one that TCsvLineWriter wrote
    // without quotes (any field type but the texts): digits, signs, the
    // decimal separator, letters, blanks and ":" only, so the reader takes
    // it as it stands. The caller makes sure the decimal separator is none
    // of the characters the reader treats apart (see PlainSeparator).
    void AddPlain(std::string_view piece) {
        // A line holding one empty value is an empty line: a record
        // without cells for the reader.
        if (table_ && !(fieldCount_ == 1 && piece.empty())) table_->AddReadCell(*record_, piece);
    }
    // The next value, a text in its quoted form (a double quote, the text
    // with its escape pairs, a double quote). withoutPairs: the piece is
    // known to hold no pair (it is two bytes longer than the text), so the
    // text holds none of the characters that stop the reader and is the
    // cell as it is; any other piece is read by the reader's rules.
    void AddText(std::string_view piece, bool withoutPairs) {
        if (!table_) return;
        if (withoutPairs)
            table_->AddReadCell(*record_, piece.substr(1, piece.size() - 2));
        else if (!table_->AddCellOfPiece(*record_, piece))
            table_.reset();
    }
    // The table; nullptr when some value did not stand as one value on its
    // own (the engine then reads the file).
    std::unique_ptr<TqelRecordSet> Finish();

    // Whether numbers written with this decimal separator stand as plain
    // values.
    static bool PlainSeparator(char decimalSeparator);

  private:
    std::unique_ptr<TqelRecordSet> table_;
    TqelRecord* record_ = nullptr;
    size_t fieldCount_;
};

}  // namespace querydataset_internal
