/*
 * Registers window commands. Apply Options calls ApplyOptions on the module between two messages.
 * Each grid with a DialogWord gets Filter and Find commands, plus an Export command unless
 * DialogExport is false, and each of these opens the shared dialog on the dataset the grid
 * currently shows.
 */
#include "shell/OptionsAndDialogsBinding.h"

#include <string>

#include "planning/MervaneOptions.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormExportToCSV.h"
#include "shell/FormFilters.h"
#include "shell/FormFind.h"
#include "shell/FormMain.h"
#include "shell/MainWindowGrids.h"

void BindOptionsCommands(TFormMain& form, TDataModuleMervaneDatabase& module) {
    TDataModuleMervaneDatabase* owner = &module;
    form.SetCommand("ButtonApplyMervaneOptionsClick", [owner]() {
        Dialogs().ShowMessage("Mervane will apply new options!");
        ApplyOptions(*owner);
        Dialogs().ShowMessage("New options applied!");
    });
}

void BindDatasetDialogCommands(TFormMain& form, TFormFilters& filters, TFormFind& find,
                               TFormExportToCSV& exportToCSV) {
    TFormMain* window = &form;
    for (const TGridSpec& grid : MainWindowGrids()) {
        if (grid.DialogWord.empty()) continue;
        const std::string gridName = grid.Name;
        // bind runs at once within this iteration, so its reference captures are only used while
        // grid is alive. The command it registers copies gridName and both pointers.
        const auto bind = [&](const char* kind, TDatasetDialog* dialog) {
            form.SetCommand(
                "Button" + std::string(kind) + grid.DialogWord + "Click",
                [window, gridName, dialog]() {
                    // The dataset is looked up when the button is pressed, so the dialog opens on
                    // whatever the grid shows at that moment.
                    TDataSet* dataSet = window->Grid(gridName)->GridModel()->DataSet();
                    if (dataSet == nullptr) {
                        throw EMervaneError("The grid " + gridName + " shows no dataset.");
                    }
                    dialog->Open(*dataSet);
                });
        };
        bind("Filter", &filters);
        bind("Find", &find);
        if (grid.DialogExport) bind("Export", &exportToCSV);
    }
}
