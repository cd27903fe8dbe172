/*
 * Tests whole-file and piecewise replacement, folder flushing in batches, error reporting, and the
 * XML property storage. Each test gets a fresh folder under the temp directory, named by process
 * and test. A failed or aborted replace must leave the old contents and no stray temporary file.
 * Flushing is seen through an observer hook: writes inside a batch collect their folders and flush
 * them once, while writes outside any batch flush right away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/MainWindowSwitches.h"
#include "platform/PropertyStorage.h"

namespace {

class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name in the folder keeps tests apart, and remove_all clears leftovers from an
        // earlier run with the same pid.
        folder_ = std::filesystem::temp_directory_path() /
                  ("mervane-fs-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The fault hook and the sync observer are set through free functions, so they are reset
        // here so that a hook set in one test does not reach the next.
        SetWriteFaultHook(nullptr);
        SetFolderSyncObserver(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // Counts only direct entries, which is enough to show that no temporary file was left beside
    // the target.
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                 std::filesystem::directory_iterator()));
    }
    std::filesystem::path folder_;
};

TEST_F(FileSystemTest, ReplacesContentsAndLeavesNoTemporaryFile) {
    ReplaceFileAtomically(Path("a.csv"), "one");
    ReplaceFileAtomically(Path("a.csv"), "two\r\n");
    EXPECT_EQ(ReadWholeFile(Path("a.csv")), "two\r\n");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileSystemTest, FailedWriteKeepsTheOldFile) {
    ReplaceFileAtomically(Path("a.csv"), "old");
    // The hook makes any write whose path ends in a.csv fail.
    SetWriteFaultHook([](const std::string& path) { return path.ends_with("a.csv"); });
    EXPECT_THROW(ReplaceFileAtomically(Path("a.csv"), "new"), EMervaneError);
    EXPECT_EQ(ReadWholeFile(Path("a.csv")), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileSystemTest, PiecesMakeTheFileAndAWriterThatFailsChangesNothing) {
    ReplaceFileAtomically(Path("a.dbf"), "old");
    ReplaceFileAtomicallyInPieces(Path("a.dbf"), [](TFileSink& sink) {
        sink.Append("0000");
        sink.Append("abc");
        sink.Append("de");
        // After the appends the file holds "0000abcde"; writing "xy" at offset 1 gives
        // "0xy0abcde", and the length stays nine.
        sink.Overwrite(1, "xy");  // over bytes already written, the end stays
    });
    EXPECT_EQ(ReadWholeFile(Path("a.dbf")), "0xy0abcde");
    // The writer's exception passes out after a partial append, and the target keeps its earlier
    // contents.
    EXPECT_THROW(ReplaceFileAtomicallyInPieces(Path("a.dbf"),
                                               [](TFileSink& sink) {
                                                   sink.Append("half");
                                                   throw EMervaneError("stopped");
                                               }),
                 EMervaneError);
    EXPECT_EQ(ReadWholeFile(Path("a.dbf")), "0xy0abcde");
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left";
}

TEST_F(FileSystemTest, ABatchFlushesEachFolderOnceAtItsEnd) {
    std::vector<std::string> flushed;
    SetFolderSyncObserver([&](const std::string& folder) { flushed.push_back(folder); });
    std::filesystem::create_directories(folder_ / "sub");
    {
        TFolderSyncBatch outer;
        ReplaceFileAtomically(Path("a.dbf"), "a1");
        ReplaceFileAtomically(Path("sub/b.dbf"), "b1");
        ReplaceFileAtomically(Path("a.dbf"), "a2");
        // The files are in place before their folders are flushed.
        EXPECT_EQ(ReadWholeFile(Path("a.dbf")), "a2");
        // Inside a batch, no folder is flushed until the batch flushes.
        EXPECT_TRUE(flushed.empty());
        {
            TFolderSyncBatch inner;
            ReplaceFileAtomically(Path("c.dbf"), "c1");
        }
        // The inner batch's end flushes only the folder it collected, c.dbf's, and not the outer
        // batch's folders.
        EXPECT_EQ(flushed, std::vector<std::string>{folder_.string()});
        // The order is folder_ and then sub, the order in which the outer batch first saw them.
        outer.SyncFolders();
        EXPECT_EQ(flushed, (std::vector<std::string>{folder_.string(), folder_.string(),
                                                     (folder_ / "sub").string()}));
        ReplaceFileAtomically(Path("sub/b.dbf"), "b2");
        // After SyncFolders, this write is collected again and waits for the outer batch's end.
        EXPECT_EQ(flushed.size(), 3u);
    }
    // Outside any batch, a replace flushes its folder at once.
    ReplaceFileAtomically(Path("a.dbf"), "a3");
    EXPECT_EQ(flushed, (std::vector<std::string>{folder_.string(), folder_.string(),
                                                 (folder_ / "sub").string(),
                                                 (folder_ / "sub").string(), folder_.string()}));
    // a.dbf, c.dbf and the sub folder.
    EXPECT_EQ(EntryCount(), 3u);
}

TEST_F(FileSystemTest, WriteIntoMissingFolderFailsWithMessage) {
    try {
        ReplaceFileAtomically(Path("missing/a.csv"), "x");
        FAIL();
    } catch (const EMervaneError& error) {
        EXPECT_NE(std::string(error.what()).find("Could not write file"), std::string::npos);
    }
    // Reading a missing file throws as well.
    EXPECT_THROW(ReadWholeFile(Path("none.csv")), EMervaneError);
}

TEST_F(FileSystemTest, PropertyStorageRoundTripsAndRejectsGarbage) {
    TPropertyStorage storage;
    storage.SetBool("CheckBoxValidateData.Checked", false);
    // Quotes, <, &, > and a newline must survive escaping and unescaping.
    storage.SetValue("DBGridBoms.Columns", "Product=120;\"Comment\"<&>\n");
    // SessionProperties does not exist yet; the successful load below shows that saving creates
    // it.
    storage.SaveToFile(Path("SessionProperties/MainForm.xml"));

    TPropertyStorage loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Path("SessionProperties/MainForm.xml")));
    EXPECT_EQ(loaded.Value("DBGridBoms.Columns"), "Product=120;\"Comment\"<&>\n");
    TMainWindowSwitches switches;
    switches.ReadFrom(loaded);
    EXPECT_FALSE(switches.CheckBoxValidateData);
    // This key was never saved, so the switch keeps its default of true.
    EXPECT_TRUE(switches.CheckBoxExplodeDependent);

    std::string error;
    // The texts are empty, an unknown entity, a cut-off element, and leading control bytes.
    for (const char* garbage : {"", "<CONFIG><Property Name=\"x\" Value=\"&bogus;\"/>",
                                "<CONFIG><Property Name=\"x\"", "\x01\x02<CONFIG><Property/>"}) {
        SCOPED_TRACE(garbage);
        TPropertyStorage broken;
        EXPECT_FALSE(broken.LoadFromText(garbage, &error));
        // A failed load leaves nothing half-loaded.
        EXPECT_TRUE(broken.IsEmpty());
    }
    TPropertyStorage missing;
    // A missing file is not an error; it simply loads as empty storage.
    EXPECT_TRUE(missing.LoadFromFile(Path("none.xml")));
    EXPECT_TRUE(missing.IsEmpty());
}

}  // namespace
