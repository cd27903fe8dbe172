// A table file that exists but does not read is never written over: the
// command is not run, mervane-cli exits with 1 and names the file, the line
// and the column where reading failed and what was expected there; every
// file of the folder stays as it was.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "CliFixture.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"

namespace {

const char* const kProducts =
    "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
    "1;\"P\";\"Bike\";1;\"pc\";\"\"\r\n2;\"C\";\"Wheel\";1;\"pc\";\"\"\r\n";
const char* const kBoms =
    "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits;"
    "Comment\r\n\"P\";1;\"C\";\"Wheel\";2;\"pc\";\"\"\r\n";
const char* const kOrders =
    "OrdersId;Order;Product;ProductDescription;ProductTargetQuantity;ProductUnits;Comment\r\n"
    "1;\"O1\";\"P\";\"Bike\";3;\"pc\";\"\"\r\n";

// Every file of the folder and its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
        }
    }
    return files;
}

class CliTableFileSafetyTest : public CliFolderTest {
  protected:
    // A small plant with every session table written by a first run.
    void WritePlant() {
        ReplaceFileAtomically(folder + "/Products.csv", kProducts);
        ReplaceFileAtomically(folder + "/Boms.csv", kBoms);
        ReplaceFileAtomically(folder + "/Orders.csv", kOrders);
        ASSERT_EQ(Run({"--data", folder, "session"}), 0) << err;
    }
    // Writes the file as another program would (not through this process).
    void WriteOutside(const std::string& name, const std::string& contents) {
        std::ofstream file(folder + "/" + name, std::ios::binary | std::ios::trunc);
        file << contents;
    }
};

TEST_F(CliTableFileSafetyTest, EveryKindOfUnreadableFileIsKeptAndStopsTheCommand) {
    const std::string header = "StocksId;Material;MaterialDescription;Stock;StockUnits";
    const std::string rows = "1;\"C\";\"Wheel\";5;\"pc\"\r\n2;\"P\";\"Bike\";1;\"pc\"\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char character : header + "\r\n") utf16 += std::string{character, '\0'};
    struct Case {
        const char* name;
        std::string contents;
        std::string problem;  // after "Table file <path>, "
    };
    const std::vector<Case> cases = {
        {"text in a number column", header + "\r\n1;\"C\";\"Wheel\";abc;\"pc\"\r\n",
         "line 2, column 4 (Stock): \"abc\" is not a valid float; expected a number such as "
         "12.5."},
        {"NaN", header + "\r\n" + rows + "3;\"X\";\"\";NaN;\"pc\"\r\n",
         "line 4, column 4 (Stock): \"NaN\" is not a valid float; expected a number such as "
         "12.5."},
        {"number out of range",
         header + "\r\n1;\"C\";\"Wheel\";5;\"pc\"\r\n2;\"P\";\"\";1e400;\"pc\"\r\n",
         "line 3, column 4 (Stock): \"1e400\" is not a valid float; expected a number such as "
         "12.5."},
        {"renamed column", "StocksId;Material;MaterialDescription;Stok;StockUnits\r\n" + rows,
         "line 1, column 4: found \"Stok\"; expected \"Stock\"."},
        {"missing column", "StocksId;Material;Stock;StockUnits\r\n1;\"C\";5;\"pc\"\r\n",
         "line 1, column 3: found \"Stock\"; expected \"MaterialDescription\"."},
        {"extra column", header + ";Location\r\n1;\"C\";\"Wheel\";5;\"pc\";\"A1\"\r\n",
         "line 1, column 6: found \"Location\"; expected the end of the line."},
        {"reordered columns", "Material;StocksId;MaterialDescription;Stock;StockUnits\r\n",
         "line 1, column 1: found \"Material\"; expected \"StocksId\"."},
        {"lower-case header", "stocksid;material;materialdescription;stock;stockunits\r\n" + rows,
         "line 1, column 1: found \"stocksid\"; expected \"StocksId\" (letter case counts)."},
        {"binary junk", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         "line 1, column 1: found \"?PNG\"; expected \"StocksId\"."},
        {"UTF-16 export", utf16,
         "line 1, column 1: found \"??S?t?o?c?k?s?I?d?\"; expected \"StocksId\"."},
        {"comma-separated export",
         "StocksId,Material,MaterialDescription,Stock,StockUnits\r\n1,\"C\",\"Wheel\",5,\"pc\"\r\n",
         "line 1, column 1: found \"StocksId,Material,MaterialDescription,St...\"; expected "
         "\"StocksId\"."},
        {"trailing semicolon on every line",
         header + ";\r\n1;\"C\";\"Wheel\";5;\"pc\";\r\n2;\"P\";\"Bike\";1;\"pc\";\r\n",
         "line 1, column 6: found \"\"; expected the end of the line."},
        {"unterminated quote",
         header + "\r\n1;\"C\";\"Wheel\";5;\"pc\"\r\n2;\"P\";\"Bike\";1;\"pc\r\n",
         "line 3, column 5 (StockUnits): the value opens with a double quote that is not closed "
         "before the end of the line; expected a closing double quote followed by \";\" or the "
         "end of the line."},
    };
    WritePlant();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteOutside("Stocks.csv", test.contents);
        const std::map<std::string, std::string> before = Snapshot(folder);
        EXPECT_EQ(Run({"--data", folder, "append-orders"}), 1) << out;
        EXPECT_EQ(Count(err, "Table file " + folder + "/Stocks.csv, " + test.problem), 1) << err;
        EXPECT_EQ(Count(err,
                        "Error: The command was not run, as table files of the data folder "
                        "could not be read (see above); they are kept as they are."),
                  1);
        EXPECT_EQ(Count(out, "Appending"), 0);
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// A file that cannot be written right after loading (a full disk) is kept:
// the run fails and every file stays as it was.
TEST_F(CliTableFileSafetyTest, FullDiskLeavesEveryFileAsItWas) {
    WritePlant();
    const std::map<std::string, std::string> before = Snapshot(folder);
    SetWriteFaultHook([](const std::string&) { return true; });
    const int status = Run({"--data", folder, "mrp"});
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Count(err, "Table file " + folder +
                             "/Products.csv was read, but it could not be written right after "
                             "loading: Could not write file"),
              1)
        << err;
    EXPECT_EQ(Count(out, "Full MRP calculation started"), 0);
    EXPECT_EQ(Snapshot(folder), before);
}

