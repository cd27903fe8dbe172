// The session lifecycle: start-up on an empty folder, a restore where one
// table does not match its dataset, the save/restore round trip of every
// session dataset, the options with either decimal separator, and the log
// lines and messages of each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "PlanningFixture.h"
#include "planning/MervaneOptions.h"
#include "planning/PlanningLifecycle.h"
#include "planning/Session.h"
#include "platform/Error.h"

namespace {

const char* const kOptionsHeader =
    "FloatPrecision;FloatDisplayFormat;MaxStringSize;DefaultStringSize;DecimalSeparator;"
    "RefreshCalculatedDatasets\r\n";

int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

// Every record of the dataset, all fields but the numbered ones as text,
// whatever its filters. Loading numbers AutoInc fields afresh in file order,
// so they are compared only where the file order is the numbering order.
std::vector<std::string> Dump(TNimbQueryDataSet& dataset) {
    std::vector<std::string> rows;
    if (!dataset.Active()) return {"closed"};
    const bool disable = dataset.DisableMasterDetailFiltration();
    dataset.SetDisableMasterDetailFiltration(true);
    for (int row = 0; row < dataset.VisibleRecordCount(); ++row) {
        std::string text;
        for (int field = 0; field < dataset.FieldCount(); ++field) {
            if (dataset.Fields(field).DataType() == TFieldType::AutoInc) continue;
            text += dataset.ReadVisibleField(row, field).ToString() + "|";
        }
        rows.push_back(text);
    }
    dataset.SetDisableMasterDetailFiltration(disable);
    return rows;
}

// Two records per dataset with values of every type; texts carry the
// characters a CSV file must escape.
void Fill(TNimbQueryDataSet& dataset) {
    for (int row = 1; row <= 2; ++row) {
        dataset.Append();
        for (int index = 0; index < dataset.FieldCount(); ++index) {
            TField& field = dataset.Fields(index);
            switch (field.DataType()) {
                case TFieldType::Integer:
                    field.SetAsInteger(row * 7);
                    break;
                case TFieldType::Float:
                    field.SetAsFloat(row + 0.5);
                    break;
                case TFieldType::Boolean:
                    field.SetAsBoolean(row == 1);
                    break;
                case TFieldType::String:
                    field.SetAsString(row == 1 ? "a\"b;c\\d\r\ne \xC3\x9C" : "O'Neil");
                    break;
                default:
                    break;
            }
        }
        dataset.Post();
    }
}

}  // namespace

class SessionTest : public PlanningTest {
  protected:
    void StartUp() { PlanningStartUp(*module, folder + "/"); }
};

TEST_F(SessionTest, FirstRunOnAnEmptyFolder) {
    int singleCalculations = 0;
    CalculationHooks().DoSingleMRPCalculation = [&] {
        EXPECT_FALSE(CalculationInProgress);
        ++singleCalculations;
    };
    StartUp();
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_EQ(singleCalculations, 1);
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        SCOPED_TRACE(dataset->Name());
        EXPECT_TRUE(dataset->Active());
        EXPECT_EQ(dataset->RecordCount(), 0);
    }
    // A new folder is no failure: no message, and one line names the tables
    // created, each with its header alone.
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::vector<std::string>& lines = log.BackupRestore;
    ASSERT_EQ(lines.size(), 1u + 18 + 1 + 2);
    EXPECT_TRUE(lines.front().starts_with(
        "Loading dataset from previosuly stored CSV tables, started at: "));
    EXPECT_EQ(lines[1], "Restoring dataset: Products");
    EXPECT_EQ(lines[2], "Restoring dataset: Boms");
    EXPECT_EQ(lines[19],
              "Tables created empty, as their files did not exist yet: Products, Boms, Stocks, "
              "Orders, MultipleMRPProducts, MultipleMRPComponents, MultipleMRPComponentsSummary, "
              "MultipleMRPProductsSummary, ImportVariants, ImportToTables, ImportToFields, "
              "ImportFromTables, ImportFromFields, Filters, QuantityConstraints, "
              "UniqueComponents, UniqueComponentsProducts, PurchaseList.");
    EXPECT_EQ(CountLines(lines, "could not be loaded"), 0);
    EXPECT_TRUE(
        lines[lines.size() - 2].starts_with("Loading datasets from CSV tables finished at: "));
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(". Datasets are restored!"));
    EXPECT_EQ(lines.back(), "Time used for restoring tables: 00:00:00.");

    EXPECT_EQ(ReadFile("Products"),
              "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n");
    EXPECT_EQ(ReadFile("Stocks"), "StocksId;Material;MaterialDescription;Stock;StockUnits\r\n");
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        std::string header;
        for (const TFieldDef& def : dataset->FieldDefs().Items())
            header += (header.empty() ? "" : ";") + def.Name;
        EXPECT_EQ(ReadFile(dataset->TableName()), header + "\r\n") << dataset->Name();
    }
    // The options are no session table: no file is written, and they keep
    // their fields, so the first options record can be entered.
    EXPECT_FALSE(FileExists(FilePath("MervaneOptions")));
    ASSERT_TRUE(module->MervaneOptions.Active());
    AppendRow(module->MervaneOptions, {{"DecimalSeparator", "."}});
    EXPECT_TRUE(ReadFile("MervaneOptions").starts_with(kOptionsHeader));

    // The next start restores the created tables like any other.
    NewModule();
    log.BackupRestore.clear();
    StartUp();
    EXPECT_EQ(CountLines(log.BackupRestore, "successfully restored."), 18);
    EXPECT_EQ(CountLines(log.BackupRestore, "Tables created empty"), 0);
}

