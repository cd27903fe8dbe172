/*
 * Implements the file layer: atomic replacement through a temporary file beside the target,
 * whole-file and first-line reads, existence tests, and a process-wide register of paths that must
 * not be written. A replace checks the register and the test hook, then writes through a
 * TDescriptorSink, flushes and closes the temporary file, copies the old file's permissions and
 * renames the temporary file over the path. It then records the own write for FileStamp and
 * flushes the folder, either at once or in the thread's innermost TFolderSyncBatch. Every failure
 * before the rename unlinks the temporary file, so the old file stays and nothing is left beside
 * it.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "platform/Error.h"
#include "platform/FileStamp.h"

namespace {

// Empty until a test sets one; every caller tests it before calling.
std::function<bool(const std::string&)>& WriteFaultHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

// Keepers counts KeepFileUnchanged calls not yet released; Reason is the first keeper's.
struct TKeptFile {
    int Keepers = 0;
    std::string Reason;
};

struct TKeptFiles {
    std::mutex Lock;
    std::map<std::string, TKeptFile> Files;  // by NormalFilePath
};

TKeptFiles& KeptFiles() {
    static TKeptFiles kept;
    return kept;
}

// The reason the path is kept unchanged, or nothing.
std::optional<std::string> KeptReason(const std::string& path) {
    TKeptFiles& kept = KeptFiles();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(kept.Lock);
    const auto found = kept.Files.find(key);
    if (found == kept.Files.end()) return std::nullopt;
    return found->second.Reason;
}

// Marked noreturn, so a failing branch can end with it.
[[noreturn]] void FailWrite(const std::string& path, const std::string& reason) {
    throw EMervaneError("Could not write file \"" + path + "\": " + reason);
}

// A bare name such as "data.csv" has no parent, so the current folder "." is the one flushed.
std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Keep in step with IsTemporaryFileName.
std::string TemporaryNameBeside(const std::string& path) {
    // One generator per process, seeded once; the process id keeps the names of processes running
    // at the same time apart. The modulus keeps the suffix below 1000000007, giving names such as
    // "t.csv.tmp4242-123456".
    static std::mt19937_64 generator{std::random_device{}()};
    return path + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(generator() % 1000000007);
}

// write may take fewer bytes than asked, so the loop advances by what each call wrote. EINTR is
// retried; any other error returns false with errno left for the caller.
bool WriteAll(int descriptor, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// pwrite writes at the offset without moving the file position, so later Append calls still go to
// the end.
bool WriteAllAt(int descriptor, size_t offset, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::pwrite(descriptor, data, left, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        offset += static_cast<size_t>(written);
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The sink of one temporary file; a failed write is remembered (with its
// error) and raised as TSinkFailure, so the writer stops at once.
class TDescriptorSink : public TFileSink {
  public:
    // Thrown only out through the writer callback to ReplaceFileAtomicallyInPieces, which catches
    // it by type. Check saves errno before throwing, since the unwind may change it.
    struct TSinkFailure {};

    explicit TDescriptorSink(int descriptor) : descriptor_(descriptor) {}

    void Append(std::string_view bytes) override { Check(WriteAll(descriptor_, bytes)); }
    void Overwrite(size_t offset, std::string_view bytes) override {
        Check(WriteAllAt(descriptor_, offset, bytes));
    }
    int Error() const { return error_; }

  private:
    void Check(bool written) {
        if (written) return;
        error_ = errno;
        throw TSinkFailure{};
    }

    int descriptor_;
    int error_ = 0;
};

std::function<void(const std::string&)>& FolderSyncObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

// Flushing the folder makes the rename itself survive a crash. A folder that cannot be opened is
// skipped, because the new file is already in place.
void SyncFolder(const std::string& folder) {
    if (FolderSyncObserver()) FolderSyncObserver()(folder);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;  // the rename itself has succeeded
    ::fsync(descriptor);
    ::close(descriptor);
}

// The folders each live TFolderSyncBatch of this thread still has to
// flush, the innermost batch last.
thread_local std::vector<std::vector<std::string>> folderSyncBatches;

// After a rename: the folder is flushed now, or noted for the innermost
// batch.
void SyncFolderOrDefer(const std::string& folder) {
    // With no live batch on this thread, the folder is flushed now.
    if (folderSyncBatches.empty()) {
        SyncFolder(folder);
        return;
    }
    std::vector<std::string>& pending = folderSyncBatches.back();
    // Each folder is noted once per batch, so many renames into it cost one flush.
    if (std::find(pending.begin(), pending.end(), folder) == pending.end())
        pending.push_back(folder);
}

}  // namespace

// Accepts a name with something before its last ".tmp", followed by digits, a dash and digits. For
// example, "a.csv.tmp12-345" is accepted, while "a.csv.tmp12" and ".tmp1-2" are not.
bool IsTemporaryFileName(std::string_view name) {
    const auto isDigits = [](std::string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The last ".tmp" is used, since the target's own name may contain one.
    const size_t mark = name.rfind(".tmp");
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view numbers = name.substr(mark + 4);
    const size_t dash = numbers.find('-');
    return dash != std::string_view::npos && isDigits(numbers.substr(0, dash)) &&
           isDigits(numbers.substr(dash + 1));
}

void ReplaceFileAtomically(const std::string& path, std::string_view contents) {
    ReplaceFileAtomicallyInPieces(path, [&](TFileSink& sink) { sink.Append(contents); });
}

void ReplaceFileAtomicallyInPieces(const std::string& path,
                                   const std::function<void(TFileSink&)>& write) {
    // A kept path fails before any temporary file exists, so there is nothing to undo.
    if (const std::optional<std::string> reason = KeptReason(path)) FailWrite(path, *reason);
    if (WriteFaultHook() && WriteFaultHook()(path))
        FailWrite(path, "write failed (injected fault)");
    const std::string temporary = TemporaryNameBeside(path);
    // O_EXCL refuses a name that already exists, so no other writer's temporary file is reused.
    // The 0644 mode is subject to the umask and is replaced below by the old file's mode.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) FailWrite(path, std::strerror(errno));
    TDescriptorSink sink(descriptor);
    bool written = true;
    // A sink failure is only noted, so that the common path below closes the descriptor and
    // removes the temporary file. Any other exception from write is cleaned up here and passes on
    // unchanged.
    try {
        write(sink);
    } catch (const TDescriptorSink::TSinkFailure&) {
        written = false;
    } catch (...) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        throw;
    }
    const int writeError = sink.Error();
    // The fsync comes after a complete write and before the rename, so the rename never exposes
    // contents that are not yet on disk.
    const bool synced = written && ::fsync(descriptor) == 0;
    const int syncError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !synced || !closed) {
        ::unlink(temporary.c_str());
        FailWrite(path, std::strerror(!written ? writeError : syncError));
    }
    // Keep the permissions of the file being replaced.
    struct stat existing {};
    // stat follows links, so the mode copied is that of the file a link points to. A new file
    // keeps its creation mode.
    if (::stat(path.c_str(), &existing) == 0) ::chmod(temporary.c_str(), existing.st_mode & 07777);
    // rename swaps the target in one step: readers see either the old file or the new one, never a
    // mixture.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        FailWrite(path, std::strerror(renameError));
    }
    // Counted after the rename, so the kept after-stamp shows the new file and stamps taken
    // earlier differ by their count.
    CountOwnWrite(path);
    SyncFolderOrDefer(FolderOf(path));
}

TFolderSyncBatch::TFolderSyncBatch() { folderSyncBatches.emplace_back(); }

// Flushes what this batch noted, then pops it, so the enclosing batch becomes the innermost again.
TFolderSyncBatch::~TFolderSyncBatch() {
    SyncFolders();
    folderSyncBatches.pop_back();
}

// The list is swapped out before flushing, so the batch starts empty for renames made afterwards.
void TFolderSyncBatch::SyncFolders() {
    std::vector<std::string> folders;
    folders.swap(folderSyncBatches.back());
    for (const std::string& folder : folders) SyncFolder(folder);
}

void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer) {
    FolderSyncObserver() = std::move(observer);
}

namespace {

// Reads the file in chunks, handing each to take until it returns false;
// once the file is open, sized (when given) learns the size of a regular
// file. Raises "Could not read file ..." when the file cannot be read.
void ReadChunks(const std::string& path, const std::function<bool(std::string_view)>& take,
                const std::function<void(size_t)>& sized = nullptr) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw EMervaneError("Could not read file \"" + path + "\": " + std::strerror(errno));
    }
    struct stat info {};
    // Only a regular file with a positive size reports it; pipes and empty files leave sized
    // uncalled.
    if (sized && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        sized(static_cast<size_t>(info.st_size));
    // A 64 KiB stack buffer; each chunk's view is valid only during its take call.
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            const int readError = errno;
            ::close(descriptor);
            throw EMervaneError("Could not read file \"" + path +
                                "\": " + std::strerror(readError));
        }
        // A read of zero bytes means the end of the file; take returning false stops early.
        if (count == 0 || !take(std::string_view(buffer, static_cast<size_t>(count)))) break;
    }
    ::close(descriptor);
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    // Room for the whole file at once: growing the text by doubling would
    // copy it several times and, for the large tables, take fresh pages from
    // the system (a page fault each) for every copy.
    std::string contents;
    ReadChunks(
        path,
        [&](std::string_view chunk) {
            contents.append(chunk);
            return true;
        },
        [&](size_t size) { contents.reserve(size); });
    return contents;
}

// Each chunk is cut at its first CR or LF, and reading goes on only while no line end has been
// seen. A file without one is returned whole.
std::string ReadFirstLine(const std::string& path) {
    std::string line;
    ReadChunks(path, [&](std::string_view chunk) {
        const size_t end = chunk.find_first_of("\r\n");
        line.append(chunk.substr(0, end));
        return end == std::string_view::npos;
    });
    return line;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link still counts; an empty path is false.
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Errors are ignored and only the outcome counts, so a folder that already exists gives true.
bool ForceDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return DirectoryExists(path);
}

bool DeleteFileIfExists(const std::string& path) {
    // A kept path is left alone and reported as not deleted.
    if (KeptReason(path)) return false;
    if (::unlink(path.c_str()) == 0) {
        // Counted as an own write, so a stamp taken before the delete differs from one of any file
        // later created there.
        CountOwnWrite(path);
        return true;
    }
    // A file that was already missing counts as gone.
    return errno == ENOENT;
}

// For example, ("data", "t.csv") and ("data/", "t.csv") both give "data/t.csv".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ProgramFolder() {
    std::error_code error;
    // Linux names the running program through this link; when it cannot be read, the current
    // folder is returned instead.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error).string();
    return program.parent_path().string();
}

void KeepFileUnchanged(const std::string& path, const std::string& reason) {
    TKeptFiles& kept = KeptFiles();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(kept.Lock);
    TKeptFile& file = kept.Files[key];
    // Only the first keeper sets the reason; later ones only raise the count.
    if (file.Keepers++ == 0) file.Reason = reason;
}

void ReleaseKeptFile(const std::string& path) {
    TKeptFiles& kept = KeptFiles();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(kept.Lock);
    const auto found = kept.Files.find(key);
    // Releasing a path that is not kept does nothing; the entry goes when its last keeper releases
    // it.
    if (found != kept.Files.end() && --found->second.Keepers <= 0) kept.Files.erase(found);
}

bool IsFileKeptUnchanged(const std::string& path) { return KeptReason(path).has_value(); }

void SetWriteFaultHook(std::function<bool(const std::string& path)> hook) {
    WriteFaultHook() = std::move(hook);
}