// A save that fails at the end of a command is a failed command.
TEST_F(CliTableFileSafetyTest, FailedSaveAtTheEndFailsTheCommand) {
    WritePlant();
    ASSERT_EQ(Run({"--data", folder, "append-orders"}), 0) << err;
    const std::string purchases = ReadWholeFile(folder + "/PurchaseList.csv");
    SetWriteFaultHook([](const std::string& path) { return path.ends_with("/PurchaseList.csv"); });
    const int status = Run({"--data", folder, "mrp"});
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Count(err,
                    "Error while saving datasets to underlying csv tables!\r\nI could not "
                    "save table: PurchaseList. Could not write file"),
              1)
        << err;
    EXPECT_EQ(ReadWholeFile(folder + "/PurchaseList.csv"), purchases);

    // The calculation did not finish: the next start says so, and the next
    // calculation that finishes removes the marker.
    EXPECT_TRUE(PathExists(folder + "/MervaneCalculationUnfinished.txt"));
    ASSERT_EQ(Run({"--data", folder, "session"}), 0) << err;
    EXPECT_EQ(err,
              "the last calculation did not finish; its results are incomplete: run it again\n");
    ASSERT_EQ(Run({"--data", folder, "mrp"}), 0) << err;
    EXPECT_EQ(Count(err, "the last calculation did not finish"), 1);
    EXPECT_FALSE(PathExists(folder + "/MervaneCalculationUnfinished.txt"));
    ASSERT_EQ(Run({"--data", folder, "session"}), 0) << err;
    EXPECT_EQ(err, "");
}

// Every command, also `sql`, holds the folder: while another program holds
// it, the command fails at once with the lock's message and changes nothing.
TEST_F(CliTableFileSafetyTest, ACommandOnAFolderInUseFailsAtOnce) {
    WritePlant();
    const std::map<std::string, std::string> before = Snapshot(folder);
    {
        TDataFolderLock other(folder);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"append-orders"}, std::vector<std::string>{"mrp"},
              std::vector<std::string>{"sql", "DELETE FROM Stocks; COMMIT;"}}) {
            SCOPED_TRACE(command.front());
            std::vector<std::string> arguments = {"--data", folder};
            arguments.insert(arguments.end(), command.begin(), command.end());
            EXPECT_EQ(Run(arguments), 1);
            EXPECT_EQ(err, "Error: The data folder " + folder +
                               " is in use by another Mervane program (process " +
                               std::to_string(::getpid()) +
                               "): only one program at a time may work on a data folder. Close "
                               "the other program, or wait until it has finished, and run this "
                               "one again.\n");
            EXPECT_EQ(out, "");
        }
        std::map<std::string, std::string> during = Snapshot(folder);
        during.erase("Mervane.lock");
        EXPECT_EQ(during, before);
    }
    // Free again once the other program has ended; the lock file goes with it.
    EXPECT_EQ(Run({"--data", folder, "append-orders"}), 0) << err;
    EXPECT_FALSE(PathExists(folder + "/Mervane.lock"));
}