// Table files that exist but do not read are listed in one box, their
// datasets stay empty and read-only, and no save writes them.
TEST_F(SessionTest, TablesThatDoNotReadAreListedOnceAndKept) {
    const std::string products =
        "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\r\n"
        "1;\"P1\";\"\";2;\"\";\"\"\r\n2;\"P2\";\"\";3;\"\";\"\"\r\n";
    // One field missing.
    const std::string boms =
        "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;"
        "ComponentUnits\r\n\"P1\";1;\"C\";\"\";1;\"\"\r\n";
    // The same names in another order.
    const std::string stocks = "Material;StocksId;MaterialDescription;Stock;StockUnits\r\n";
    // A quantity that is no number.
    const std::string orders =
        "OrdersId;Order;Product;ProductDescription;ProductTargetQuantity;ProductUnits;"
        "Comment\r\n1;\"O1\";\"P1\";\"\";5;\"\";\"\"\r\n2;\"O2\";\"P2\";\"\";five;\"\";\"\"\r\n";
    WriteFile("Products", products);
    WriteFile("Boms", boms);
    WriteFile("Stocks", stocks);
    WriteFile("Orders", orders);
    WriteFile("QuantityConstraints", "");  // an empty file holds nothing to keep
    StartUp();
    EXPECT_EQ(module->Products.RecordCount(), 2);
    EXPECT_TRUE(ReadFile("QuantityConstraints").starts_with("QuantityConstraintsId;Material;"));
    for (TNimbQueryDataSet* dataset : {&module->Boms, &module->Stocks, &module->Orders}) {
        SCOPED_TRACE(dataset->Name());
        EXPECT_TRUE(dataset->Active());
        EXPECT_EQ(dataset->RecordCount(), 0);
        EXPECT_TRUE(dataset->TableFileKept());
    }
    EXPECT_EQ(KeptTables(*module),
              (std::vector<TNimbQueryDataSet*>{&module->Boms, &module->Stocks, &module->Orders}));
    const std::vector<std::string>& lines = log.BackupRestore;
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Dataset: Products successfully restored."));
    EXPECT_TRUE(
        has("Dataset: Boms could not be loaded from CSV table, so it is just opened empty."));
    EXPECT_TRUE(
        has("Dataset: Stocks could not be loaded from CSV table, so it is just opened empty."));
    const std::string bomsReason =
        "Table file " + FilePath("Boms") +
        ", line 1, column 7: the line ends; expected \"Comment\". The first line must hold the "
        "field names: Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;"
        "ComponentUnits;Comment.";
    const std::string stocksReason =
        "Table file " + FilePath("Stocks") +
        ", line 1, column 1: found \"Material\"; expected \"StocksId\". The first line must hold "
        "the field names: StocksId;Material;MaterialDescription;Stock;StockUnits.";
    const std::string ordersReason =
        "Table file " + FilePath("Orders") +
        ", line 3, column 5 (ProductTargetQuantity): \"five\" is not a valid float; expected a "
        "number such as 12.5.";
    EXPECT_TRUE(has("Error: I Could not restore table: Boms. " + bomsReason));
    EXPECT_TRUE(has("Error: I Could not restore table: Orders. " + ordersReason));
    EXPECT_EQ(CountLines(lines,
                         "Tables created empty, as their files did not exist yet: "
                         "MultipleMRPProducts, MultipleMRPComponents, "),
              1);
    EXPECT_EQ(CountLines(lines, ", Filters, QuantityConstraints, UniqueComponents, "), 1);
    // One box for all of them; the missing tables are created without one.
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  "These table files could not be read. Mervane keeps them exactly as they are: "
                  "their tables stay empty and read-only, and nothing is written to these files "
                  "until they are repaired and Mervane is started again.\r\n\r\n" +
                  bomsReason + "\r\n\r\n" + stocksReason + "\r\n\r\n" + ordersReason});

    // Typing into a kept table is refused; the close writes none of them and
    // reports no failure for them.
    EXPECT_THROW(AppendRow(module->Stocks, {{"Material", "M"}}), EMervaneError);
    AppendRow(module->MultipleMRPProducts, {{"Product", "P1"}});
    dialogs.Clear();
    EXPECT_TRUE(PlanningClose(*module));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(
        has("Table Orders is not saved: its file could not be read when it was loaded "
            "and is kept exactly as it is."));
    EXPECT_EQ(ReadFile("Boms"), boms);
    EXPECT_EQ(ReadFile("Stocks"), stocks);
    EXPECT_EQ(ReadFile("Orders"), orders);
    EXPECT_NE(ReadFile("MultipleMRPProducts").find("\"P1\""), std::string::npos);

    // Repaired after the run, the next start reads it.
    NewModule();
    WriteFile("Orders", std::string(orders).replace(orders.find("five"), 4, "7"));
    dialogs.Clear();
    StartUp();
    EXPECT_EQ(module->Orders.RecordCount(), 2);
    EXPECT_FALSE(module->Orders.TableFileKept());
    EXPECT_EQ(KeptTables(*module).size(), 2u);
}

