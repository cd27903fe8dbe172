/*
 * Wires the desktop program together. The constructor builds and restores the window, takes the
 * data-folder lock and creates the data and backup modules with their scopes. It then runs the
 * shared start-up and binds the grids, the generic Clear/Save/Load buttons and the calculation,
 * explain, import, options, dialog and report commands. Each free binding function registers named
 * commands on TFormMain through SetCommand, and each lambda holds a pointer or reference to what
 * it acts on, so those objects must outlive the window. The destructor tears down the dialogs, the
 * window, the backup scope and module, and then the data scope and module.
 */
#include "shell/MervaneProgram.h"

#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "import/ImportRun.h"
#include "import/ImportVariants.h"
#include "mrp/MRPPreparation.h"
#include "mrp/MultipleMRPCommands.h"
#include "mrp/ProcedureHooks.h"
#include "mrp/SingleMRP.h"
#include "mrp/Validation.h"
#include "planning/DataModuleDBFBackupTables.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/PlanningLifecycle.h"
#include "planning/PlanningSchema.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "shell/BackupCommandsBinding.h"
#include "shell/ExplainCommandsBinding.h"
#include "shell/FormExportToCSV.h"
#include "shell/FormFilters.h"
#include "shell/FormFind.h"
#include "shell/FormMain.h"
#include "shell/GuardedCall.h"
#include "shell/MainWindowGrids.h"
#include "shell/OptionsAndDialogsBinding.h"
#include "shell/QtText.h"
#include "shell/ReportCommandsBinding.h"

namespace {

// The datasets a grid's Clear empties, in order: the single-product tables
// clear their dependants first.
std::vector<std::string> DatasetsCleared(const TGridSpec& grid) {
    // Example: a grid on SingleMRPProducts clears SingleMRPFooter, SingleMRPComponents and
    // SingleMRPProducts in that order. A grid on any other dataset clears only its own dataset.
    if (grid.Dataset == "SingleMRPProducts") {
        return {"SingleMRPFooter", "SingleMRPComponents", "SingleMRPProducts"};
    }
    if (grid.Dataset == "SingleMRPComponents") return {"SingleMRPComponents", "SingleMRPFooter"};
    return {grid.Dataset};
}

}  // namespace

void InstallWindowProcedureHooks() {
    InstallCalculationProcedureHooks();
    InstallImportProcedureHooks();
}

void BindImportCommands(TFormMain& form) {
    // "Add file to list" reads the file name and the delimiter box, and puts
    // an accepted guess into the box.
    form.SetCommand("ButtonAddFileToImportFromTablesClick", [&form]() {
        QComboBox* delimiter = form.ComboBox("ComboBoxDelimiter");
        TImportSourceSelection selection{
            ToStdString(form.LineEdit("FileNameEditImportSourceFile")->text()),
            ToStdString(delimiter->currentText())};
        // The selection's DelimiterText is read back after this call and shown in the box.
        AddFileToImportFromTables(selection);
        const QString chosen = ToQString(selection.DelimiterText);
        const int item = delimiter->findText(chosen);
        // A text that matches a list item selects that item. Otherwise it becomes the box's edit
        // text, so a delimiter that is not in the list still shows.
        if (item >= 0) {
            delimiter->setCurrentIndex(item);
        } else {
            delimiter->setEditText(chosen);
        }
    });
    form.SetCommand("ButtonReloadSourceFieldsClick", []() { ReloadSourceFields(); });
    form.SetCommand("ButtonAssignImportFromTablesClick", AssignImportFromTables);
    form.SetCommand("ButtonAssignImportFromFieldsClick", []() { AssignImportFromFields(); });
    form.SetCommand("ButtonBreakAssignmentImportFromTablesClick", BreakAssignmentImportFromTables);
    form.SetCommand("ButtonBreakAllAssignmentsImportFromTablesClick",
                    BreakAllAssignmentsImportFromTables);
    form.SetCommand("ButtonBreakAssignmentImportFromFieldsClick", BreakAssignmentImportFromFields);
    form.SetCommand("ButtonBreakAllAssignmentsImportFromFieldsClick",
                    BreakAllAssignmentsImportFromFields);
    form.SetCommand("ButtonImportDataClick", []() { RunImportDataCommand(); });
}

