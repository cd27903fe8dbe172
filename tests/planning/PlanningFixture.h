/*
 * A gtest fixture that gives each planning test a fresh temporary folder with a data module
 * connected to it, and resets the global calculation flags and hook tables before and after each
 * test. Helpers write and read table files in that folder and append or list records.
 */
#pragma once
// A data module on a temporary data folder, with scripted dialogs and a
// recording log sink installed, for the planning tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "planning/CalculationHooks.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "platform/RecordingLogSink.h"
#include "platform/ScriptedDialogs.h"

class PlanningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mervane-plan-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the writable buffer of pattern is
        // passed; on failure it returns null and the ASSERT ends SetUp.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Global flags and hook tables are reset so state left by an earlier test cannot leak into
        // this one.
        CalculationInProgress = false;
        ImportInProgress = false;
        CalculationHooks() = TCalculationHooks();
        ImportRuleHooks() = TImportRuleHooks();
        NewModule();
    }

    void TearDown() override {
        // The scope is released before the module it was built on.
        moduleScope.reset();
        module.reset();
        CalculationHooks() = TCalculationHooks();
        ImportRuleHooks() = TImportRuleHooks();
        CalculationInProgress = false;
        // The error_code overload keeps a failed folder removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A fresh module on the same folder (the old one is dropped first).
    void NewModule() {
        moduleScope.reset();
        module.reset();
        module = std::make_unique<TDataModuleMervaneDatabase>();
        moduleScope = std::make_unique<TDataModuleScope>(*module);
        // The path is given with a trailing slash.
        module->NimbConnection1.SetDatabasePath(folder + "/");
        module->NimbConnection1.Reconnect();
    }

    // Opens every dataset of the backup list empty, with the rules silent.
    void OpenAllEmpty() {
        // The guard lives until the function returns, covering every OpenEmpty in the loop.
        TCalculationInProgressGuard quiet;
        for (TNimbQueryDataSet* dataset : module->BackupDatasetList) {
            // An ASSERT failure returns from this helper only; the calling test keeps running.
            ASSERT_TRUE(dataset->OpenEmpty()) << dataset->Name() << dataset->LastErrorText();
        }
    }

    std::string FilePath(const std::string& table) const { return folder + "/" + table + ".csv"; }
    void WriteFile(const std::string& table, const std::string& contents) const {
        ReplaceFileAtomically(FilePath(table), contents);
    }
    std::string ReadFile(const std::string& table) const { return ReadWholeFile(FilePath(table)); }

    // Appends a record with the given field texts and posts it.
    static void AppendRow(TDataSet& dataset,
                          const std::vector<std::pair<std::string, std::string>>& values) {
        dataset.Append();
        for (const auto& [field, text] : values) dataset.FieldByName(field).SetAsString(text);
        dataset.Post();
    }

    // "field1|field2|..." of every visible record, walking First/Next.
    static std::vector<std::string> Walk(TDataSet& dataset,
                                         const std::vector<std::string>& fields) {
        std::vector<std::string> rows;
        dataset.First();
        // Leaves the cursor at Eof; an empty dataset yields an empty vector.
        while (!dataset.Eof()) {
            std::string row;
            for (size_t index = 0; index < fields.size(); ++index) {
                if (index > 0) row += "|";
                row += dataset.FieldByName(fields[index]).AsString();
            }
            rows.push_back(row);
            dataset.Next();
        }
        return rows;
    }

    // Scopes are declared after what they bind, so member initialisation order builds the dialogs
    // and log sink before installing them.
    std::string folder;
    std::unique_ptr<TDataModuleMervaneDatabase> module;
    std::unique_ptr<TDataModuleScope> moduleScope;
    TScriptedDialogs dialogs;
    TDialogsScope dialogsScope{dialogs};
    TRecordingLogSink log;
    TLogSinkScope logScope{log};
    TNumberFormatScope numberFormat{'.'};
};
