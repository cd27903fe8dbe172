#pragma once
// The session: one CSV table per dataset of SessionDatasetList in the data
// folder, written by SaveSession and read back by RestoreSession. Every line
// goes to the backup/restore log. Both procedures keep going after the
// failure of one dataset and log it; they set CalculationInProgress while
// they run and clear it at the end, also after a failure.

class TNimbQueryDataSet;
class TDataModuleMervaneDatabase;

// Writes every session dataset to its table file, from its first record.
// A dataset that cannot be saved is logged as
// "I could not save table: <name>. <message>" and the next one follows.
void SaveSession(TDataModuleMervaneDatabase& module);

// Fills every session dataset from its table file when CheckCSVTableValidity
// accepts it, else opens it empty; recalculates the materials usage datasets
// when the option RefreshCalculatedDatasets is true; then runs the
// single-product calculation hook (a failure is shown as
// "Error in procedure DoSingleMRPCalculation. " + message).
void RestoreSession(TDataModuleMervaneDatabase& module);

// Rebuilds UniqueComponents and UniqueComponentsProducts through the
// CalculateUniqueComponents hook, with their grids, the filtration of
// UniqueComponents and the key between them suspended; logs its times.
// Does nothing while no CalculateUniqueComponents hook is installed.
void RestoreCalculatedDatasets(TDataModuleMervaneDatabase& module);

// True when the file <data folder><dataset name>.csv exists and its header
// line (";"-separated, double quotes around a name removed) holds exactly
// the names of the dataset's field definitions, in order. A missing or
// unreadable file shows "Error in CheckCSVTableValidity function, Source
// table <file> could not be found.Please, check the source table path:
// <data folder><dataset name>" and gives false.
bool CheckCSVTableValidity(TNimbQueryDataSet& dataset);