// Lines ended by CR alone are lines (the reader takes CR LF, LF or CR): the
// table loads (a table saved after every change is written back at once,
// with CR LF). A table the command does not change keeps its file byte for
// byte, whatever its line ends.
TEST_F(CliTableFileSafetyTest, CrLineEndsLoadAndUnchangedTablesStayAsTheyAre) {
    WritePlant();
    WriteOutside("Stocks.csv",
                 "StocksId;Material;MaterialDescription;Stock;StockUnits\r1;\"C\";\"Wheel\";5;"
                 "\"pc\"\r");
    const std::string summary =
        "MultipleMRPComponentsSummaryId;Component;ComponentDescription;EnoughTotal;"
        "ComponentRequiredTotalQuantity;ComponentAvailableTotalQuantity;"
        "ComponentShortageTotalQuantity;ComponentUnits\r1;\"C\";\"Wheel\";False;6;5;1;\"pc\"\r";
    WriteOutside("MultipleMRPComponentsSummary.csv", summary);
    ASSERT_EQ(Run({"--data", folder, "append-orders"}), 0) << err;
    EXPECT_EQ(Count(out, "Dataset: Stocks successfully restored."), 1);
    EXPECT_EQ(Count(out, "Dataset: MultipleMRPComponentsSummary successfully restored."), 1);
    EXPECT_EQ(ReadWholeFile(folder + "/Stocks.csv"),
              "StocksId;Material;MaterialDescription;Stock;StockUnits\r\n1;\"C\";\"Wheel\";5;"
              "\"pc\"\r\n");
    EXPECT_EQ(ReadWholeFile(folder + "/MultipleMRPComponentsSummary.csv"), summary);
    EXPECT_NE(ReadWholeFile(folder + "/MultipleMRPProducts.csv").find("\"O1\";\"P\""),
              std::string::npos);
}

// Identifiers that repeat in a file are named in the log before the
// records are numbered afresh.
TEST_F(CliTableFileSafetyTest, RepeatedIdentifiersAreLogged) {
    WritePlant();
    WriteOutside(
        "Orders.csv",
        "OrdersId;Order;Product;ProductDescription;ProductTargetQuantity;ProductUnits;"
        "Comment\r\n5;\"O1\";\"P\";\"\";3;\"\";\"\"\r\n5;\"O2\";\"P\";\"\";4;\"\";\"\"\r\n");
    ASSERT_EQ(Run({"--data", folder, "session"}), 0) << err;
    EXPECT_EQ(Count(out, "Table Orders (" + folder +
                             "/Orders.csv): the identifier 5 occurs more than once in OrdersId, "
                             "so its records are numbered 1 to 2 in file order"),
              1)
        << out;
    EXPECT_EQ(Count(out, "Dataset: Orders successfully restored."), 1);
}

// A text longer than the option MaxStringSize does not load (the fields
// widen only up to it): the file is kept like any other unreadable one.
TEST_F(CliTableFileSafetyTest, ATextBeyondTheMaximumStringSizeIsKept) {
    WritePlant();
    ASSERT_EQ(Run({"--data", folder, "options", "set", "MaxStringSize", "40"}), 0) << err;
    const std::string stocks = "StocksId;Material;MaterialDescription;Stock;StockUnits\r\n1;\"" +
                               std::string(41, 'M') + "\";\"\";5;\"pc\"\r\n";
    WriteOutside("Stocks.csv", stocks);
    const std::map<std::string, std::string> before = Snapshot(folder);
    EXPECT_EQ(Run({"--data", folder, "append-orders"}), 1);
    EXPECT_EQ(Count(err, "Table file " + folder +
                             "/Stocks.csv, line 2, column 2 (Material): the text has 41 bytes, "
                             "more than the maximum string size; expected a text of at most 40 "
                             "bytes."),
              1)
        << err;
    EXPECT_EQ(Snapshot(folder), before);
}

}  // namespace