TEST_F(SessionTest, SaveSessionWritesEveryTableAndRestoreReadsThemBack) {
    OpenAllEmpty();
    std::vector<std::vector<std::string>> before;
    {
        TCalculationInProgressGuard quiet;
        for (TNimbQueryDataSet* dataset : module->SessionDatasetList) Fill(*dataset);
    }
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        before.push_back(Dump(*dataset));
        std::sort(before.back().begin(), before.back().end());
    }
    SaveSession(*module);
    EXPECT_FALSE(CalculationInProgress);
    const std::vector<std::string>& lines = log.BackupRestore;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Saving session to persistent CSV files, started at: "));
    EXPECT_TRUE(lines[1].starts_with("Session saved to persistent CSV files, at: "));
    EXPECT_EQ(lines[2], "Time used for saving datasets to CSV file: 00:00:00.");
    for (TNimbQueryDataSet* dataset : module->SessionDatasetList) {
        EXPECT_TRUE(FileExists(FilePath(dataset->TableName()))) << dataset->Name();
    }

    NewModule();
    log.BackupRestore.clear();
    RestoreSession(*module);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(CountLines(log.BackupRestore, "successfully restored."), 18);
    for (size_t index = 0; index < module->SessionDatasetList.size(); ++index) {
        TNimbQueryDataSet& dataset = *module->SessionDatasetList[index];
        SCOPED_TRACE(dataset.Name());
        std::vector<std::string> after = Dump(dataset);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before[index]);
        EXPECT_EQ(dataset.RecordCount(), 2);
    }
}

TEST_F(SessionTest, SaveSessionGoesOnAfterOneTableFails) {
    OpenAllEmpty();
    module->Stocks.Close();
    SetWriteFaultHook([](const std::string& path) { return path.ends_with("/Boms.csv"); });
    SaveSession(*module);
    SetWriteFaultHook(nullptr);
    const std::vector<std::string>& lines = log.BackupRestore;
    EXPECT_EQ(CountLines(lines, "I could not save table: Boms. Could not write file"), 1);
    EXPECT_EQ(CountLines(lines, "I could not save table: Stocks. "), 1);
    EXPECT_TRUE(FileExists(FilePath("Products")));
    EXPECT_TRUE(FileExists(FilePath("PurchaseList")));
    EXPECT_FALSE(FileExists(FilePath("Boms")));
}

