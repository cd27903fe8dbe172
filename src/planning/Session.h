#pragma once
// The session: one CSV table per dataset of SessionDatasetList in the data
// folder, written by SaveSession and read back by RestoreSession. Every line
// goes to the backup/restore log. Both procedures keep going after the
// failure of one dataset and log it; they set CalculationInProgress while
// they run and clear it at the end, also after a failure.

#include <string>
#include <vector>

class TNimbQueryDataSet;
class TDataModuleMervaneDatabase;

// Writes every session dataset to its table file, from its first record.
// A dataset that cannot be saved is logged as
// "I could not save table: <name>. <message>" and the next one follows.
// A dataset whose file is kept unread (TNimbQueryDataSet::KeepTableFile) is
// not saved, with a log line; a dataset that did not change since it read or
// wrote its file (TNimbQueryDataSet::ChangedSinceTableFile) is not written
// again, so a change another program made to that file stays. A file that
// another program changed while its dataset changed too is not overwritten
// (SaveTable refuses): that counts as a failure. Afterwards the open session
// datasets are refreshed: every one (Every), or only those this call set out
// to write (Written), for a caller whose datasets a save refreshed just
// before and that changed nothing since (a second refresh would find
// everything as it is). Returns the log lines of the tables that could not
// be saved: empty when every save succeeded.
enum class TSessionRefresh { Every, Written };
std::vector<std::string> SaveSession(TDataModuleMervaneDatabase& module,
                                     TSessionRefresh refresh = TSessionRefresh::Every);

// Fills every session dataset from its table file when CheckCSVTableValidity
// accepts it, else opens it empty; recalculates the materials usage datasets
// when the option RefreshCalculatedDatasets is true; then runs the
// single-product calculation hook (a failure is shown as
// "Error in procedure DoSingleMRPCalculation. " + message).
// A table whose file does not exist yet, or is empty, is created with its
// header alone; one log line names all tables created. A table whose file
// exists but does not load (a header other than its fields, a value or line
// that does not read) is opened empty and its file kept as it is
// (TNimbQueryDataSet::KeepTableFile); one message box lists every such
// table with the line, column and expectation where reading failed, and
// neither the calculated datasets nor the single-product calculation run.
void RestoreSession(TDataModuleMervaneDatabase& module);

// The options dataset and the session datasets, in this order, whose table
// file is kept unread (TNimbQueryDataSet::TableFileKept).
std::vector<TNimbQueryDataSet*> KeptTables(TDataModuleMervaneDatabase& module);

// Rebuilds UniqueComponents and UniqueComponentsProducts through the
// CalculateUniqueComponents hook, with their grids, the filtration of
// UniqueComponents and the key between them suspended; logs its times.
// Does nothing while no CalculateUniqueComponents hook is installed.
void RestoreCalculatedDatasets(TDataModuleMervaneDatabase& module);

// True when the table file exists and its first line (";"-separated,
// double quotes around a name removed; CR LF, LF or CR ends it) holds
// exactly the names of the dataset's field definitions, one per column, in
// order. A missing or unreadable file shows "Error in CheckCSVTableValidity
// function, Source table <file> could not be found.Please, check the source
// table path: <data folder><dataset name>" and gives false.
bool CheckCSVTableValidity(TNimbQueryDataSet& dataset);
