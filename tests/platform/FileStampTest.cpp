// File stamps: a file's version as the file system and this program's own
// writes give it, and when a stamp may vouch for an unchanged file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/FileStamp.h"
#include "platform/FileSystem.h"

namespace {

class FileStampTest : public testing::Test {
  protected:
    FileStampTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("mervane-filestamp-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
    }
    ~FileStampTest() override { std::filesystem::remove_all(folder_); }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(FileStampTest, OwnReplacesAndDeletesAreCountedUnderOneKeyPerFile) {
    const std::string path = File("t.csv");
    // The detour through "." and ".." lands on the same file, so both spellings must normalize to
    // one key and share one count.
    const std::string sameFile = (folder_ / "." / ".." / folder_.filename() / "t.csv").string();
    EXPECT_EQ(NormalFilePath(sameFile), NormalFilePath(path));
    // The count is taken as a baseline because both tests write t.csv in the same pid-named
    // folder, so it may already be nonzero.
    const uint64_t before = OwnWriteCount(path);
    ReplaceFileAtomically(path, "a\r\n1\r\n");
    ReplaceFileAtomically(sameFile, "a\r\n2\r\n");
    EXPECT_EQ(OwnWriteCount(path), before + 2);
    EXPECT_TRUE(DeleteFileIfExists(path));
    EXPECT_EQ(OwnWriteCount(sameFile), before + 3);
    EXPECT_TRUE(DeleteFileIfExists(path));  // nothing left to delete: not counted
    EXPECT_EQ(OwnWriteCount(path), before + 3);
}

TEST_F(FileStampTest, EveryReplaceGivesANewStampAndOnlyOldChangesAreSettled) {
    const std::string path = File("t.csv");
    EXPECT_FALSE(FileStampOf(path).has_value());
    // A folder exists but is not a regular file, so it has no stamp either.
    EXPECT_FALSE(FileStampOf(folder_.string()).has_value());  // no regular file
    ReplaceFileAtomically(path, "a\r\n1\r\n");
    const std::optional<TFileStamp> written = FileStampOf(path);
    ASSERT_TRUE(written.has_value());
    // "a\r\n1\r\n" is six bytes: a, CR, LF, 1, CR, LF.
    EXPECT_EQ(written->Size, 6u);
    EXPECT_FALSE(IsSettled(*written));  // changed a moment ago
    // 150 ms is past the tenth of a second that settling needs, as the last test shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::optional<TFileStamp> later = FileStampOf(path);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(*later, *written);  // the moment of taking is not compared
    EXPECT_TRUE(IsSettled(*later));
    // Size and times may match the previous stamp here, so only the own-write count can tell the
    // versions apart.
    ReplaceFileAtomically(path, "a\r\n2\r\n");  // same size, at once
    const std::optional<TFileStamp> replaced = FileStampOf(path);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_NE(*replaced, *later);
    EXPECT_EQ(replaced->OwnWrites, later->OwnWrites + 1);
}

TEST_F(FileStampTest, SettledNeedsBothTimesWellBeforeTheStamp) {
    TFileStamp stamp;
    // Times are nanoseconds; the stamp is taken at 10 s.
    stamp.TakenNs = 10'000'000'000;
    const struct {
        int64_t Modified, Changed;
        bool Settled;
    } cases[] = {
        {9'800'000'000, 9'800'000'000, true},
        {9'950'000'000, 9'800'000'000, false},
        {9'800'000'000, 9'950'000'000, false},
        {9'900'000'000, 9'900'000'000, false},  // exactly a tenth: not yet
        {10'000'000'000, 10'000'000'000, false},
    };
    // Settling needs both the modified and the changed time strictly more than 100,000,000 ns
    // before TakenNs: 9.8 s passes, while 9.9 s, exactly a tenth, fails.
    for (const auto& testCase : cases) {
        stamp.ModifiedNs = testCase.Modified;
        stamp.ChangedNs = testCase.Changed;
        EXPECT_EQ(IsSettled(stamp), testCase.Settled)
            << testCase.Modified << " " << testCase.Changed;
    }
}

}  // namespace