TEST_F(SessionTest, DecimalCommaOptionGovernsTablesWrittenAfterStartUp) {
    WriteFile("MervaneOptions", std::string(kOptionsHeader) + "3;\"0.00\";40;30;\",\";False\r\n");
    StartUp();
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, ',');
    EXPECT_EQ(ProgramNumberFormat().ThousandSeparator, '.');
    EXPECT_EQ(module->NimbConnection1.FloatDisplayFormat(), "0.00");
    EXPECT_EQ(module->NimbConnection1.FloatPrecision(), 3);
    // String sizes: Product 20 -> 30, ProductDescription 50 -> 40, Comment kept.
    TNimbQueryDataSet& products = module->Products;
    EXPECT_EQ(products.FieldByName("Product").Size(), 30);
    EXPECT_EQ(products.FieldByName("ProductDescription").Size(), 40);
    EXPECT_EQ(products.FieldByName("Comment").Size(), 500);

    AppendRow(module->Stocks, {{"Material", "M"}, {"Stock", "1,5"}});
    EXPECT_NE(ReadFile("Stocks").find(";1,5;"), std::string::npos);

    // The same options with "." write the point again.
    WriteFile("MervaneOptions", std::string(kOptionsHeader) + ";;;;\".\";False\r\n");
    NewModule();
    StartUp();
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, '.');
    EXPECT_EQ(module->Stocks.FieldByName("Stock").AsFloat(), 1.5);
    module->Stocks.SaveTable();
    EXPECT_NE(ReadFile("Stocks").find(";1.5;"), std::string::npos);

    // Any other value leaves the separators alone.
    WriteFile("MervaneOptions", std::string(kOptionsHeader) + ";;;;\"x\";False\r\n");
    NewModule();
    StartUp();
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, '.');
}

TEST_F(SessionTest, ApplyOptionsSetsFormatsAndSizesOfTheListedDatasets) {
    StartUp();
    TNimbQueryDataSet& options = module->MervaneOptions;
    AppendRow(options, {{"FloatDisplayFormat", "#,##0.00"},
                        {"FloatPrecision", "4"},
                        {"DefaultStringSize", "60"},
                        {"DecimalSeparator", ","}});
    dialogs.Clear();
    ApplyOptions(*module);
    // The three single-product datasets stay closed without a calculation:
    // each reports its own error and the others are applied.
    EXPECT_EQ(
        dialogs.Messages(),
        std::vector<std::string>(3, "Error: Operation cannot be performed on an inactive dataset"));
    EXPECT_EQ(ProgramNumberFormat().DecimalSeparator, ',');
    TNimbQueryDataSet& components = module->SingleMRPComponents;
    EXPECT_EQ(components.FieldByName("ComponentRequiredQuantity").Display().DisplayFormat,
              "#,##0.00");
    EXPECT_EQ(
        components.FieldDefs()[components.FieldDefs().IndexOf("ComponentBaseQuantity")].Precision,
        4);
    // The open dataset keeps its field sizes; the definitions take 60.
    EXPECT_EQ(module->Products.FieldByName("Product").Size(), 20);
    EXPECT_EQ(module->Products.FieldDefs()[1].Size, 60);

    // A null option keeps the previous value.
    options.Edit();
    options.FieldByName("FloatDisplayFormat").Clear();
    options.Post();
    ApplyOptions(*module);
    EXPECT_EQ(module->NimbConnection1.FloatDisplayFormat(), "#,##0.00");
    // So does an empty text (a format deleted in the grid; the table file
    // reads a null text back as an empty one).
    options.Edit();
    options.FieldByName("FloatDisplayFormat").SetAsString("");
    options.Post();
    ApplyOptions(*module);
    EXPECT_EQ(module->NimbConnection1.FloatDisplayFormat(), "#,##0.00");
}

TEST_F(SessionTest, RefreshOfCalculatedDatasetsFollowsTheOption) {
    int uniqueCalculations = 0;
    CalculationHooks().CalculateUniqueComponents = [&] {
        EXPECT_TRUE(CalculationInProgress);
        EXPECT_FALSE(
            module->NimbReferentialKey_UniqueComponents_UniqueComponentsProducts.Enabled());
        ++uniqueCalculations;
    };
    WriteFile("MervaneOptions", std::string(kOptionsHeader) + ";;;;;False\r\n");
    StartUp();
    EXPECT_EQ(uniqueCalculations, 0);

    WriteFile("MervaneOptions", std::string(kOptionsHeader) + ";;;;;True\r\n");
    NewModule();
    log.BackupRestore.clear();
    StartUp();
    EXPECT_EQ(uniqueCalculations, 1);
    EXPECT_TRUE(module->NimbReferentialKey_UniqueComponents_UniqueComponentsProducts.Enabled());
    EXPECT_EQ(CountLines(log.BackupRestore, "Restoring calculated datasets started at: "), 1);
    EXPECT_EQ(CountLines(log.BackupRestore, "Time used for restoring calculated datasets: "), 1);
}

