#pragma once
// One program at a time per data folder. TDataFolderLock holds an exclusive
// lock of the operating system (flock) on the file "Mervane.lock" inside the
// folder for its lifetime; the system releases it when the process ends in
// any way, also when it is killed, so a lock is never left behind. The lock
// file holds the process id of its holder, for the message of the next one.
// The file is removed when the lock is released normally.

#include <string>

class TDataFolderLock {
  public:
    // Takes the lock at once or raises EMervaneError
    // "The data folder <folder> is in use by another Mervane program
    // (process <pid>): only one program at a time may work on a data folder.
    // Close the other program, or wait until it has finished, and run this
    // one again." (the process part only when the holder's id can be read).
    // A folder where the lock file can neither be created nor opened (a
    // read-only folder without one) is not locked: this program cannot
    // change anything in it either. Other failures raise EMervaneError
    // "Could not lock the data folder <folder>: <reason>".
    explicit TDataFolderLock(const std::string& folder);
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    bool Locked() const { return descriptor_ >= 0; }

  private:
    std::string path_;
    int descriptor_ = -1;
    bool ownsFile_ = false;  // created or opened for writing: removed at the end
};

// The name of the lock file inside a data folder.
inline constexpr const char* kDataFolderLockFile = "Mervane.lock";
