#pragma once
// Binds the window's commands of the "Global Options" page to the program's
// data module, and the Filter, Find and Export buttons of the grids to the
// dialogs.

class TDataModuleMervaneDatabase;
class TFormExportToCSV;
class TFormFilters;
class TFormFind;
class TFormMain;

// "Apply Options" (ButtonApplyMervaneOptionsClick): shows "Mervane will
// apply new options!", runs ApplyOptions (planning/MervaneOptions.h), shows
// "New options applied!".
void BindOptionsCommands(TFormMain& form, TDataModuleMervaneDatabase& module);

// The Filter, Find and Export buttons of every grid that has them
// (TGridSpec::DialogWord): each opens its dialog on the dataset the grid
// shows when the button is pressed. The dialogs must outlive the bindings'
// use (the program owns all of them).
void BindDatasetDialogCommands(TFormMain& form, TFormFilters& filters, TFormFind& find,
                               TFormExportToCSV& exportToCSV);
