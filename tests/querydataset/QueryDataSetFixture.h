/*
 * Gives each query dataset test its own empty temporary folder, holding a connection that is
 * marked connected to it, and removes the folder afterwards. Tables live there as "<table>.csv"
 * files, which tests can write and read directly. The Define helpers attach a dataset to the
 * shared connection and add field definitions, and tests call them before opening or loading. The
 * Append helpers add and post one record each, and Walk reads the visible records back as joined
 * strings.
 */
#pragma once
// A temporary data folder with a connection, and small Products/Boms
// datasets shared by the query dataset tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"

class QueryDataSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
        // directory, so repeated or parallel runs get distinct folders.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mervane-qd-XXXXXX").string();
        // On failure mkdtemp returns null, and the fatal assertion stops SetUp so the test body
        // does not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        connection.SetDatabasePath(folder_);
        connection.SetConnected(true);
    }
    void TearDown() override {
        // Clears any write fault hook a test installed, so a fault injected by one test cannot
        // reach the next.
        SetWriteFaultHook(nullptr);
        // The error_code overload of remove_all reports failure instead of throwing, so cleanup
        // cannot throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // For example, table "Boms" in folder F gives "F/Boms.csv", the file that both the datasets
    // and the query engine use for that table.
    std::string FilePath(const std::string& table) const { return folder_ + "/" + table + ".csv"; }
    void WriteFile(const std::string& table, const std::string& contents) const {
        ReplaceFileAtomically(FilePath(table), contents);
    }
    std::string ReadFile(const std::string& table) const { return ReadWholeFile(FilePath(table)); }

    // Products: ProductsId AutoInc, Product String(20), Quantity Float,
    // Level Integer, Active Boolean.
    void DefineProducts(TNimbQueryDataSet& dataSet, const std::string& table = "Products") {
        dataSet.SetName(table);
        dataSet.SetNimbConnection(&connection);
        dataSet.SetTableName(table);
        dataSet.FieldDefs().Add("ProductsId", TFieldType::AutoInc);
        dataSet.FieldDefs().Add("Product", TFieldType::String, 20);
        dataSet.FieldDefs().Add("Quantity", TFieldType::Float);
        dataSet.FieldDefs().Add("Level", TFieldType::Integer);
        dataSet.FieldDefs().Add("Active", TFieldType::Boolean);
    }

    // AllTypes: Id AutoInc, Text String(30), Code FixedChar(5), Count
    // Integer, Amount Float, Flag Boolean, Stamp DateTime.
    void DefineAllTypes(TNimbQueryDataSet& dataSet) {
        dataSet.SetName("AllTypes");
        dataSet.SetNimbConnection(&connection);
        dataSet.SetTableName("AllTypes");
        dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
        dataSet.FieldDefs().Add("Text", TFieldType::String, 30);
        dataSet.FieldDefs().Add("Code", TFieldType::FixedChar, 5);
        dataSet.FieldDefs().Add("Count", TFieldType::Integer);
        dataSet.FieldDefs().Add("Amount", TFieldType::Float);
        dataSet.FieldDefs().Add("Flag", TFieldType::Boolean);
        dataSet.FieldDefs().Add("Stamp", TFieldType::DateTime);
    }

    // Boms: BomsId AutoInc, Product String(20), Component String(20), Quantity Float.
    void DefineBoms(TNimbQueryDataSet& dataSet) {
        dataSet.SetName("Boms");
        dataSet.SetNimbConnection(&connection);
        dataSet.SetTableName("Boms");
        dataSet.FieldDefs().Add("BomsId", TFieldType::AutoInc);
        dataSet.FieldDefs().Add("Product", TFieldType::String, 20);
        dataSet.FieldDefs().Add("Component", TFieldType::String, 20);
        dataSet.FieldDefs().Add("Quantity", TFieldType::Float);
    }

    static void AppendBom(TNimbQueryDataSet& boms, const std::string& product,
                          const std::string& component, double quantity) {
        boms.Append();
        boms.FieldByName("Product").SetAsString(product);
        boms.FieldByName("Component").SetAsString(component);
        boms.FieldByName("Quantity").SetAsFloat(quantity);
        boms.Post();
    }

    // Only Product and Quantity are set; ProductsId, Level and Active stay as Append leaves them.
    static void AppendProduct(TNimbQueryDataSet& products, const std::string& product,
                              double quantity = 1) {
        products.Append();
        products.FieldByName("Product").SetAsString(product);
        products.FieldByName("Quantity").SetAsFloat(quantity);
        products.Post();
    }

    // "field1|field2|..." of every visible record, walking First/Next.
    static std::vector<std::string> Walk(TDataSet& dataSet,
                                         const std::vector<std::string>& fields) {
        std::vector<std::string> rows;
        // Starting at First makes the result independent of the current record. The dataset is
        // left at Eof, and an empty dataset gives an empty vector.
        dataSet.First();
        while (!dataSet.Eof()) {
            std::string row;
            for (size_t index = 0; index < fields.size(); ++index) {
                if (index > 0) row += "|";
                // Values come through AsString, so tests compare the field's text form; for
                // example, a Float of 1.5 gives "1.5".
                row += dataSet.FieldByName(fields[index]).AsString();
            }
            rows.push_back(row);
            dataSet.Next();
        }
        return rows;
    }

    TNimbConnection connection;
    std::string folder_;
};