void BindCalculationCommands(TFormMain& form) {
    // Outcomes (cancelled, completed, failed) are reported by the
    // procedures themselves; errors that escape them reach GuardedCall.
    form.SetCommand("ButtonLoadInitialDataSingleMRPProductsClick", DoSingleMRPCalculation);
    form.SetCommand("ButtonCalculateSingleProductMRPClick", CalculateSingleMRP);
    form.SetCommand("ButtonRecalculateSingleProductMRPClick", RecalculateSingleMRP);
    form.SetCommand("ButtonAppendProductToCalculationClick", AppendProductToCalculation);
    form.SetCommand("ButtonAppendOrderToCalculationClick", AppendCurrentOrderToCalculation);
    form.SetCommand("ButtonAppendAllOrdersToCalculationClick",
                    []() { RunAppendAllOrdersCommand(); });
    form.SetCommand("BitBtnMoveProductOrderToBeginingClick", MoveProductOrderToBeginning);
    form.SetCommand("BitBtnMoveProductOrderUpwardsClick", MoveProductOrderUpwards);
    form.SetCommand("BitBtnMoveProductOrderDownwardsClick", MoveProductOrderDownwards);
    form.SetCommand("BitBtnMoveProductOrderToEndClick", MoveProductOrderToEnd);
    form.SetCommand("ButtonValidateMultipleMRPProductsClick", []() { RunValidateOrdersCommand(); });
    form.SetCommand("ButtonValidateProductsAndBomsClick", []() { RunValidateDataCommand(); });
    form.SetCommand("ButtonCalculateMRPClick", []() { RunFullMRPCommand(); });
    form.SetCommand("ButtonRecalculateMultipleProductsMRPClick",
                    []() { RunPartialMRPCommand(true); });
    // These three buttons share one command that passes false; only the products button passes
    // true.
    for (const char* handler :
         {"ButtonRecalculateMultipleMRPComponentsClick", "ButtonRecalculateMultipleMRPFooterClick",
          "ButtonRecalculateMultipleMRPProductsSummaryClick"}) {
        form.SetCommand(handler, []() { RunPartialMRPCommand(false); });
    }
    form.SetCommand("ButtonConsolidateOrdersClick", []() { RunConsolidateOrdersCommand(); });
    form.SetCommand("ButtonApplyQuantityConstraintsClick",
                    []() { RunApplyQuantityConstraintsCommand(); });
    form.SetCommand("ButtonConsolidatePurchaseListClick",
                    []() { RunConsolidatePurchaseListCommand(); });
    form.SetCommand("ButtonRecalculateUniqueComponentsClick",
                    []() { RunUniqueComponentsCommand(); });
}

void BindFormMainToModule(TFormMain& form, TDataModuleMervaneDatabase& module) {
    // The callback is called once per data source name and returns null for any name it does not
    // bind. It captures the module by reference.
    form.BindDataSources([&module](const std::string& name) -> TDataSource* {
        // A data source of another module (DataSourceBackups) is bound by
        // that module's binding.
        if (FindDataSourceSchema(name) == nullptr) return nullptr;
        TDataSource* source = nullptr;
        // When the lookup raises inside GuardedCall, source stays null and that name is left
        // unbound.
        GuardedCall([&]() { source = &module.DataSourceByName(name); });
        return source;
    });
    TDataModuleMervaneDatabase* owner = &module;
    for (const TGridSpec& grid : MainWindowGrids()) {
        if (grid.GenericWord.empty()) continue;
        const std::string dataset = grid.Dataset;
        const std::vector<std::string> cleared = DatasetsCleared(grid);
        // The lambdas hold copies of the names and a raw module pointer, so each dataset is looked
        // up by name when the button is pressed, not through the loop's grid reference.
        form.SetCommand("ButtonClear" + grid.GenericWord + "Click", [owner, cleared]() {
            for (const std::string& name : cleared) owner->ClearDataset(owner->DatasetByName(name));
        });
        form.SetCommand("ButtonSave" + grid.GenericWord + "Click",
                        [owner, dataset]() { owner->DatasetByName(dataset).SaveTable(); });
        form.SetCommand("ButtonLoad" + grid.GenericWord + "Click",
                        [owner, dataset]() { owner->DatasetByName(dataset).LoadTable(); });
    }
}

