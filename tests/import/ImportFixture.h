#pragma once
// A started-up data module on a temporary data folder with the import
// procedures installed, scripted dialogs and a recording log, and helpers
// that build import variants the way a user does on the import page.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../planning/PlanningFixture.h"
#include "import/ImportVariants.h"
#include "import/SdfDataSet.h"
#include "planning/PlanningLifecycle.h"
#include "platform/FileStamp.h"

class ImportTest : public PlanningTest {
  protected:
    void SetUp() override {
        PlanningTest::SetUp();
        std::filesystem::create_directories(folder + "/sources");
    }

    // Starts the module on the data folder as the program does (the
    // tables written before are restored), with the import hooks.
    void StartUp() {
        InstallImportProcedureHooks();
        PlanningStartUp(*module, folder + "/");
        dialogs.Clear();
        log.BackupRestore.clear();
    }

    // A source file under <folder>/sources; returns its path.
    std::string WriteSource(const std::string& name, const std::string& contents) const {
        const std::string path = folder + "/sources/" + name;
        ReplaceFileAtomically(path, contents);
        return path;
    }

    // Posts a new variant (the rule gives it its destination rows).
    void NewVariant(const std::string& name) {
        module->ImportVariants.Append();
        module->ImportVariants.FieldByName("Name").SetAsString(name);
        module->ImportVariants.Post();
    }

    // "Add file to list" with the guessed delimiter accepted.
    void AddSource(const std::string& path) {
        TImportSourceSelection selection{path, ";"};
        dialogs.Answers.push_back(TModalResult::Yes);
        ASSERT_TRUE(AddFileToImportFromTables(selection));
    }

    void LocateOrFail(TDataSet& dataset, const char* field, const std::string& value) {
        ASSERT_TRUE(dataset.Locate(field, TVariant(value))) << dataset.Name() << " " << value;
    }

    // Assigns the source table to the destination table and the listed
    // columns (destination field -> source column) to its fields.
    void Assign(const std::string& destination, const std::string& sourceTable,
                const std::vector<std::pair<std::string, std::string>>& fields) {
        LocateOrFail(module->ImportToTables, "DestinationTable", destination);
        LocateOrFail(module->ImportFromTables, "SourceTable", sourceTable);
        AssignImportFromTables();
        for (const auto& [field, column] : fields) {
            LocateOrFail(module->ImportToFields, "DestinationField", field);
            LocateOrFail(module->ImportFromFields, "SourceField", column);
            ASSERT_TRUE(AssignImportFromFields());
        }
    }

    // The contents of every table file of the data folder, by file name.
    std::map<std::string, std::string> TableFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".csv") {
                files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
            }
        }
        return files;
    }

    // Every table file but the listed ones is as it was.
    void ExpectUnchangedBut(const std::map<std::string, std::string>& before,
                            const std::vector<std::string>& changed) const {
        std::map<std::string, std::string> after = TableFiles();
        for (const auto& [name, contents] : before) {
            if (std::find(changed.begin(), changed.end(), name) != changed.end()) continue;
            EXPECT_EQ(after[name], contents) << name;
        }
    }
};
