#pragma once
// A data module on a temporary data folder holding small master tables, with
// scripted dialogs, a recording log sink and the single-product hooks
// installed: the fixture of the single-product, preparation and validation
// tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mrp/SingleMRP.h"
#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

// Header lines of the master tables, for the tests' table texts.
inline const char* const kProductsHeader =
    "ProductsId;Product;ProductDescription;ProductBaseQuantity;ProductUnits;Comment";
inline const char* const kBomsHeader =
    "Product;BomsId;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits;Comment";
inline const char* const kStocksHeader = "StocksId;Material;MaterialDescription;Stock;StockUnits";
inline const char* const kOrdersHeader =
    "OrdersId;Order;Product;ProductDescription;ProductTargetQuantity;ProductUnits;Comment";
inline const char* const kActiveOrdersHeader =
    "MultipleMRPProductsId;Order;Product;ProductDescription;ProductBaseQuantity;"
    "ProductTargetQuantity;ProductUnits;QuantityCanBeProduced;QuantityThatCanBeProduced;Comment";

class MrpSingleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mervane-mrp1-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        CalculationInProgress = false;
        CalculationHooks() = TCalculationHooks();
        InstallSingleMRPHooks();
        module = std::make_unique<TDataModuleMervaneDatabase>();
        moduleScope = std::make_unique<TDataModuleScope>(*module);
        module->NimbConnection1.SetDatabasePath(folder + "/");
        module->NimbConnection1.Reconnect();
    }

    void TearDown() override {
        moduleScope.reset();
        module.reset();
        CalculationHooks() = TCalculationHooks();
        CalculationInProgress = false;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes the table file: the header, then each row, CR LF ended.
    void WriteTable(const std::string& table, const std::string& header,
                    const std::vector<std::string>& rows) const {
        std::string text = header + "\r\n";
        for (const std::string& row : rows) text += row + "\r\n";
        ReplaceFileAtomically(folder + "/" + table + ".csv", text);
    }

    // Loads the master tables and the active orders from their files (a
    // missing file is an empty table) and opens every other dataset of the
    // session empty, as a restored session would, with the rules silent.
    void Load() {
        TCalculationInProgressGuard quiet;
        for (TNimbQueryDataSet* dataset : module->BackupDatasetList) {
            const std::string& name = dataset->Name();
            const bool fromFile = name == "Products" || name == "Boms" || name == "Stocks" ||
                                  name == "Orders" || name == "MultipleMRPProducts";
            if (fromFile && std::filesystem::exists(folder + "/" + name + ".csv")) {
                ASSERT_TRUE(dataset->LoadTable()) << name << ": " << dataset->LastErrorText();
            } else {
                ASSERT_TRUE(dataset->OpenEmpty()) << name << ": " << dataset->LastErrorText();
            }
        }
    }

    // "field1|field2|..." of every visible record, read without moving the
    // cursor.
    static std::vector<std::string> Rows(const TDataSet& dataset,
                                         const std::vector<std::string>& fields) {
        std::vector<std::string> rows;
        for (int row = 0; row < dataset.VisibleRecordCount(); ++row) {
            std::string text;
            for (size_t index = 0; index < fields.size(); ++index) {
                if (index > 0) text += "|";
                text += dataset.ReadVisibleField(row, dataset.FieldByName(fields[index]).Index())
                            .ToString();
            }
            rows.push_back(text);
        }
        return rows;
    }

    std::string Text(const TDataSet& dataset, const char* field) const {
        return dataset.FieldByName(field).AsString();
    }

    // No grid of the module is left frozen.
    void ExpectControlsEnabled() const {
        for (TNimbQueryDataSet* dataset : module->AllDatasets()) {
            EXPECT_FALSE(dataset->ControlsDisabled()) << dataset->Name();
        }
    }

    std::string folder;
    std::unique_ptr<TDataModuleMervaneDatabase> module;
    std::unique_ptr<TDataModuleScope> moduleScope;
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope{dialogs};
    TRecordingLogSink log;
    TLogSinkScope logScope{log};
    TNumberFormatScope numberFormat{'.'};
};