TEST_F(SessionTest, FailuresOfTheSingleCalculationAreShown) {
    CalculationHooks().DoSingleMRPCalculation = [] { throw EMervaneError("boom"); };
    StartUp();
    EXPECT_EQ(dialogs.Messages().back(), "Error in procedure DoSingleMRPCalculation. boom");
    EXPECT_FALSE(CalculationInProgress);
    EXPECT_TRUE(log.BackupRestore.back().starts_with("Time used for restoring tables: "));
}

TEST_F(SessionTest, CloseSavesTheSession) {
    StartUp();
    AppendRow(module->MultipleMRPProducts, {{"Product", "P"}, {"ProductTargetQuantity", "2"}});
    dialogs.Clear();
    PlanningClose(*module);
    EXPECT_NE(ReadFile("MultipleMRPProducts").find("\"P\""), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The import tables are saved in index order (variant first), so their file
// order differs from their identifiers; a restore that renumbered them would
// put the ImportToFields row under T4 beneath T3 of the other variant.
TEST_F(SessionTest, ImportTableIdentifiersSurviveARestart) {
    OpenAllEmpty();
    AppendRow(module->ImportVariants, {{"Name", "V1"}});
    AppendRow(module->ImportToTables, {{"DestinationTable", "T1"}});
    AppendRow(module->ImportToTables, {{"DestinationTable", "T2"}});
    AppendRow(module->ImportVariants, {{"Name", "V2"}});
    AppendRow(module->ImportToTables, {{"DestinationTable", "T3"}});
    module->ImportVariants.First();
    AppendRow(module->ImportToTables, {{"DestinationTable", "T4"}});
    AppendRow(module->ImportToFields, {{"DestinationField", "under T4"}});

    NewModule();
    RestoreSession(*module);
    module->ImportToTables.SetDisableMasterDetailFiltration(true);
    EXPECT_EQ(Walk(module->ImportToTables, {"ImportToTablesId", "DestinationTable"}),
              (std::vector<std::string>{"1|T1", "2|T2", "4|T4", "3|T3"}));
    module->ImportToFields.SetDisableMasterDetailFiltration(true);
    EXPECT_EQ(Walk(module->ImportToFields, {"ImportToTablesId", "DestinationField"}),
              (std::vector<std::string>{"4|under T4"}));
}

namespace {

// Writes the table file as another program would, not through this one.
void WriteOutside(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

}  // namespace

// Only tables that changed are written back; a table file that another
// program changed during the run stays as that program left it, also when
// the table changed here too (then the save fails and says so).
TEST_F(SessionTest, OnlyChangedTablesAreWrittenAndOutsideChangesStay) {
    // LF line ends: a rewrite would make them CR LF.
    const std::string products =
        "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment\n"
        "1;\"P1\";\"\";2;\"\";\"\"\n";
    WriteFile("Products", products);
    StartUp();
    const std::string byHand = products + "2;\"BY HAND\";\"\";1;\"\";\"\"\n";
    WriteOutside(FilePath("Products"), byHand);
    AppendRow(module->MultipleMRPProducts, {{"Product", "P1"}});
    const std::string stocks = ReadFile("Stocks");
    dialogs.Clear();
    EXPECT_TRUE(PlanningClose(*module));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(ReadFile("Products"), byHand);
    EXPECT_EQ(ReadFile("Stocks"), stocks);
    EXPECT_NE(ReadFile("MultipleMRPProducts").find("\"P1\""), std::string::npos);

    // Changed here and outside: the outside version is kept and the close
    // reports the failure.
    NewModule();
    StartUp();
    const std::string stocksByHand = stocks + "7;\"M\";\"\";3;\"\"\r\n";
    WriteOutside(FilePath("Stocks"), stocksByHand);
    EXPECT_THROW(AppendRow(module->Stocks, {{"Material", "N"}}), EMervaneError);
    dialogs.Clear();
    EXPECT_FALSE(PlanningClose(*module));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0],
              "Error while saving datasets to underlying csv tables!\r\nI could not save table: "
              "Stocks. Table Stocks was not saved: its file " +
                  FilePath("Stocks") +
                  " was changed by another program after Mervane read it, and that version is "
                  "kept. Load the table again to work on it; the changes made here since were "
                  "not saved.");
    EXPECT_EQ(ReadFile("Stocks"), stocksByHand);
}
