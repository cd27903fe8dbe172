#pragma once
// Work that a killed or failed run can leave unfinished in a data folder,
// and how the next start reports it.
//
// The calculation marker: the full and the partial calculation write the
// file "MervaneCalculationUnfinished.txt" into the data folder before they
// change the first result table, and remove it once every result table is
// saved. A run that is killed, or stops with an error after it wrote a
// result table, leaves it behind: the result tables then mix old and new
// rows. The next start reports it (message box and backup/restore log) with
// the text kUnfinishedCalculationMessage; the next calculation that ends
// removes it.
//
// Temporary files: an atomic replace writes "<file>.tmp<pid>-<number>"
// beside the file first (platform/FileSystem.h); a process killed during
// the write leaves it behind. The start removes every such file of the
// data folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

inline constexpr const char* kCalculationMarkerFile = "MervaneCalculationUnfinished.txt";
inline constexpr const char* kUnfinishedCalculationMessage =
    "the last calculation did not finish; its results are incomplete: run it again";

// The marker of one calculation run. The constructor writes the marker
// (atomically; raises EMervaneError when it cannot, before the calculation
// changes anything) and notes how often this program has written each
// result table file so far. Finish() removes it once every result table is
// saved (raises EMervaneError when it stays). A run that ends with an error
// removes it only when it wrote none of the result table files: their old
// contents still belong together. A killed run leaves it in any case.
//
// While the marker stands, the folder flushes that make the renames of
// the calculation's saves durable are gathered into one, made before the
// marker goes (Finish, or the end of a run stopped by an error): the
// tables are each written to disk before their rename as always, and a
// crash in between leaves the marker, which already tells the next start
// that the results may be incomplete.
class TCalculationMarker {
  public:
    // dataFolder: the data folder as the connection derives it;
    // resultFiles: the table files of the result datasets.
    TCalculationMarker(const std::string& dataFolder, std::vector<std::string> resultFiles);
    ~TCalculationMarker();
    TCalculationMarker(const TCalculationMarker&) = delete;
    TCalculationMarker& operator=(const TCalculationMarker&) = delete;

    void Finish();

  private:
    bool ResultFilesWritten() const;

    std::string path_;
    std::vector<std::string> resultFiles_;
    std::vector<uint64_t> writesBefore_;
    bool finished_ = false;
    // Begun once the marker itself is durable.
    std::optional<TFolderSyncBatch> saves_;
};

// The start-up step: removes the temporary files that interrupted saves
// left in the data folder (one backup/restore log line names them) and
// reports a calculation marker left behind. The caller holds the folder's
// lock (platform/FolderLock.h): no other program is writing there.
void ReportInterruptedWork(const std::string& dataFolder);
