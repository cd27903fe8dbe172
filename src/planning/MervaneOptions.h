#pragma once
// The program options: the first record of MervaneOptions (separators,
// float display format and precision, string sizes, refresh of the
// calculated datasets at start-up). A null option has no effect: the setting
// it controls keeps its previous value.

#include <optional>
#include <string>

class TDataModuleMervaneDatabase;

struct TMervaneOptionValues {
    std::optional<int> FloatPrecision;
    std::optional<std::string> FloatDisplayFormat;
    std::optional<int> MaxStringSize;
    std::optional<int> DefaultStringSize;
    std::optional<std::string> DecimalSeparator;
    std::optional<bool> RefreshCalculatedDatasets;
};

// The options of the current record of MervaneOptions; every value null when
// the dataset is closed or empty, or lacks the field. An empty
// FloatDisplayFormat counts as null (the table file cannot tell them apart).
TMervaneOptionValues ReadMervaneOptions(TDataModuleMervaneDatabase& module);

// Start-up: sets CalculationInProgress, loads MervaneOptions from its CSV
// table and clears the flag (also when loading fails). Never raises.
void LoadMervaneOptions(TDataModuleMervaneDatabase& module);

// The separators ("." or "," select the pair; anything else, empty or null
// changes nothing), then FloatDisplayFormat and FloatPrecision of the
// connection when not null; then connects it. Used at start-up and by
// ApplyOptions.
void ApplyConnectionOptions(TDataModuleMervaneDatabase& module);

// Sets one option (field name as in MervaneOptions, letter case ignored) of
// the first options record, appending the record when there is none, and
// posts it, which stores the options table. An empty value makes the option
// null. Raises EMervaneError for an unknown field, a closed options dataset
// or a value the field cannot take; the record is then left as it was. The
// options act only through ApplyOptions or the next start.
void SetMervaneOption(TDataModuleMervaneDatabase& module, const std::string& fieldName,
                      const std::string& value);

// "Apply Options": ApplyConnectionOptions, then for each dataset of
// BackupDatasetList in its own guard: the connection's display format to
// every Float field and its precision to every Float definition, the string
// sizes (WidenStringFields, LimitStringFields), a refresh. A failure of one
// dataset is shown as "Error: " + message and the next follows.
void ApplyOptions(TDataModuleMervaneDatabase& module);