TMervaneProgram::TMervaneProgram(const std::string& databasePath, const std::string& layoutPath) {
    // The window and its layout come first, so the window exists even when the lock or the modules
    // fail and the constructor returns early.
    form_ = std::make_unique<TFormMain>();
    form_->SetLayoutPath(layoutPath);
    form_->RestoreLayout(layoutPath);
    const std::string folder = PlanningDataFolder(databasePath);
    // When the data folder does not exist yet, no lock is taken and start-up goes on.
    if (DirectoryExists(folder)) {
        try {
            lock_ = std::make_unique<TDataFolderLock>(folder);
        } catch (const std::exception& error) {
            // On a lock failure the constructor returns with module_ null, so Started() is false
            // and nothing is loaded.
            Dialogs().ShowMessage(error.what());
            return;
        }
    }
    GuardedCall([&]() {
        module_ = std::make_unique<TDataModuleMervaneDatabase>();
        scope_ = std::make_unique<TDataModuleScope>(*module_);
        backups_ = std::make_unique<TDataModuleDBFBackupTables>();
        backupScope_ = std::make_unique<TBackupModuleScope>(*backups_);
    });
    // If either module is missing after GuardedCall, no hook, start-up step or binding runs.
    if (module_ == nullptr || backups_ == nullptr) return;
    InstallWindowProcedureHooks();
    PlanningStartUp(*module_, databasePath, backups_.get());
    BindFormMainToModule(*form_, *module_);
    BindBackupCommands(*form_, *backups_);
    BindCalculationCommands(*form_);
    BindExplainCommands(*form_);
    BindImportCommands(*form_);
    BindOptionsCommands(*form_, *module_);
    // CreateDatasetDialogs reads module_->Filters, so it can only run once the module exists.
    CreateDatasetDialogs(layoutPath);
    // A failed report module leaves reports_ null. The Report and Print commands then stay unbound
    // while the rest of the program runs.
    GuardedCall([&]() { reports_ = std::make_unique<TDataModuleLazReports>(); });
    if (reports_ != nullptr) BindReportCommands(*form_, *reports_);
    TDataModuleMervaneDatabase* module = module_.get();
    TDataModuleDBFBackupTables* backups = backups_.get();
    // Raw pointers are captured here. They stay valid for the window's close step because the
    // destructor resets form_ before backups_ and module_.
    form_->OnFormClose = [module, backups]() { PlanningClose(*module, backups); };
}

void TMervaneProgram::CreateDatasetDialogs(const std::string& layoutPath) {
    // Example: layoutPath "SessionProperties/MainForm.xml" gives the folder "SessionProperties",
    // so the Filter layout is SessionProperties/FilterForm.xml and the Find layout is
    // SessionProperties/FindForm.xml. The export dialog gets no layout path.
    const std::string folder = std::filesystem::path(layoutPath).parent_path().string();
    formExportToCSV_ = std::make_unique<TFormExportToCSV>(form_.get());
    formFilters_ = std::make_unique<TFormFilters>(form_.get());
    formFilters_->SetLayoutPath(JoinPath(folder, "FilterForm.xml"));
    formFilters_->SetFiltersDataSet(&module_->Filters);
    formFind_ = std::make_unique<TFormFind>(form_.get());
    formFind_->SetLayoutPath(JoinPath(folder, "FindForm.xml"));
    BindDatasetDialogCommands(*form_, *formFilters_, *formFind_, *formExportToCSV_);
}

TMervaneProgram::~TMervaneProgram() {
    // Resets run in a set order: the dialogs before the window they were created with, the window
    // before the modules that its grids and commands use, and each scope before its module. lock_
    // and reports_ are left to member destruction after the body, and lock_, declared first, goes
    // last.
    formFind_.reset();
    formFilters_.reset();
    formExportToCSV_.reset();
    form_.reset();
    backupScope_.reset();
    backups_.reset();
    scope_.reset();
    module_.reset();
}
