// TNimbQueryDataSet and its table file: a file that exists but does not
// load is kept exactly as it is until a later load succeeds; a file that
// another program changed is not overwritten; a dataset that did not change
// since it read or wrote its file has nothing to write back.

#include "platform/Encoding.h"
#include "platform/Error.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/internal/LoadProblems.h"
#include "querydataset/internal/TableCsv.h"

// Releases any earlier keep first, so only one path is held through KeepFileUnchanged at a time.
// An empty reason gets a generic text, so TableFileKept(), which tests keptReason_, still reads
// true.
void TNimbQueryDataSet::KeepTableFile(const std::string& reason) {
    ReleaseKeptTableFile();
    keptReason_ = reason.empty() ? std::string("the file could not be read") : reason;
    keptPath_ = TableFilePath();
    KeepFileUnchanged(keptPath_,
                      "the file could not be read when it was loaded and is kept "
                      "exactly as it is until it is repaired and loaded again. " +
                          keptReason_);
}

// Called from the destructor and before each new keep. Clearing keptReason_ ends both the
// read-only refusal and the SaveTable refusal.
void TNimbQueryDataSet::ReleaseKeptTableFile() {
    if (!keptPath_.empty()) ReleaseKeptFile(keptPath_);
    keptPath_.clear();
    keptReason_.clear();
}

// Runs from the before-edit, before-insert and before-delete steps. The loadingTable_ exception
// lets LoadTable's own appends through.
void TNimbQueryDataSet::RefuseChangeOfKeptTable() const {
    if (keptReason_.empty() || loadingTable_) return;
    throw EMervaneError("Table " + Name() +
                        " is read-only: its file could not be read when it was loaded and is "
                        "kept exactly as it is. " +
                        keptReason_);
}

std::string TNimbQueryDataSet::TableHeaderMismatch() const {
    const std::string path = TableFilePath();
    // The first line is compared with any UTF-8 byte order mark removed, so a file saved with one
    // does not report a mismatch at column 1.
    const std::string line(StripUtf8Bom(ReadFirstLine(path)));
    std::vector<std::string> expected;
    for (const TFieldDef& def : FieldDefs().Items()) expected.push_back(def.Name);
    return querydataset_internal::HeaderMismatchText(
        path, line, querydataset_internal::ParseHeaderLine(line), expected);
}

// Sets the baseline that ChangedSinceTableFile compares against: stamp, path and the current
// decimal separator, with the records marked unchanged.
void TNimbQueryDataSet::RememberTableFile(const std::string& path,
                                          const std::optional<TFileStamp>& stamp) {
    fileStamp_ = stamp;
    fileStampPath_ = path;
    fileDecimalSeparator_ = ProgramNumberFormat().DecimalSeparator;
    changedSinceFile_ = false;
}

bool TNimbQueryDataSet::ChangedSinceTableFile() const {
    if (changedSinceFile_ || !fileStamp_) return true;
    const std::string path = TableFilePath();
    // A different path, or a different count of this program's own writes than the stamp recorded,
    // means the program replaced the file some other way.
    if (path != fileStampPath_ || OwnWriteCount(path) != fileStamp_->OwnWrites) return true;
    // Example: a file written with '.' while the separator is now ',' counts as changed only when
    // some field is Float.
    if (fileDecimalSeparator_ == ProgramNumberFormat().DecimalSeparator) return false;
    for (int index = 0; index < FieldCount(); ++index) {
        if (Fields(index).DataType() == TFieldType::Float) return true;
    }
    return false;
}

void TNimbQueryDataSet::RefuseOutsideChange(const std::string& path) const {
    // Refuses only when a stamp exists for this same path and another program changed the file. A
    // first save or a new path goes ahead.
    if (!fileStamp_ || path != fileStampPath_ || !ChangedByAnotherProgram(*fileStamp_, path))
        return;
    throw EMervaneError("Table " + Name() + " was not saved: its file " + path +
                        " was changed by another program after Mervane read it, and that "
                        "version is kept. Load the table again to work on it; the changes made "
                        "here since were not saved.");
}
