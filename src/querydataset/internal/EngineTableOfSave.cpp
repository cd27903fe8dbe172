#include "querydataset/internal/EngineTableOfSave.h"

#include <cstring>

#include "sql/qelTableText.h"

namespace querydataset_internal {

TEngineTableOfSave::TEngineTableOfSave(std::string_view header, size_t fieldCount,
                                       size_t recordCount)
    : table_(std::make_unique<TqelRecordSet>()), fieldCount_(fieldCount) {
    // A name holding a line end would end the header line early.
    if (header.find_first_of("\r\n") != std::string_view::npos) {
        table_.reset();
        return;
    }
    // The reader's header: the first line split at ";" outside quotes.
    table_->FieldNames = SplitOutsideQuotes(header, ';');
    table_->AggregateKinds.assign(table_->FieldNames.size(), toNone);
    table_->Records.reserve(recordCount);
}

void TEngineTableOfSave::BeginRecord() {
    if (!table_) return;
    record_ = &table_->Records.emplace_back();
    record_->Fields.UseRoom(table_->Texts, fieldCount_);
}

std::unique_ptr<TqelRecordSet> TEngineTableOfSave::Finish() { return std::move(table_); }

bool TEngineTableOfSave::PlainSeparator(char decimalSeparator) {
    return decimalSeparator != '\0' && std::strchr("\\\"'`;\r\n", decimalSeparator) == nullptr;
}

}  // namespace querydataset_internal
