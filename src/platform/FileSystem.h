#pragma once
// File access shared by every layer. Writes replace files atomically: the
// contents go to a temporary file in the same folder, which is flushed to
// disk and renamed over the old file; then the folder is flushed (at once,
// or at the end of a TFolderSyncBatch). A failed
// write leaves the old file exactly as it was.

#include <functional>
#include <string>
#include <string_view>

// Replaces (or creates) the file with the contents. Raises EMervaneError
// "Could not write file \"<path>\": <reason>" on any failure; the old file is
// then untouched and no temporary file is left behind.
void ReplaceFileAtomically(const std::string& path, std::string_view contents);

// Whether the file name is one the atomic replacements give their temporary
// file beside the path ("<name>.tmp<digits>-<digits>"): what an interrupted
// save leaves behind.
bool IsTemporaryFileName(std::string_view name);

// Where ReplaceFileAtomicallyInPieces writes the new contents to.
class TFileSink {
  public:
    virtual ~TFileSink() = default;
    // Adds the bytes at the end of what is written so far.
    virtual void Append(std::string_view bytes) = 0;
    // Writes the bytes over those written at the offset (a header whose
    // counts are known only at the end).
    virtual void Overwrite(size_t offset, std::string_view bytes) = 0;
};

// ReplaceFileAtomically with contents that write hands to the sink piece
// by piece, so a large file is never held in memory whole. The same
// guarantees and messages; when write raises, the old file is untouched,
// no temporary file is left behind and the exception passes on.
void ReplaceFileAtomicallyInPieces(const std::string& path,
                                   const std::function<void(TFileSink&)>& write);

// While a batch lives, the atomic replaces made by its thread flush the
// file itself to disk and rename it as always, but leave the flush of the
// folder (which makes the rename durable) to the batch: SyncFolders, or
// the batch's end, flushes each folder they renamed into once. A caller
// that replaces many files of one folder in a row pays one folder flush
// instead of one per file; until then a crash may show any of those files
// with its old contents (never a mixture). Batches may nest; each flushes
// what was renamed while it was the innermost.
class TFolderSyncBatch {
  public:
    TFolderSyncBatch();
    ~TFolderSyncBatch();
    TFolderSyncBatch(const TFolderSyncBatch&) = delete;
    TFolderSyncBatch& operator=(const TFolderSyncBatch&) = delete;

    // Flushes now every folder renamed into since the batch began or since
    // the last SyncFolders.
    void SyncFolders();
};

// Reads the whole file. Raises EMervaneError
// "Could not read file \"<path>\": <reason>" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The bytes of the file before its first CR or LF (all of it when it has
// none), without reading further. Raises like ReadWholeFile.
std::string ReadFirstLine(const std::string& path);

bool FileExists(const std::string& path);
// True when anything (a file, a folder, a link) has that name.
bool PathExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Deletes the file; true when it is gone afterwards.
bool DeleteFileIfExists(const std::string& path);

// Joins a folder and a name with one "/".
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder that holds the running program file.
std::string ProgramFolder();

// Files this program must leave exactly as they are for the rest of the
// run: a table file that could not be read is kept for the planner to
// repair. While a path is kept, ReplaceFileAtomically raises
// "Could not write file \"<path>\": <reason>" and DeleteFileIfExists leaves
// the file and returns false, whoever calls them (a dataset's save, an SQL
// statement, a backup restore). Each KeepFileUnchanged is undone by one
// ReleaseKeptFile; the reason of the first keeper is given.
void KeepFileUnchanged(const std::string& path, const std::string& reason);
void ReleaseKeptFile(const std::string& path);
bool IsFileKeptUnchanged(const std::string& path);

// Fault injection for tests: the hook is asked before every atomic write
// with the target path and returns true to make that write fail (as a full
// disk would). Passing nullptr removes it.
void SetWriteFaultHook(std::function<bool(const std::string& path)> hook);
// For tests: the observer hears of every folder flush, with the folder.
// Passing nullptr removes it.
void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer);
