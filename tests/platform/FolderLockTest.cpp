// One program at a time per data folder: the second lock fails at once and
// names the folder and the holder's process; the system releases the lock
// of a process that is killed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "TestFolder.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"

namespace {

class FolderLockTest : public ::testing::Test {
  protected:
    std::string LockFile() const { return temporary.File("Mervane.lock"); }
    TTestFolder temporary{"folder-lock"};
    std::string folder = temporary.Path();
};

std::string MessageOfSecondLock(const std::string& folder) {
    try {
        TDataFolderLock second(folder);
    } catch (const EMervaneError& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(FolderLockTest, SecondLockFailsWithTheFolderAndTheHolder) {
    {
        TDataFolderLock first(folder);
        EXPECT_TRUE(first.Locked());
        EXPECT_EQ(ReadWholeFile(LockFile()), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(MessageOfSecondLock(folder),
                  "The data folder " + folder + " is in use by another Mervane program (process " +
                      std::to_string(::getpid()) +
                      "): only one program at a time may work on a data folder. Close the other "
                      "program, or wait until it has finished, and run this one again.");
    }
    // Released normally: the file is gone and the folder free again.
    EXPECT_FALSE(PathExists(LockFile()));
    TDataFolderLock again(folder);
    EXPECT_TRUE(again.Locked());
}

TEST_F(FolderLockTest, AKilledHolderLeavesNoLockBehind) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDataFolderLock held(folder);
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_NE(MessageOfSecondLock(folder).find("(process " + std::to_string(child) + ")"),
              std::string::npos);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The file stays behind with the dead process's id; the lock does not.
    EXPECT_TRUE(PathExists(LockFile()));
    TDataFolderLock after(folder);
    EXPECT_TRUE(after.Locked());
    EXPECT_EQ(ReadWholeFile(LockFile()), std::to_string(::getpid()) + "\n");
}

TEST_F(FolderLockTest, AFolderThatCannotBeWrittenIsNotLocked) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every folder";
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        TDataFolderLock lock(folder);
        EXPECT_FALSE(lock.Locked());
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

}  // namespace
