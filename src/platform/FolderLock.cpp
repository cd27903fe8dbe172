#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// The process id the holder wrote into the lock file, or empty.
std::string HolderOf(int descriptor) {
    char buffer[32] = {};
    const ssize_t count = ::pread(descriptor, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, count > 0 ? static_cast<size_t>(count) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
    return text;
}

[[noreturn]] void FailBusy(const std::string& folder, const std::string& holder) {
    throw EMervaneError("The data folder " + folder + " is in use by another Mervane program" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                        ": only one program at a time may work on a data folder. Close the "
                        "other program, or wait until it has finished, and run this one again.");
}

[[noreturn]] void FailLock(const std::string& folder, int error) {
    throw EMervaneError("Could not lock the data folder " + folder + ": " + std::strerror(error));
}

// True when the descriptor still names the file at path: a holder that
// released the lock has removed its file, and a lock on the removed file
// would lock nothing.
bool StillThere(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

TDataFolderLock::TDataFolderLock(const std::string& folder)
    : path_(JoinPath(folder, kDataFolderLockFile)) {
    while (true) {
        ownsFile_ = true;
        int descriptor = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            ownsFile_ = false;
            descriptor = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0) return;  // a read-only folder: see the header
        }
        if (descriptor < 0) FailLock(folder, errno);
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string holder = HolderOf(descriptor);
            ::close(descriptor);
            if (error == EWOULDBLOCK) FailBusy(folder, holder);
            FailLock(folder, error);
        }
        if (StillThere(descriptor, path_)) {
            descriptor_ = descriptor;
            break;
        }
        ::close(descriptor);
    }
    if (ownsFile_) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(descriptor_, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::pwrite(descriptor_, pid.data(), pid.size(), 0);
        }
    }
}

TDataFolderLock::~TDataFolderLock() {
    if (descriptor_ < 0) return;
    // Removed while still locked: a program waiting for this file finds it
    // gone (StillThere) and takes a new one.
    if (ownsFile_) ::unlink(path_.c_str());
    ::close(descriptor_);
}
