/*
 * Takes stamps of files and keeps, for each normalized path, a count of this program's replaces
 * and deletes together with the stamp taken right after the latest one, all under one process-wide
 * lock. FileStampOf folds the current count into every stamp, so an own write always yields a
 * different stamp. ChangedByAnotherProgram and IsOwnWriteStamp compare a fresh stamp with the
 * remembered after-write stamp to tell own changes from others'. CountOwnWrite must run after the
 * write has reached the path, so that the stamp it keeps shows the new file.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace {

constexpr int64_t kSettledAfterNs = 100'000'000;  // 0.1 s, far above any file time step

// Whole seconds are scaled to nanoseconds and the fraction is added; for example, 3 s and 250 ns
// give 3'000'000'250.
int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Shared by every thread. Counts only ever grows, while After is replaced or erased on each own
// write.
struct TOwnWrites {
    std::mutex Lock;
    std::unordered_map<std::string, uint64_t> Counts;
    std::unordered_map<std::string, TFileStamp> After;  // right after the last own write
};

// A function-local static, so the table exists on first use whatever order other files' statics
// start in.
TOwnWrites& OwnWrites() {
    static TOwnWrites writes;
    return writes;
}

}  // namespace

// When absolute fails (for example, with no current folder), the path is normalized as given. For
// example, "a/./b/../c" under /w becomes "/w/a/c".
std::string NormalFilePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The count is raised first and the lock is released before the stamp is taken, because
// FileStampOf calls OwnWriteCount, which locks the same non-recursive mutex. The stamp kept thus
// carries the new count; after a delete there is no file, so the after-stamp is dropped.
void CountOwnWrite(const std::string& path) {
    TOwnWrites& writes = OwnWrites();
    const std::string key = NormalFilePath(path);
    {
        const std::lock_guard<std::mutex> guard(writes.Lock);
        ++writes.Counts[key];
    }
    const std::optional<TFileStamp> after = FileStampOf(path);
    const std::lock_guard<std::mutex> guard(writes.Lock);
    if (after) {
        writes.After[key] = *after;
    } else {
        writes.After.erase(key);
    }
}

// An unchanged own-write count means no own replace or delete since known, so any difference came
// from elsewhere. With a higher count, the file counts as changed only if it no longer matches the
// stamp kept after the latest own write.
bool ChangedByAnotherProgram(const TFileStamp& known, const std::string& path) {
    const std::optional<TFileStamp> now = FileStampOf(path);
    if (!now || *now == known) return false;
    if (now->OwnWrites == known.OwnWrites) return true;
    TOwnWrites& writes = OwnWrites();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(writes.Lock);
    const auto after = writes.After.find(key);
    return after == writes.After.end() || after->second != *now;
}

// A path this program never wrote counts 0.
uint64_t OwnWriteCount(const std::string& path) {
    TOwnWrites& writes = OwnWrites();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(writes.Lock);
    const auto found = writes.Counts.find(key);
    return found == writes.Counts.end() ? 0 : found->second;
}

bool IsOwnWriteStamp(const std::string& path, const TFileStamp& stamp) {
    TOwnWrites& writes = OwnWrites();
    const std::string key = NormalFilePath(path);
    const std::lock_guard<std::mutex> guard(writes.Lock);
    const auto after = writes.After.find(key);
    return after != writes.After.end() && after->second == stamp;
}

std::optional<TFileStamp> FileStampOf(const std::string& path) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The count is read before the file: a write in between makes the stamp
    // older than the file, never newer.
    const uint64_t ownWrites = OwnWriteCount(path);
    struct stat info {};
    // Folders, devices and missing paths give nothing; stat follows links, so a link to a regular
    // file is stamped as its target.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    TFileStamp stamp;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    stamp.Size = static_cast<uint64_t>(info.st_size);
    stamp.ModifiedNs = Nanoseconds(info.st_mtim);
    stamp.ChangedNs = Nanoseconds(info.st_ctim);
    stamp.OwnWrites = ownWrites;
    stamp.TakenNs = Nanoseconds(now);
    return stamp;
}

// Both times must lie more than 0.1 s before TakenNs. For example, taken at 5.30 s with a
// modification at 5.15 s gives 0.15 s, so the stamp is settled if the change time is as old.
bool IsSettled(const TFileStamp& stamp) {
    return stamp.TakenNs - stamp.ModifiedNs > kSettledAfterNs &&
           stamp.TakenNs - stamp.ChangedNs > kSettledAfterNs;
}
