// TNimbQueryDataSet: a table file that exists but does not load is kept
// exactly as it is until a later load succeeds.

#include "platform/Encoding.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/internal/LoadProblems.h"
#include "querydataset/internal/TableCsv.h"

void TNimbQueryDataSet::KeepTableFile(const std::string& reason) {
    ReleaseKeptTableFile();
    keptReason_ = reason.empty() ? std::string("the file could not be read") : reason;
    keptPath_ = TableFilePath();
    KeepFileUnchanged(keptPath_,
                      "the file could not be read when it was loaded and is kept "
                      "exactly as it is until it is repaired and loaded again. " +
                          keptReason_);
}

void TNimbQueryDataSet::ReleaseKeptTableFile() {
    if (!keptPath_.empty()) ReleaseKeptFile(keptPath_);
    keptPath_.clear();
    keptReason_.clear();
}

void TNimbQueryDataSet::RefuseChangeOfKeptTable() const {
    if (keptReason_.empty() || loadingTable_) return;
    throw EMervaneError("Table " + Name() +
                        " is read-only: its file could not be read when it was loaded and is "
                        "kept exactly as it is. " +
                        keptReason_);
}

std::string TNimbQueryDataSet::TableHeaderMismatch() const {
    const std::string path = TableFilePath();
    const std::string line(StripUtf8Bom(ReadFirstLine(path)));
    std::vector<std::string> expected;
    for (const TFieldDef& def : FieldDefs().Items()) expected.push_back(def.Name);
    return querydataset_internal::HeaderMismatchText(
        path, line, querydataset_internal::ParseHeaderLine(line), expected);
}
