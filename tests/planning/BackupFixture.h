/*
 * Provides a fixture for backup tests. SetUp builds the planning fixture, resets the main-window
 * switches, creates the backup module with a scope bound to it, and opens the backups in the test
 * folder; TearDown undoes these steps in reverse order. FillPlant loads the live datasets, and
 * Snapshot with AllRows reads them back. AsBackedUp turns a snapshot into what a backup is
 * expected to hold. TableRows and BackupIds read what was actually written, so a test compares the
 * two.
 */
#pragma once
// A data module and a backup module on one temporary data folder, with a
// small plant in the 21 datasets of a backup, and readers of the backup
// tables that go through the independent reader (tests/support), not the
// driver.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "IndependentDbfReader.h"
#include "PlanningFixture.h"
#include "planning/Backups.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/PlanningSchema.h"
#include "platform/MainWindowSwitches.h"

class BackupTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        // The switches are reset in both SetUp and TearDown, so one test's changes cannot reach
        // the next.
        MainWindowSwitches() = TMainWindowSwitches();
        backups = std::make_unique<TDataModuleDBFBackupTables>();
        // The scope is bound to *backups, so it is created after the module and reset before it in
        // TearDown.
        backupScope = std::make_unique<TBackupModuleScope>(*backups);
        backups->SetBackupFolder(folder + "/");
        backups->OpenBackups();
    }

    void TearDown() override {
        // Clears any write-fault hook a test installed, before the modules are destroyed.
        SetWriteFaultHook(nullptr);
        backupScope.reset();
        backups.reset();
        MainWindowSwitches() = TMainWindowSwitches();
        PlanningTest::TearDown();
    }

    // The 300-character comment of the plant's order.
    static std::string LongComment() {
        std::string text;
        // Thirty copies of ten digits give exactly 300 characters.
        for (int part = 0; part < 30; ++part) text += "0123456789";
        return text;
    }

    // Every dataset open; a few records in most of them. Products are
    // numbered 1 and 3 (2 was deleted), so identifiers have a gap.
    void FillPlant() {
        OpenAllEmpty();
        // The guard is held for the whole fill and released when FillPlant returns.
        TCalculationInProgressGuard quiet;
        TDataModuleMervaneDatabase& m = *module;
        AppendRow(m.Products, {{"Product", "P1"},
                               {"ProductDescription", "Bike"},
                               {"ProductBaseQuantity", "1"},
                               {"ProductUnits", "pcs"}});
        AppendRow(m.Products, {{"Product", "P2"}, {"ProductDescription", "Wheel"}});
        AppendRow(m.Products, {{"Product", "P3"},
                               {"ProductDescription", "Frame"},
                               {"ProductBaseQuantity", "2.5"},
                               {"ProductUnits", "pcs"}});
        // P2 is deleted, so the remaining product identifiers are 1 and 3.
        ASSERT_TRUE(m.Products.Locate("Product", TVariant("P2")));
        m.Products.Delete();
        // 0.1 + 0.2 evaluates to 0.30000000000000004 as a double, not exactly 0.3.
        for (const auto& [product, component, quantity] :
             std::vector<std::tuple<const char*, const char*, double>>{
                 {"P3", "C1", 1.0}, {"P1", "C1", 2.0}, {"P1", "C2", 0.1 + 0.2}}) {
            m.Boms.Append();
            m.Boms.FieldByName("Product").SetAsString(product);
            m.Boms.FieldByName("Component").SetAsString(component);
            m.Boms.FieldByName("ComponentBaseQuantity").SetAsFloat(quantity);
            m.Boms.Post();
        }
        AppendRow(m.Stocks, {{"Material", "C1"}, {"Stock", "10"}});
        // A negative stock with two decimals.
        AppendRow(m.Stocks, {{"Material", "C2"}, {"Stock", "-3.25"}});
        AppendRow(m.Orders, {{"Order", "O1"},
                             {"Product", "P1"},
                             {"ProductTargetQuantity", "4"},
                             {"Comment", LongComment()}});
        AppendRow(m.MultipleMRPProducts,
                  {{"Order", "O1"}, {"Product", "P1"}, {"QuantityCanBeProduced", "True"}});
        AppendRow(m.Filters, {{"FilterName", "F"}, {"FilterText", LongComment()}});
        AppendRow(m.ImportVariants, {{"Name", "V"}});
        // The 150-character path is cut to 100 characters by AsBackedUp.
        AppendRow(m.ImportToTables, {{"ImportVariantsId", "1"},
                                     {"DestinationTable", "Products"},
                                     {"SourceTablePath", std::string(150, 'p')}});
        AppendRow(m.SingleMRPFooter, {{"Product", "P1"}, {"QuantityCanBeProduced", "False"}});
    }

    // Every record of the dataset as "field|field|...", whatever its
    // filters, in its order.
    static std::vector<std::string> AllRows(TNimbQueryDataSet& dataset) {
        // A closed dataset yields the single row "closed" instead of records.
        if (!dataset.Active()) return {"closed"};
        // Both flags are saved before filtration is disabled, so that VisibleRecordCount covers
        // every record. Both are restored before returning.
        const bool disabled = dataset.DisableMasterDetailFiltration();
        const bool filtered = dataset.Filtered();
        dataset.SetDisableMasterDetailFiltration(true);
        std::vector<std::string> rows;
        for (int row = 0; row < dataset.VisibleRecordCount(); ++row) {
            std::string text;
            for (int field = 0; field < dataset.FieldCount(); ++field) {
                if (field > 0) text += "|";
                text += dataset.ReadVisibleField(row, field).ToString();
            }
            rows.push_back(text);
        }
        dataset.SetDisableMasterDetailFiltration(disabled);
        dataset.SetFiltered(filtered);
        return rows;
    }

    // The snapshot as a backup keeps it: the long texts of the plant cut to
    // the sizes of their backup fields.
    static std::map<std::string, std::vector<std::string>> AsBackedUp(
        std::map<std::string, std::vector<std::string>> rows) {
        // The 300-character comment keeps its first 255 characters: 45 are erased from offset 255.
        // The 150-character path keeps 100.
        for (auto& [name, records] : rows) {
            for (std::string& record : records) {
                const size_t comment = record.find(LongComment());
                if (comment != std::string::npos) record.erase(comment + 255, 300 - 255);
                const size_t path = record.find(std::string(150, 'p'));
                if (path != std::string::npos) record.erase(path + 100, 50);
            }
        }
        return rows;
    }

    std::map<std::string, std::vector<std::string>> Snapshot() {
        std::map<std::string, std::vector<std::string>> rows;
        // The map is keyed by dataset name, so tables compare in name order, not list order.
        for (TNimbQueryDataSet* dataset : module->BackupDatasetList) {
            rows[dataset->Name()] = AllRows(*dataset);
        }
        return rows;
    }

    // The live records of a backup table by BACKUPSID, each as its values
    // (BACKUPSID left out) joined by "|", read by the independent reader.
    std::map<int, std::vector<std::string>> TableRows(const std::string& table) const {
        const TIndependentTable read = ReadIndependently(folder + "/" + table + ".dbf");
        // idColumn starts past the last field to mean not found. A table without BACKUPSID then
        // makes Values.at throw std::out_of_range.
        size_t idColumn = read.Fields.size();
        for (size_t index = 0; index < read.Fields.size(); ++index) {
            if (read.Fields[index].Name == "BACKUPSID") idColumn = index;
        }
        std::map<int, std::vector<std::string>> rows;
        for (const TIndependentRecord& record : read.Records) {
            // Deleted records are skipped, so only live rows count.
            if (record.Deleted) continue;
            std::string text;
            bool first = true;
            for (size_t index = 0; index < record.Values.size(); ++index) {
                if (index == idColumn) continue;
                if (!first) text += "|";
                text += record.Values[index];
                first = false;
            }
            // Records sharing a BACKUPSID are grouped under it in file order; std::stoi throws if
            // the value is not numeric.
            rows[std::stoi(record.Values.at(idColumn))].push_back(text);
        }
        return rows;
    }

    std::vector<std::string> BackupIds() {
        std::vector<std::string> ids;
        TDbfDataSet& records = backups->Backups;
        // Walks Backups from first to last and leaves the cursor at Eof.
        for (records.First(); !records.Eof(); records.Next()) {
            ids.push_back(records.FieldByName("BACKUPSID").AsString());
        }
        return ids;
    }

    // Matches part as a substring anywhere in any backup or restore log line.
    bool Logged(const std::string& part) const {
        for (const std::string& line : log.BackupRestore) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<TDataModuleDBFBackupTables> backups;
    std::unique_ptr<TBackupModuleScope> backupScope;
};
