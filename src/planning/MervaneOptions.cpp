#include "planning/MervaneOptions.h"

#include <fstream>

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberFormat.h"
#include "recordbuffer/DataSetGuards.h"

namespace {

const TField* OptionField(TNimbQueryDataSet& options, std::string_view name) {
    const TField* field = options.FindField(name);
    if (field == nullptr || !field->IsBound() || field->IsNull()) return nullptr;
    return field;
}

}  // namespace

TMervaneOptionValues ReadMervaneOptions(TDataModuleMervaneDatabase& module) {
    TMervaneOptionValues values;
    TNimbQueryDataSet& options = module.MervaneOptions;
    if (!options.Active() || options.IsEmpty()) return values;
    if (const TField* field = OptionField(options, "FloatPrecision"))
        values.FloatPrecision = field->AsInteger();
    // The table file writes a null text as "" and reads it back as "", and a
    // format deleted in the grid is an empty text: both mean "no format
    // given", so the previous format stays.
    if (const TField* field = OptionField(options, "FloatDisplayFormat")) {
        if (!field->AsString().empty()) values.FloatDisplayFormat = field->AsString();
    }
    if (const TField* field = OptionField(options, "MaxStringSize"))
        values.MaxStringSize = field->AsInteger();
    if (const TField* field = OptionField(options, "DefaultStringSize"))
        values.DefaultStringSize = field->AsInteger();
    if (const TField* field = OptionField(options, "DecimalSeparator"))
        values.DecimalSeparator = field->AsString();
    if (const TField* field = OptionField(options, "RefreshCalculatedDatasets"))
        values.RefreshCalculatedDatasets = field->AsBoolean();
    return values;
}

void LoadMervaneOptions(TDataModuleMervaneDatabase& module) {
    TCalculationInProgressGuard loading;
    TNimbQueryDataSet& options = module.MervaneOptions;
    // A missing or empty table has no header to take fields from: loading it
    // would replace the option fields by one text column, and the first
    // options record could not be entered. Such a table opens empty with its
    // own fields instead.
    std::ifstream file(options.TableFilePath(), std::ios::binary);
    std::string header;
    if (!file || !std::getline(file, header) || header.empty() || header == "\r") {
        options.OpenEmpty();
        return;
    }
    file.close();
    options.LoadTable();
}

void ApplyConnectionOptions(TDataModuleMervaneDatabase& module) {
    const TMervaneOptionValues options = ReadMervaneOptions(module);
    if (options.DecimalSeparator) ApplyDecimalSeparatorOption(*options.DecimalSeparator);
    if (options.FloatDisplayFormat)
        module.NimbConnection1.SetFloatDisplayFormat(*options.FloatDisplayFormat);
    if (options.FloatPrecision) module.NimbConnection1.SetFloatPrecision(*options.FloatPrecision);
    module.NimbConnection1.SetConnected(true);
}

void SetMervaneOption(TDataModuleMervaneDatabase& module, const std::string& fieldName,
                      const std::string& value) {
    TNimbQueryDataSet& options = module.MervaneOptions;
    TField& field = options.FieldByName(fieldName);
    if (options.IsEmpty()) {
        options.Append();
    } else {
        options.First();
        options.Edit();
    }
    TEditGuard edit(options);
    if (value.empty())
        field.Clear();
    else
        field.SetAsString(value);
    options.Post();
}

void ApplyOptions(TDataModuleMervaneDatabase& module) {
    ApplyConnectionOptions(module);
    const std::string& displayFormat = module.NimbConnection1.FloatDisplayFormat();
    const int precision = module.NimbConnection1.FloatPrecision();
    for (TNimbQueryDataSet* dataset : module.BackupDatasetList) {
        try {
            for (int index = 0; index < dataset->FieldDefs().Count(); ++index) {
                TFieldDef& def = dataset->FieldDefs()[index];
                if (def.DataType != TFieldType::Float) continue;
                // A closed dataset whose fields do not match its definitions
                // fails here and is reported like any other failure.
                dataset->Fields(index).Display().DisplayFormat = displayFormat;
                def.Precision = precision;
            }
            module.WidenStringFields(*dataset);
            module.LimitStringFields(*dataset);
            dataset->Refresh();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(std::string("Error: ") + error.what());
        }
    }
}
