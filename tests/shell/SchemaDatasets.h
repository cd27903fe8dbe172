#pragma once
// The shown planning datasets built from the planning schema (fields, table,
// design order, master link, filtering) and filled from a data folder: what
// the window's tests and benchmarks bind to until the planning data module
// exists. A table file that is missing opens its dataset empty; datasets
// that cannot be opened are listed in Failures.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "planning/PlanningSchema.h"
#include "platform/FileSystem.h"
#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"

namespace shell_test {

inline TFieldType FieldTypeOf(TSchemaFieldType type) {
    switch (type) {
        case TSchemaFieldType::String:
            return TFieldType::String;
        case TSchemaFieldType::FixedChar:
            return TFieldType::FixedChar;
        case TSchemaFieldType::Integer:
            return TFieldType::Integer;
        case TSchemaFieldType::AutoInc:
            return TFieldType::AutoInc;
        case TSchemaFieldType::Float:
            return TFieldType::Float;
        case TSchemaFieldType::Boolean:
            return TFieldType::Boolean;
        case TSchemaFieldType::DateTime:
            break;
    }
    return TFieldType::DateTime;
}

// The shown datasets of the schema with their data sources and links.
struct TSchemaDatasets {
    TNimbConnection Connection;
    std::vector<std::unique_ptr<TNimbQueryDataSet>> DataSets;
    std::map<std::string, std::unique_ptr<TDataSource>> Sources;
    std::vector<std::string> Failures;  // datasets that could not be opened

    explicit TSchemaDatasets(const std::string& folder) {
        Connection.SetDatabasePath(folder);
        Connection.SetConnected(true);
        std::map<std::string, TNimbQueryDataSet*> byName;
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (schema.Group == TDatasetGroup::Working || schema.DataSource.empty()) continue;
            auto dataSet = std::make_unique<TNimbQueryDataSet>();
            dataSet->SetName(schema.Name);
            dataSet->SetNimbConnection(&Connection);
            dataSet->SetTableName(schema.TableName);
            for (const TFieldSchema& field : schema.Fields) {
                dataSet->FieldDefs().Add(field.Name, FieldTypeOf(field.Type), field.Size);
            }
            Sources[schema.DataSource] = std::make_unique<TDataSource>(dataSet.get());
            byName[schema.Name] = dataSet.get();
            DataSets.push_back(std::move(dataSet));
        }
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (byName.count(schema.Name) == 0 || schema.MasterSource.empty()) continue;
            TNimbQueryDataSet* detail = byName[schema.Name];
            detail->SetMasterFields(schema.MasterFields);
            detail->SetMasterSource(Sources[schema.MasterSource].get());
        }
        for (auto& dataSet : DataSets) {
            const bool hasTable = FileExists(dataSet->TableFilePath());
            if (!(hasTable ? dataSet->LoadTable() : dataSet->OpenEmpty())) {
                Failures.push_back(dataSet->Name() + ": " + dataSet->LastErrorText());
            }
        }
        for (const TDatasetSchema& schema : PlanningSchema()) {
            if (byName.count(schema.Name) == 0) continue;
            TNimbQueryDataSet* dataSet = byName[schema.Name];
            if (dataSet->Active() && !schema.IndexFieldNames.empty()) {
                dataSet->SetIndexFieldNames(schema.IndexFieldNames);
            }
            if (!schema.Filtered) continue;
            byName[schema.Name]->SetMasterDetailFiltration(true);
            byName[schema.Name]->SetFiltered(true);
        }
        for (auto& dataSet : DataSets) {
            if (dataSet->Active()) dataSet->First();
        }
    }

    TDataSource* Source(const std::string& name) {
        const auto found = Sources.find(name);
        return found == Sources.end() ? nullptr : found->second.get();
    }
};

}  // namespace shell_test
