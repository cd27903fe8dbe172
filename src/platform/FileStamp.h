#pragma once
// What a reader needs to know that a file is still the one it read: the
// file system's identity and times of the file, its size, and how often this
// program has replaced or deleted it. ReplaceFileAtomically and
// DeleteFileIfExists count every change they make, so the program's own
// writes always give a new stamp; a change by another program gives a new
// stamp through the file's identity, size or times (see IsSettled).

#include <cstdint>
#include <optional>
#include <string>

struct TFileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;  // last change of the contents
    int64_t ChangedNs = 0;   // last change of the contents or the entry
    uint64_t OwnWrites = 0;  // this program's replaces and deletes of the path
    int64_t TakenNs = 0;     // when the stamp was taken (not compared)

    // Same file, same version. TakenNs is not compared.
    bool operator==(const TFileStamp& other) const {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs &&
               OwnWrites == other.OwnWrites;
    }
    bool operator!=(const TFileStamp& other) const { return !(*this == other); }
};

// The stamp of the regular file at path, or nothing when there is none.
std::optional<TFileStamp> FileStampOf(const std::string& path);

// File times advance in coarse steps, so another program could change a
// file within the same step as the change the stamp shows, leaving the
// times as they were. A stamp taken well after the file's last change
// (more than a tenth of a second) is safe from that: any later change gets
// later times. Only settled stamps may vouch that a file is unchanged.
bool IsSettled(const TFileStamp& stamp);

// The absolute, lexically normal form of path, the key of the counts below.
std::string NormalFilePath(const std::string& path);

// Counts one replace or delete of the file by this program (called by the
// file functions of FileSystem.h) and keeps the file's stamp right after it;
// reads the count.
void CountOwnWrite(const std::string& path);
uint64_t OwnWriteCount(const std::string& path);

// True when stamp (of the file at path) shows the file exactly as this
// program's last replace left it: the same count of own writes, and the same
// identity, size and times as right after that write. It vouches for a file
// that is not settled yet: the program's replaces are atomic renames, so the
// written file has an inode of its own, and another program's replace since
// gives another inode; its write into the file in place changes the times or
// the size, except (the limit IsSettled speaks of) one within the same step
// of the file times as the rename that keeps the size.
bool IsOwnWriteStamp(const std::string& path, const TFileStamp& stamp);

// True when another program has changed the file since this program knew
// it as known (the stamp taken when it read or wrote the file): the file's
// stamp differs from known and, when this program itself has replaced the
// file since, from the stamp right after its last own write. A file that is
// gone counts as unchanged: there is no version to keep. As with IsSettled,
// a change within the file times' step of the known version, keeping the
// size and the file, cannot be seen.
bool ChangedByAnotherProgram(const TFileStamp& known, const std::string& path);
