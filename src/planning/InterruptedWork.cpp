/*
 * Implements the calculation marker and the start-up cleanup of a data folder. TCalculationMarker
 * first notes each result file's own-write count, then writes the marker atomically, and only then
 * begins a folder sync batch. Finish flushes the batch and deletes the marker. The destructor ends
 * the batch and deletes the marker only when Finish was not reached and no result file's count
 * changed. ReportInterruptedWork deletes leftover temporary files, logs their names, and warns
 * when a marker remains.
 */
#include "planning/InterruptedWork.h"

#include <filesystem>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/Logs.h"

namespace {

// Removes the temporary files and returns their names.
std::vector<std::string> RemoveTemporaryFiles(const std::string& dataFolder) {
    std::vector<std::string> removed;
    std::error_code error;
    // The error_code overloads keep this from throwing: an unreadable folder yields no entries, an
    // entry whose type cannot be read is skipped, and a file that cannot be removed is not listed.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !IsTemporaryFileName(name)) continue;
        if (std::filesystem::remove(entry.path(), error)) removed.push_back(name);
    }
    return removed;
}

}  // namespace

TCalculationMarker::TCalculationMarker(const std::string& dataFolder,
                                       std::vector<std::string> resultFiles)
    : path_(JoinPath(dataFolder, kCalculationMarkerFile)), resultFiles_(std::move(resultFiles)) {
    // Counts are taken before the marker is written and kept in the same order as resultFiles_.
    for (const std::string& file : resultFiles_) writesBefore_.push_back(OwnWriteCount(file));
    ReplaceFileAtomically(path_,
                          "A calculation was started on this data folder and has not finished: " +
                              std::string(kUnfinishedCalculationMessage) + ".\r\n");
    // Begun only after the marker is in place, so a failed marker write leaves neither a marker
    // nor a batch.
    saves_.emplace();
}

TCalculationMarker::~TCalculationMarker() {
    // Ending the batch before deleting the marker keeps the folder flushes ahead of the marker's
    // removal.
    saves_.reset();
    if (!finished_ && !ResultFilesWritten()) DeleteFileIfExists(path_);
}

void TCalculationMarker::Finish() {
    saves_->SyncFolders();
    // On failure finished_ stays false, so the destructor still deletes the marker if no result
    // file was written.
    if (!DeleteFileIfExists(path_)) {
        throw EMervaneError("Could not remove the file " + path_ +
                            ", which marks a calculation as unfinished");
    }
    finished_ = true;
}

bool TCalculationMarker::ResultFilesWritten() const {
    for (size_t index = 0; index < resultFiles_.size(); ++index) {
        // Counts of {3, 5} before and {3, 6} now mean the second file was written, so the result
        // is true.
        if (OwnWriteCount(resultFiles_[index]) != writesBefore_[index]) return true;
    }
    return false;
}

void ReportInterruptedWork(const std::string& dataFolder) {
    const std::vector<std::string> removed = RemoveTemporaryFiles(dataFolder);
    if (!removed.empty()) {
        std::string names;
        // Joins with ", ", giving for example "a.tmp1-1, b.tmp1-2".
        for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + name;
        AppendToBackupLog("Temporary files of interrupted saves removed: " + names + ".");
    }
    // Reports the marker only; it stays in place until a later calculation ends.
    if (FileExists(JoinPath(dataFolder, kCalculationMarkerFile))) {
        AppendToBackupLog(std::string("Warning: ") + kUnfinishedCalculationMessage + ".");
        Dialogs().ShowMessage(kUnfinishedCalculationMessage);
    }
}
