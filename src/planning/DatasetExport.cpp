/*
 * Runs one CSV export and tells the user in a message dialog whether the file was written.
 */
#include "planning/DatasetExport.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "querydataset/CSVExporter.h"

bool ExportDatasetWithMessages(TCSVExporter& exporter) {
    try {
        exporter.Execute();
    } catch (const EAbort&) {
        // A cancellation passes through without any message; any other std::exception becomes a
        // message and a false result.
        throw;
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(std::string(" I could not export the dataset. ") + error.what());
        return false;
    }
    Dialogs().ShowMessage("Dataset is successfully exported to the file: " + exporter.FileName);
    return true;
}
