#pragma once
// The "Save File" step of the CSV export, shared by the export dialog and
// mervane-cli: writes the file and tells the user how it went.

class TCSVExporter;

// Runs the exporter (querydataset/CSVExporter.h). On success shows
// "Dataset is successfully exported to the file: " + file name; on failure
// " I could not export the dataset. " + the error's message, and no success
// message (the earlier file, if any, is left as it was). Returns true when
// the file was written. Never raises, except EAbort.
bool ExportDatasetWithMessages(TCSVExporter& exporter);
