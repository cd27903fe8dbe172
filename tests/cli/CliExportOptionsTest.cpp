// mervane-cli export and options: the options record printed, set on a
// first run, applied to the tables saved afterwards, refused when a value
// does not fit; the export's messages, failures and usage errors. The
// exported file's contents are read back by Python's csv module in
// ExportReadBackTest.py.

#include "CliFixture.h"
#include "platform/FileSystem.h"

namespace {

using CliOptionsTest = CliFolderTest;
using CliExportTest = CliFolderTest;

const char* const kOptionsHeader =
    "FloatPrecision;FloatDisplayFormat;MaxStringSize;DefaultStringSize;DecimalSeparator;"
    "RefreshCalculatedDatasets\n";

TEST_F(CliOptionsTest, FirstRunSetsTheRecordAndTheSeparatorReachesSavedTables) {
    ASSERT_EQ(Run({"--data", folder, "options"}), 0) << err;
    EXPECT_NE(out.find(kOptionsHeader), std::string::npos) << out;
    EXPECT_EQ(Count(out, "RefreshCalculatedDatasets\n;"), 0);  // no record yet

    ReplaceFileAtomically(
        folder + "/Products.csv",
        "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
        "1;\"P\";\"\";1.5;\"pcs\";\"\"\r\n");
    ASSERT_EQ(Run({"--data", folder, "options", "set", "DecimalSeparator", ","}), 0) << err;
    EXPECT_NE(out.find(std::string(kOptionsHeader) + ";\"\";;;\",\";False\n"), std::string::npos)
        << out;
    EXPECT_EQ(ReadWholeFile(folder + "/MervaneOptions.csv"),
              "FloatPrecision;FloatDisplayFormat;MaxStringSize;DefaultStringSize;"
              "DecimalSeparator;RefreshCalculatedDatasets\r\n;\"\";;;\",\";False\r\n");
    // Applied before the closing save: the float is written with a comma.
    EXPECT_NE(ReadWholeFile(folder + "/Products.csv").find("\"P\";\"\";1,5;"), std::string::npos);

    // The next start reads the comma back; a second option joins the first,
    // the field name in any letter case.
    ASSERT_EQ(Run({"--data", folder, "options", "set", "floatdisplayformat", "0.00"}), 0) << err;
    EXPECT_NE(out.find(std::string(kOptionsHeader) + ";\"0.00\";;;\",\";False\n"),
              std::string::npos)
        << out;
    EXPECT_NE(ReadWholeFile(folder + "/Products.csv").find(";1,5;"), std::string::npos);

    // An empty value makes the option null: the separator then stays as the
    // system's (the tests' default ".").
    ASSERT_EQ(Run({"--data", folder, "options", "set", "DecimalSeparator", ""}), 0) << err;
    EXPECT_NE(out.find(std::string(kOptionsHeader) + ";\"0.00\";;;\"\";False\n"), std::string::npos)
        << out;
}

TEST_F(CliOptionsTest, ValueThatDoesNotFitChangesNothing) {
    ASSERT_EQ(Run({"--data", folder, "options", "set", "MaxStringSize", "40"}), 0) << err;
    const std::string before = ReadWholeFile(folder + "/MervaneOptions.csv");
    EXPECT_EQ(Run({"--data", folder, "options", "set", "FloatPrecision", "many"}), 1);
    EXPECT_NE(err.find("Error: \"many\" is not a valid integer"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(folder + "/MervaneOptions.csv"), before);
}

TEST_F(CliOptionsTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"options", "extra"},
        {"options", "set", "FloatPrecision"},
        {"options", "set", "NoSuchOption", "1"},
        {"options", "put", "FloatPrecision", "1"},
    };
    for (std::vector<std::string> arguments : cases) {
        SCOPED_TRACE(arguments[1]);
        arguments.insert(arguments.begin(), {"--data", folder});
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_NE(err.find("Usage: mervane-cli [--data DIR] [--answer yes|no] options"),
                  std::string::npos)
            << err;
    }
}

TEST_F(CliExportTest, MessagesOfSuccessAndFailure) {
    const std::string file = folder + "/Stocks_Exported.csv";
    ASSERT_EQ(Run({"--data", folder, "export", "Stocks", file}), 0) << err;
    EXPECT_NE(err.find("Dataset is successfully exported to the file: " + file + "\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(ReadWholeFile(file).starts_with("StocksId;Material;"));

    const std::string missing = folder + "/no-such-folder/Stocks.csv";
    EXPECT_EQ(Run({"--data", folder, "export", "Stocks", missing}), 1);
    EXPECT_NE(err.find(" I could not export the dataset. Could not write file"), std::string::npos)
        << err;
    EXPECT_EQ(Count(err, "successfully exported"), 0);
    EXPECT_FALSE(DirectoryExists(folder + "/no-such-folder"));
}

TEST_F(CliExportTest, UsageErrors) {
    const std::string file = folder + "/out.csv";
    const std::vector<std::vector<std::string>> cases = {
        {"export", "Stocks"},
        {"export", "Stocks", file, "extra"},
        {"export", "NoSuchDataset", file},
        {"export", "Stocks", file, "--delimiter", "|"},
        {"export", "Stocks", file, "--decimal=;"},
        {"export", "Stocks", file, "--decimal"},
        {"export", "Stocks", file, "--quote"},
    };
    for (std::vector<std::string> arguments : cases) {
        SCOPED_TRACE(arguments.back());
        arguments.insert(arguments.begin(), {"--data", folder});
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_FALSE(FileExists(file));
    }
}

}  // namespace
