/*
 * Builds the main window as nested tab pages of grid panels, log memos and check boxes, and runs
 * its commands through a table keyed by handler name. Each button is created with a handler
 * string, recorded in buttonsByHandler_, and enabled only while SetCommand has bound a function to
 * that handler; clicks go through RunCommand. The check boxes are mirrored into
 * MainWindowSwitches, and each grid's dataset arrives later through BindDataSources. Page
 * controls, grids, splitters, check boxes and editors are registered with layout_, which is
 * restored from a file on request and saved to layoutPath_ on close. Lookups work by object name,
 * so the pages must be built before the check boxes are wired or read.
 */
#include "shell/FormMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "planning/PlanningSchema.h"
#include "platform/Dialogs.h"
#include "platform/MainWindowSwitches.h"
#include "recordbuffer/NimbBufDataset.h"
#include "shell/DBNavigator.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/GuardedCall.h"
#include "shell/MainWindowGrids.h"
#include "shell/MemoLogSink.h"
#include "shell/QtText.h"
#include "shell/WindowLayout.h"

namespace {

// The calculation and backup check boxes bound to the switch state.
struct TSwitchBox {
    // Object name of the check box, as given to MakeCheckBox.
    const char* Name;
    // Pointer to the bool member of the switch state that this box drives.
    bool TMainWindowSwitches::*Member;
};

// Eight boxes. WireCheckBoxes skips a name that has no widget, and SetDesignValues skips it too,
// so an entry whose box is never built does nothing.
constexpr TSwitchBox kSwitchBoxes[] = {
    {"CheckBoxValidateData", &TMainWindowSwitches::CheckBoxValidateData},
    {"CheckBoxExplodeDependent", &TMainWindowSwitches::CheckBoxExplodeDependent},
    {"CheckBoxApplyQuantityConstraints", &TMainWindowSwitches::CheckBoxApplyQuantityConstraints},
    {"CheckBoxAutoCorrectData", &TMainWindowSwitches::CheckBoxAutoCorrectData},
    {"CheckBoxConsolidateOrdersBefore", &TMainWindowSwitches::CheckBoxConsolidateOrdersBefore},
    {"CheckBoxConsolidateOrdersAfter", &TMainWindowSwitches::CheckBoxConsolidateOrdersAfter},
    {"CheckBoxSaveBackupsOnClose", &TMainWindowSwitches::CheckBoxSaveBackupsOnClose},
    {"CheckBoxDoBackupBeforeRestore", &TMainWindowSwitches::CheckBoxDoBackupBeforeRestore},
};

constexpr const char* kCalculateCaption = "CALCULATE MRP";
// Eight buttons (ButtonCalculateMRP and ButtonCalculateMRP1 to 7) share this handler, so a single
// SetCommand enables or disables all of them together.
constexpr const char* kCalculateHandler = "ButtonCalculateMRPClick";
constexpr const char* kPartialCaption = "Recalculate Partially";
constexpr const char* kWhyCaption = "Why?";
constexpr const char* kWhyHint =
    "Why the current component is short, order by order, and why it is bought in this quantity";
constexpr const char* kWhyMenuCaption = "Why this quantity?";
constexpr const char* kBuildableCaption =
    "Buildable now over all levels (multi-level): calculate a product to see it.";
constexpr const char* kBuildableHint =
    "Stock of sub-assemblies is used first; missing sub-assemblies are built from their own "
    "components' stock, level by level, and every unit of stock is used once. The footer's "
    "\"Quantity That Can Be Produced\" looks at the stock of the direct components only.";

// The dataset buttons beside a navigator are as narrow as their captions,
// so two grids side by side fit on a screen.
QPushButton* MakeCompact(QPushButton* button) {
    // The 18 pixels leave room for the button's frame around its text. Example: a caption that
    // advances 40 pixels gives a fixed width of 58.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 18);
    return button;
}

QPlainTextEdit* MakeMemo(const char* name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromUtf8(name));
    // The log sink writes the text; the user only reads it, so the memo is read-only and long
    // lines scroll instead of wrapping.
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

}  // namespace

const char* TFormMain::Caption() {
    return "Mervane 2.0.1 - MRP software for production planning and simulation";
}

// Each later step finds widgets by their object name, so BuildPages has to come first.
TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent),
      layout_(std::make_unique<TWindowLayout>()),
      layoutPath_(MainFormLayoutFile()) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QString::fromUtf8(Caption()));
    BuildPages();
    WireCheckBoxes();
    SetDesignValues();
    // The sink receives the three memos, and these exist only after BuildPages has filled them in.
    logSink_ = std::make_unique<TMemoLogSink>(memoMRPLog_, memoBackupRestoreLog_,
                                              memoDataImportLog_, this);
    // When an MRP log line arrives, the MRP Log tab is brought forward. The callback returns true
    // only if it actually changed the page, and false when that tab was already shown.
    logSink_->OnMRPLine = [this]() {
        QTabWidget* pages = PageControl("PageControlMultipleMRP");
        QWidget* logPage = pages->findChild<QWidget*>(QStringLiteral("TabSheetMRPLog"));
        if (pages->currentWidget() == logPage) return false;
        pages->setCurrentWidget(logPage);
        return true;
    };
    logScope_ = std::make_unique<TLogSinkScope>(*logSink_);
    resize(1200, 800);
}

// The log scope is released first, ahead of the grid detaching below.
TFormMain::~TFormMain() {
    logScope_.reset();
    // Grids detach from their datasets before anything else goes.
    for (auto& [name, grid] : grids_) grid->GridModel()->SetDataSet(nullptr);
}

// ---- building ------------------------------------------------------------------

QTabWidget* TFormMain::MakePageControl(const char* name) {
    // The tab widget is registered with layout_, so Save and Restore cover it.
    auto* pages = new QTabWidget();
    pages->setObjectName(QString::fromUtf8(name));
    layout_->AddPageControl(pages);
    return pages;
}

// The page's object name is the one that findChild looks up later, for example "TabSheetMRPLog" in
// OnMRPLine and the sheet names used by the goto commands.
QWidget* TFormMain::AddPage(QTabWidget* pages, const char* name, const char* caption,
                            QWidget* content) {
    auto* page = new QWidget();
    page->setObjectName(QString::fromUtf8(name));
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(content);
    pages->addTab(page, QString::fromUtf8(caption));
    return page;
}

QSplitter* TFormMain::MakeSplitter(const char* name, Qt::Orientation orientation, QWidget* first,
                                   QWidget* second) {
    // MakePairSplitter takes a flag for vertical instead of a Qt orientation, and the splitter is
    // registered with layout_ under its name.
    return MakePairSplitter(*layout_, name, orientation == Qt::Vertical, first, second);
}

// A log record: a group box around a memo, with one button under it on the
// right.
QGroupBox* TFormMain::MakeLogBox(const char* caption, const char* boxName, const char* memoName,
                                 const TButtonSpec& button, QPlainTextEdit*& memo) {
    // memo is an output parameter, so the caller's member pointer is already set when this
    // function returns. The memo gets stretch 1, which lets it take all the height the button row
    // does not use.
    auto* log = new QGroupBox(QString::fromUtf8(caption));
    log->setObjectName(QString::fromUtf8(boxName));
    auto* logBox = new QVBoxLayout(log);
    logBox->setContentsMargins(4, 4, 4, 4);
    memo = MakeMemo(memoName, log);
    logBox->addWidget(memo, 1);
    auto* logBar = new QHBoxLayout();
    logBar->addStretch(1);
    logBar->addWidget(MakeButton(button, log));
    logBox->addLayout(logBar);
    return log;
}

QPushButton* TFormMain::MakeButton(const TButtonSpec& spec, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(spec.Caption), parent);
    button->setObjectName(QString::fromUtf8(spec.Name));
    // A spec whose hint text is empty (its first character is zero) gets no tooltip.
    if (spec.Hint[0] != 0) button->setToolTip(QString::fromUtf8(spec.Hint));
    // The handler is copied into a std::string because callers such as MakeGridPanel pass c_str()
    // pointers into local strings that do not outlive the call.
    const std::string handler = spec.Handler;
    connect(button, &QPushButton::clicked, this, [this, handler]() { RunCommand(handler); });
    // The button starts enabled only if a command is already bound; otherwise a later SetCommand
    // on the same handler enables it.
    button->setEnabled(commands_.count(handler) > 0);
    buttonsByHandler_[handler].push_back(button);
    return button;
}

void TFormMain::AddGridMenuCommand(const std::string& gridName, const char* caption,
                                   const std::string& handler) {
    // The grid must already exist, so this is called only after MakeGridPanel has built it.
    TDataGrid* grid = Grid(gridName);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    const QString text = QString::fromUtf8(caption);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid, text, handler](const QPoint& position) {
                // The command works on the row the mouse points at.
                const QModelIndex index = grid->indexAt(position);
                // The row under the mouse becomes current, so the command works on that row and
                // not on the row that was current before.
                if (index.isValid()) grid->setCurrentIndex(index);
                // A fresh menu is built on each request, so the action's enabled state matches the
                // command table at that moment.
                QMenu menu(grid);
                QAction* action = menu.addAction(text);
                action->setObjectName(ToQString("MenuItem" + handler));
                action->setEnabled(commands_.count(handler) > 0);
                connect(action, &QAction::triggered, this,
                        [this, handler]() { RunCommand(handler); });
                menu.exec(grid->viewport()->mapToGlobal(position));
            });
}

// Every box starts checked. SetDesignValues later copies these states into the switches, because
// no toggled signal is emitted before the connections exist.
QCheckBox* TFormMain::MakeCheckBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setChecked(true);
    layout_->AddCheckBox(box);
    return box;
}

QWidget* TFormMain::MakeGridPanel(const std::string& gridName,
                                  const std::vector<TButtonSpec>& buttons,
                                  const std::string& nameSuffix) {
    // The substr(6) calls below drop the six-character "DBGrid" prefix. Example: "DBGridStocks"
    // gives the group box "GroupBoxStocks" and the navigator "DBNavigatorStocks".
    const TGridSpec& spec = MainWindowGrid(gridName);
    auto* panel = new QGroupBox(ToQString(spec.Title));
    panel->setObjectName(ToQString("GroupBox" + gridName.substr(6)));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(3);

    // The grid's columns, read-only flag, sorting and style rule all come from the grid's spec.
    auto* model = new TDataGridModel(spec.Columns, this);
    model->SetReadOnly(spec.ReadOnly);
    model->SetSortable(spec.Sortable);
    model->SetStyleRule(MainWindowStyleRule(gridName));
    auto* grid = new TDataGrid(ToQString(gridName), model, panel);
    grid->SetAppendAllowed(spec.AppendAllowed);
    // grids_ is what Grid(), BindDataSources and the destructor use to reach this grid.
    grids_[gridName] = grid;
    layout_->AddGrid(grid);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(4);
    auto* navigator = new TDBNavigator(ToQString("DBNavigator" + gridName.substr(6)), grid,
                                       spec.Navigator, panel);
    navigators_[gridName] = navigator;
    bar->addWidget(navigator);
    for (const TDialogButtonText& text : DialogButtonTexts()) {
        // With no dialog word, the loop ends on its first entry, so no dialog buttons are added.
        if (spec.DialogWord.empty()) break;
        const std::string kind = text.Kind;
        if (kind == "Export" && !spec.DialogExport) continue;
        // Object names carry the suffix, but handler names do not. Example: kind K and word W with
        // suffix "1" give the button "ButtonKW1" and the handler "ButtonKWClick", so a copy of a
        // grid on another page shares the command of the original.
        const std::string name = "Button" + kind + spec.DialogWord + nameSuffix;
        const std::string handler = "Button" + kind + spec.DialogWord + "Click";
        bar->addWidget(
            MakeCompact(MakeButton({name.c_str(), text.Kind, handler.c_str(), text.Hint}, panel)));
    }
    // The Clear, Save and Load triple follows the same pattern: the suffix goes on the names only,
    // not on the handlers.
    if (!spec.GenericWord.empty()) {
        const std::string& word = spec.GenericWord;
        const std::string clear = "ButtonClear" + word + nameSuffix;
        const std::string save = "ButtonSave" + word + nameSuffix;
        const std::string load = "ButtonLoad" + word + nameSuffix;
        const std::string clearHandler = "ButtonClear" + word + "Click";
        const std::string saveHandler = "ButtonSave" + word + "Click";
        const std::string loadHandler = "ButtonLoad" + word + "Click";
        bar->addWidget(MakeCompact(MakeButton(
            {clear.c_str(), "Clear", clearHandler.c_str(), "Empty the dataset"}, panel)));
        bar->addWidget(MakeCompact(MakeButton({save.c_str(), "Save", saveHandler.c_str(),
                                               "Save the dataset into the underlying .csv table"},
                                              panel)));
        bar->addWidget(
            MakeCompact(MakeButton({load.c_str(), "Load", loadHandler.c_str(),
                                    "Load data from underlying .csv table into the dataset"},
                                   panel)));
    }
    // A box that several grids share is made once, beside the first of them.
    if (!spec.UseIndexesBox.empty() && useIndexesBoxes_.count(spec.UseIndexesBox) == 0) {
        QCheckBox* useIndexes = MakeCheckBox(spec.UseIndexesBox.c_str(), "Use Indexes", panel);
        useIndexesBoxes_.insert(spec.UseIndexesBox);
        useIndexes->setToolTip(QString::fromUtf8(UseIndexesHint(spec.UseIndexesBox)));
        const std::string boxName = spec.UseIndexesBox;
        connect(useIndexes, &QCheckBox::toggled, this,
                [this, boxName](bool checked) { OnUseIndexesToggled(boxName, checked); });
        bar->addWidget(useIndexes);
    }
    box->addWidget(grid, 1);
    box->addLayout(bar);
    // Few commands share the navigator's row; more, or those of a grid whose
    // row holds the dataset buttons, get a row of their own.
    QHBoxLayout* commands = bar;
    // Example: four buttons always get their own row, and so do one to three buttons when the
    // navigator row already holds dialog buttons. Two buttons without a dialog word share the
    // navigator row instead.
    if (buttons.size() > 3 || (!buttons.empty() && !spec.DialogWord.empty())) {
        // The stretch closes off the navigator row before the new row starts.
        bar->addStretch(1);
        commands = new QHBoxLayout();
        commands->setSpacing(4);
        box->addLayout(commands);
    }
    // The stretch pushes the command buttons to the right-hand end of their row.
    commands->addStretch(1);
    for (const TButtonSpec& button : buttons) commands->addWidget(MakeButton(button, panel));
    return panel;
}

void TFormMain::BuildPages() {
    // The page widgets nest: the first-level tab widget holds further tab widgets as pages, and
    // each of them is registered with layout_.
    QTabWidget* top = MakePageControl("PageControl1");
    setCentralWidget(top);

    QTabWidget* session = MakePageControl("PageControl3");
    AddPage(session, "TabSheetSessionBackupAndRestore", "Session Backup And Restore",
            BuildSessionBackupAndRestore());
    AddPage(session, "TabSheetDataImport", "Data Import From External Sources", BuildDataImport());
    AddPage(top, "TabSheetSessionAdministration", "Session Administration", session);

    QTabWidget* tables = MakePageControl("PageControl2");
    AddPage(tables, "TabSheetProductsBoms", "Products and Boms", BuildProductsBoms());
    AddPage(tables, "TabSheetStocks", "Stocks", BuildSinglePage("DBGridStocks"));
    AddPage(tables, "TabSheetOrders", "Orders", BuildSinglePage("DBGridOrders"));
    AddPage(tables, "TabSheetMaterialQuantityConstraints", "Materials Quantity Constraints",
            BuildSinglePage("DBGridQuantityConstraints"));
    AddPage(top, "TabSheetTables", "Tables", tables);

    QTabWidget* calculation = MakePageControl("PageControlSingleMRP");
    AddPage(calculation, "TabSheetSingleProduct", "MRP For Single Product", BuildSingleProduct());
    AddPage(calculation, "TabSheetMultipleProducts", "MRP For Multiple Products",
            BuildMultipleProducts());
    AddPage(top, "TabSheetMRPCalculation", "MRP Calculation", calculation);

    AddPage(top, "TabSheetMaterialsUsage", "Materials Usage List", BuildMaterialsUsage());
    AddPage(top, "TabSheetGlobalOptions", "Global Options",
            MakeGridPanel("DBGridGlobaOptions", {{"ButtonApplyMervaneOptions", "Apply Options",
                                                  "ButtonApplyMervaneOptionsClick"}}));
}

// The saved backups with their commands beside the session commands, over
// the backup/restore log.
QWidget* TFormMain::BuildSessionBackupAndRestore() {
    QWidget* backups = MakeGridPanel(
        "DBGridBackups", {{"ButtonBackupDataSets", "Backup datasets", "ButtonBackupDataSetsClick",
                           "Save every dataset of the session as a new backup"},
                          {"ButtonRestoreBackup", "Restore Backup", "ButtonRestoreBackupClick",
                           "Replace the datasets by the records of the selected backup"},
                          {"ButtonClearBackups", "Clear backups", "ButtonClearBackupsClick",
                           "Delete every saved backup"}});
    auto* upper = new QWidget();
    auto* upperBox = new QHBoxLayout(upper);
    upperBox->setContentsMargins(0, 0, 0, 0);
    upperBox->addWidget(backups, 1);
    upperBox->addWidget(BuildSessionCommands());

    QGroupBox* log = MakeLogBox(
        "Backup/Restore log record", "GroupBoxBackupRestoreLog", "MemoBackupRestoreLog",
        {"ButtonClearBackupLog", "Clear backup/restore log", "ButtonClearBackupLogClick"},
        memoBackupRestoreLog_);
    // Clearing the log is a command of the window itself, so it is bound here, where the memo is
    // built.
    SetCommand("ButtonClearBackupLogClick", [this]() { memoBackupRestoreLog_->clear(); });
    return MakeSplitter("PairSplitter9", Qt::Vertical, upper, log);
}

// The session commands, the two backup switches and the dBase tools.
QWidget* TFormMain::BuildSessionCommands() {
    auto* group = new QGroupBox(QStringLiteral("Session"));
    group->setObjectName(QStringLiteral("GroupBoxSession"));
    auto* box = new QVBoxLayout(group);
    box->addWidget(
        MakeButton({"ButtonRestoreSession", "Restore previous session", "ButtonRestoreSessionClick",
                    "Load every dataset again from its CSV table"},
                   group));
    box->addWidget(MakeButton({"ButtonSaveSession", "Save session", "ButtonSaveSessionClick",
                               "Save every dataset to its CSV table"},
                              group));
    box->addSpacing(8);
    box->addWidget(MakeCheckBox("CheckBoxDoBackupBeforeRestore", "Backup before restoring", group));
    box->addWidget(MakeCheckBox("CheckBoxSaveBackupsOnClose", "Backup on close", group));
    box->addStretch(1);
    box->addWidget(MakeButton(
        {"ButtonInitialDBFExport", "Perform Initial DBF Export", "ButtonInitialDBFExportClick"},
        group));
    box->addWidget(MakeButton({"ButtonApplyDataDictionary", "Apply Data dictionary to TDBF files",
                               "ButtonApplyDataDictionaryClick"},
                              group));
    return group;
}

QWidget* TFormMain::BuildProductsBoms() {
    QWidget* products = MakeGridPanel(
        "DBGridProducts",
        {{"ButtonValidateProductsAndBoms", "Validate data", "ButtonValidateProductsAndBomsClick"},
         {"ButtonReportBomsAll", "Report 1", "ButtonReportBomsAllClick"},
         {"ButtonReportBomsCurrent", "Report 2", "ButtonReportBomsCurrentClick"}});
    QWidget* boms = MakeGridPanel("DBGridBoms", {});
    return MakeSplitter("PairSplitter1", Qt::Vertical, products, boms);
}

QWidget* TFormMain::BuildSinglePage(const std::string& gridName) {
    return MakeGridPanel(gridName, {});
}

QWidget* TFormMain::BuildSingleProduct() {
    QWidget* products = MakeGridPanel(
        "DBGridSingleMRPProducts",
        {{"ButtonLoadInitialDataSingleMRPProducts", "Load and calculate",
          "ButtonLoadInitialDataSingleMRPProductsClick"},
         {"ButtonCalculateSingleProductMRP", "Calculate", "ButtonCalculateSingleProductMRPClick"},
         {"ButtonRecalculateSingleProductMRP", kPartialCaption,
          "ButtonRecalculateSingleProductMRPClick"},
         {"ButtonReportSingleMRPProducts", "Report", "ButtonReportSingleMRPProductsClick"}});
    QWidget* components = MakeGridPanel("DBGridSingleMRPComponents", {});
    QWidget* footer = MakeGridPanel("DBGridSingleMRPFooter", {});
    // The multi-level figure stands beside the one-level one of the footer,
    // under a caption of its own.
    auto* buildable = new QLabel(QString::fromUtf8(kBuildableCaption), footer);
    buildable->setObjectName(QStringLiteral("LabelMultiLevelBuildable"));
    buildable->setWordWrap(true);
    buildable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buildable->setToolTip(QString::fromUtf8(kBuildableHint));
    footer->layout()->addWidget(buildable);
    QSplitter* lower = MakeSplitter("PairSplitter3", Qt::Vertical, components, footer);
    // The components grid gets four parts of the height and the footer one part.
    lower->setStretchFactor(0, 4);
    lower->setStretchFactor(1, 1);
    return MakeSplitter("PairSplitter2", Qt::Vertical, products, lower);
}

QWidget* TFormMain::BuildMultipleProducts() {
    // OnMRPLine and the goto commands look this tab widget up by this exact name.
    QTabWidget* pages = MakePageControl("PageControlMultipleMRP");
    AddPage(pages, "TabSheetMRPPreparation", "MRP Preparation", BuildPreparation());
    AddPage(pages, "TabSheetMRPResultsByProducts", "MRP Results By Products",
            BuildResultsByProducts());
    AddPage(pages, "TabSheetMRPResultsByComponents", "MRP Results By Components",
            BuildResultsByComponents());
    AddPage(pages, "TabSheetPurchaseList", "Purchase List", BuildPurchaseList());
    AddPage(pages, "TabSheetMRPLog", "MRP Log", BuildMRPLog());
    return pages;
}

QWidget* TFormMain::BuildCalculationOptions() {
    auto* group = new QGroupBox(QStringLiteral("Calculation options"));
    group->setObjectName(QStringLiteral("GroupBoxCalculationOptions"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(MakeCheckBox("CheckBoxValidateData", "Validate before calculation", group), 0,
                    0);
    grid->addWidget(
        MakeCheckBox("CheckBoxAutoCorrectData", "Auto-correct data on validation", group), 1, 0);
    grid->addWidget(
        MakeCheckBox("CheckBoxExplodeDependent", "Explode MRP with dependent orders", group), 0, 1);
    grid->addWidget(
        MakeCheckBox("CheckBoxApplyQuantityConstraints", "Apply quantity constraints", group), 1,
        1);
    grid->addWidget(MakeCheckBox("CheckBoxConsolidateOrdersBefore",
                                 "Consolidate orders before calculation", group),
                    0, 2);
    grid->addWidget(MakeCheckBox("CheckBoxConsolidateOrdersAfter",
                                 "Return consolidated orders as result", group),
                    1, 2);
    // The calculate button spans both rows of the options grid, in column 3.
    grid->addWidget(
        MakeButton({"ButtonCalculateMRP1", kCalculateCaption, kCalculateHandler}, group), 0, 3, 2,
        1);
    return group;
}

QWidget* TFormMain::BuildPreparation() {
    QWidget* products =
        MakeGridPanel("DBGridProducts1",
                      {{"ButtonAppendProductToCalculation", "Append Selected Product ",
                        "ButtonAppendProductToCalculationClick"}},
                      "1");
    QWidget* orders = MakeGridPanel("DBGridOrders1",
                                    {{"ButtonAppendOrderToCalculation", "Append Selected Order",
                                      "ButtonAppendOrderToCalculationClick"},
                                     {"ButtonAppendAllOrdersToCalculation", "Append All Orders",
                                      "ButtonAppendAllOrdersToCalculationClick"}},
                                    "1");
    QSplitter* sources = MakeSplitter("PairSplitter5", Qt::Horizontal, products, orders);

    QWidget* active = MakeGridPanel(
        "DBGridMultipleMRPProducts",
        {{"BitBtnMoveProductOrderToBegining", "To First", "BitBtnMoveProductOrderToBeginingClick",
          "Move production order to first position"},
         {"BitBtnMoveProductOrderUpwards", "Up", "BitBtnMoveProductOrderUpwardsClick",
          "Move production order upward"},
         {"BitBtnMoveProductOrderDownwards", "Down", "BitBtnMoveProductOrderDownwardsClick",
          "Move production order downward"},
         {"BitBtnMoveProductOrderToEnd", "To Last", "BitBtnMoveProductOrderToEndClick",
          "Move production order to last position"},
         {"ButtonValidateMultipleMRPProducts", "Validate orders",
          "ButtonValidateMultipleMRPProductsClick"},
         {"ButtonConsolidateOrders", "Consolidate orders", "ButtonConsolidateOrdersClick"},
         {"ButtonApplyQuantityConstraints", "Apply quantity constraints",
          "ButtonApplyQuantityConstraintsClick"},
         {"ButtonRecalculateMultipleProductsMRP", kPartialCaption,
          "ButtonRecalculateMultipleProductsMRPClick"},
         {"ButtonCalculateMRP", kCalculateCaption, kCalculateHandler}});
    auto* lower = new QWidget();
    auto* box = new QVBoxLayout(lower);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(active, 1);
    box->addWidget(BuildCalculationOptions());
    return MakeSplitter("PairSplitter4", Qt::Vertical, sources, lower);
}

QWidget* TFormMain::BuildResultsByProducts() {
    QWidget* products =
        MakeGridPanel("DBGridMultipleMRPProducts1",
                      {{"ButtonReportMultipleMRPByProductsDetailed", "Report Detailed",
                        "ButtonReportMultipleMRPByProductsDetailedClick"},
                       {"ButtonReportMultipleMRPByProductsShort", "Report Short",
                        "ButtonReportMultipleMRPByProductsShortClick"},
                       {"ButtonRecalculateMultipleProductsMRP1", kPartialCaption,
                        "ButtonRecalculateMultipleProductsMRPClick"},
                       {"ButtonCalculateMRP2", kCalculateCaption, kCalculateHandler}},
                      "1");
    QWidget* components =
        MakeGridPanel("DBGridMultipleMRPComponents1",
                      {{"ButtonRecalculateMultipleMRPComponents", kPartialCaption,
                        "ButtonRecalculateMultipleMRPComponentsClick"},
                       {"ButtonCalculateMRP3", kCalculateCaption, kCalculateHandler}});
    return MakeSplitter("PairSplitter6", Qt::Vertical, products, components);
}

QWidget* TFormMain::BuildResultsByComponents() {
    QWidget* components = MakeGridPanel(
        "DBGridMultipleMRPComponentsSummary",
        {{"ButtonWhyMultipleMRPComponentsSummary", kWhyCaption,
          "ButtonWhyMultipleMRPComponentsSummaryClick", kWhyHint},
         {"ButtonPrintMultipleMRPFooter", "Print", "ButtonPrintMultipleMRPFooterClick"},
         {"ButtonReportMultipleMRPByComponentsShort", "Report Short",
          "ButtonReportMultipleMRPByComponentsShortClick"},
         {"ButtonReportMultipleMRPByComponentsDetailed", "Report Detailed",
          "ButtonReportMultipleMRPByComponentsDetailedClick"},
         {"ButtonRecalculateMultipleMRPFooter", kPartialCaption,
          "ButtonRecalculateMultipleMRPFooterClick"},
         {"ButtonCalculateMRP4", kCalculateCaption, kCalculateHandler}});
    QWidget* products =
        MakeGridPanel("DBGridMultipleMRPProductsSummary",
                      {{"ButtonRecalculateMultipleMRPProductsSummary", kPartialCaption,
                        "ButtonRecalculateMultipleMRPProductsSummaryClick"},
                       {"ButtonCalculateMRP5", kCalculateCaption, kCalculateHandler}});
    // The context menu offers the same command as the "Why?" button on this panel.
    AddGridMenuCommand("DBGridMultipleMRPComponentsSummary", kWhyMenuCaption,
                       "ButtonWhyMultipleMRPComponentsSummaryClick");
    return MakeSplitter("PairSplitter7", Qt::Vertical, components, products);
}

QWidget* TFormMain::BuildPurchaseList() {
    QWidget* panel = MakeGridPanel(
        "DBGridPurchaseList",
        {{"ButtonWhyPurchaseList", kWhyCaption, "ButtonWhyPurchaseListClick", kWhyHint},
         {"ButtonPrintPurchaseList", "Print", "ButtonPrintPurchaseListClick"},
         {"ButtonReportPurchaseList", "Report", "ButtonReportPurchaseListClick"},
         {"ButtonConsolidatePurchaseList", "Consolidate", "ButtonConsolidatePurchaseListClick"},
         {"ButtonRecalculateMultipleMRPFooter1", kPartialCaption,
          "ButtonRecalculateMultipleMRPFooterClick"},
         {"ButtonCalculateMRP6", kCalculateCaption, kCalculateHandler}});
    AddGridMenuCommand("DBGridPurchaseList", kWhyMenuCaption, "ButtonWhyPurchaseListClick");
    return panel;
}

QWidget* TFormMain::BuildMRPLog() {
    auto* page = new QWidget();
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    memoMRPLog_ = MakeMemo("MemoMRPLog", page);
    box->addWidget(memoMRPLog_, 1);
    auto* bar = new QHBoxLayout();
    for (const TButtonSpec& spec :
         {TButtonSpec{"ButtonGotoMRPPreparation", "Goto MRP Preparation Sheet",
                      "ButtonGotoMRPPreparationClick"},
          TButtonSpec{"ButtonGotoMRPByProducts", "Goto MRP Results By Products Sheet",
                      "ButtonGotoMRPByProductsClick"},
          TButtonSpec{"ButtonGotoMRPByComponents", "Goto MRP By Components Sheet",
                      "ButtonGotoMRPByComponentsClick"},
          TButtonSpec{"ButtonClearMRPLog", "Clear MRP log", "ButtonClearMRPLogClick"}}) {
        bar->addWidget(MakeButton(spec, page));
    }
    bar->addStretch(1);
    bar->addWidget(MakeButton({"ButtonCalculateMRP7", kCalculateCaption, kCalculateHandler}, page));
    box->addLayout(bar);

    // What belongs to the window itself.
    const auto gotoPage = [this](const char* page) {
        return [this, page]() {
            QTabWidget* pages = PageControl("PageControlMultipleMRP");
            pages->setCurrentWidget(pages->findChild<QWidget*>(QString::fromUtf8(page)));
        };
    };
    SetCommand("ButtonGotoMRPPreparationClick", gotoPage("TabSheetMRPPreparation"));
    SetCommand("ButtonGotoMRPByProductsClick", gotoPage("TabSheetMRPResultsByProducts"));
    SetCommand("ButtonGotoMRPByComponentsClick", gotoPage("TabSheetMRPResultsByComponents"));
    SetCommand("ButtonClearMRPLogClick", [this]() { memoMRPLog_->clear(); });
    return page;
}

QWidget* TFormMain::BuildMaterialsUsage() {
    QWidget* components = MakeGridPanel("DBGridUniqueComponents",
                                        {{"ButtonRecalculateUniqueComponents", "CALCULATE",
                                          "ButtonRecalculateUniqueComponentsClick"},
                                         {"ButtonReportMaterialsUsageListAll", "Report All",
                                          "ButtonReportMaterialsUsageListAllClick"},
                                         {"ButtonReportMaterialsUsageListCurrent", "Report Current",
                                          "ButtonReportMaterialsUsageListCurrentClick"}});
    QWidget* products = MakeGridPanel("DBGridUniqueComponentsProducts", {});
    return MakeSplitter("PairSplitter8", Qt::Horizontal, components, products);
}

QWidget* TFormMain::BuildDataImport() {
    QWidget* variants = MakeGridPanel("DBGridImportVariants",
                                      {{"ButtonImportData", "Import data", "ButtonImportDataClick",
                                        "Run the import variant: replace the marked tables"}});
    // The log box's button has its own name but shares the handler ButtonImportDataClick with the
    // button of the variants panel, so one binding serves both.
    QGroupBox* log =
        MakeLogBox("Data import log record", "GroupBoxDataImportLog", "MemoDataImportLog",
                   {"ButtonImportData1", "Import data", "ButtonImportDataClick",
                    "Run the import variant: replace the marked tables"},
                   memoDataImportLog_);
    QSplitter* left = MakeSplitter("PairSplitter10", Qt::Vertical, variants, log);

    QWidget* toTables = MakeGridPanel("DBGridImportToTables", {});
    QWidget* fromTables = MakeGridPanel(
        "DBGridImportFromTables",
        {{"ButtonReloadSourceFields", "Reload source fields", "ButtonReloadSourceFieldsClick",
          "Read the column names of the file again"}});
    auto* sources = new QWidget();
    auto* sourcesBox = new QVBoxLayout(sources);
    sourcesBox->setContentsMargins(0, 0, 0, 0);
    sourcesBox->addWidget(fromTables, 1);
    sourcesBox->addWidget(BuildImportSourceFile());
    QSplitter* tables = MakeSplitter("PairSplitter12", Qt::Horizontal, toTables,
                                     WithAssignButtons("Tables", "table", sources));
    QSplitter* fields = MakeSplitter(
        "PairSplitter13", Qt::Horizontal, MakeGridPanel("DBGridImportToFields", {}),
        WithAssignButtons("Fields", "field", MakeGridPanel("DBGridImportFromFields", {})));
    QSplitter* right = MakeSplitter("PairSplitter11", Qt::Vertical, tables, fields);
    QSplitter* page = MakeSplitter("PairSplitter14", Qt::Horizontal, left, right);
    // The right-hand side gets three parts of the width for every one part of the left.
    page->setStretchFactor(1, 3);
    return page;
}

// The file to add and its delimiter: FileNameEditImportSourceFile with a
// button that opens a file dialog, ComboBoxDelimiter, "Add file to list".
QWidget* TFormMain::BuildImportSourceFile() {
    auto* group = new QGroupBox(QStringLiteral("File to add to the source tables"));
    group->setObjectName(QStringLiteral("GroupBoxImportSourceFile"));
    auto* grid = new QGridLayout(group);
    auto* fileName = new QLineEdit(group);
    fileName->setObjectName(QStringLiteral("FileNameEditImportSourceFile"));
    layout_->AddFileNameEdit(fileName);
    auto* browse = new QToolButton(group);
    browse->setObjectName(QStringLiteral("FileNameEditImportSourceFileButton"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Choose the file"));
    connect(browse, &QToolButton::clicked, this, [this, fileName]() {
        // The dialog starts in the folder of the file named so far.
        const QString start = QFileInfo(fileName->text()).absolutePath();
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("Choose a file to import"), start,
                                         QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
        // A cancelled dialog returns an empty name, which leaves the field as it was; a chosen
        // path is shown with the platform's separators.
        if (!chosen.isEmpty()) fileName->setText(QDir::toNativeSeparators(chosen));
    });
    auto* delimiter = new QComboBox(group);
    delimiter->setObjectName(QStringLiteral("ComboBoxDelimiter"));
    // The box is editable, so a delimiter not in the list can still be typed; the third entry is a
    // tab character.
    delimiter->setEditable(true);
    delimiter->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t"),
                         QStringLiteral("@"), QStringLiteral("#")});
    delimiter->setCurrentIndex(0);
    layout_->AddComboBox(delimiter);
    grid->addWidget(new QLabel(QStringLiteral("File:"), group), 0, 0);
    grid->addWidget(fileName, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Delimiter:"), group), 1, 0);
    grid->addWidget(delimiter, 1, 1);
    grid->addWidget(MakeButton({"ButtonAddFileToImportFromTables", "Add file to list",
                                "ButtonAddFileToImportFromTablesClick",
                                "Add the file and its column names to the source tables"},
                               group),
                    1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

// The "=", "<>" and "<<>>" buttons in a column before the source grid.
QWidget* TFormMain::WithAssignButtons(const char* word, const char* noun, QWidget* source) {
    auto* area = new QWidget();
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    const std::string what = noun;
    // Example: the word "Fields" gives the buttons ButtonAssignImportFromFields,
    // ButtonBreakAssignmentImportFromFields and ButtonBreakAllAssignmentsImportFromFields, each
    // with the same name plus "Click" as its handler.
    const std::string assign = std::string("ButtonAssignImportFrom") + word;
    const std::string breakOne = std::string("ButtonBreakAssignmentImportFrom") + word;
    const std::string breakAll = std::string("ButtonBreakAllAssignmentsImportFrom") + word;
    const std::string assignHint = "Assign the source " + what + " to the destination " + what;
    const std::string breakHint = "Break the assignment of the destination " + what;
    const std::string breakAllHint = "Break the assignments of every destination " + what;
    column->addStretch(1);
    for (const auto& [name, caption, hint] :
         {std::tuple{assign, "=", assignHint}, std::tuple{breakOne, "<>", breakHint},
          std::tuple{breakAll, "<<>>", breakAllHint}}) {
        const std::string handler = name + "Click";
        QPushButton* button =
            MakeButton({name.c_str(), caption, handler.c_str(), hint.c_str()}, area);
        button->setMaximumWidth(48);
        column->addWidget(button);
    }
    column->addStretch(1);
    row->addLayout(column);
    row->addWidget(source, 1);
    return area;
}

// ---- check boxes -----------------------------------------------------------------

void TFormMain::WireCheckBoxes() {
    for (const TSwitchBox& entry : kSwitchBoxes) {
        QCheckBox* box = CheckBox(entry.Name);
        if (box == nullptr) continue;
        const auto member = entry.Member;
        // Each toggle writes straight into the shared switch state through the member pointer.
        connect(box, &QCheckBox::toggled, this,
                [member](bool checked) { MainWindowSwitches().*member = checked; });
    }
    QCheckBox* validate = CheckBox("CheckBoxValidateData");
    QCheckBox* autoCorrect = CheckBox("CheckBoxAutoCorrectData");
    // Auto-correction needs validation: ticking it ticks validation, and
    // unticking either unticks auto-correction.
    connect(autoCorrect, &QCheckBox::toggled, this,
            [validate](bool checked) { validate->setChecked(checked); });
    connect(validate, &QCheckBox::toggled, this, [autoCorrect](bool checked) {
        if (!checked) autoCorrect->setChecked(false);
    });
}

void TFormMain::SetDesignValues() {
    // The boxes were checked before their connections existed, so their states are copied into the
    // switches here.
    for (const TSwitchBox& entry : kSwitchBoxes) {
        if (QCheckBox* box = CheckBox(entry.Name))
            MainWindowSwitches().*entry.Member = box->isChecked();
    }
    for (const char* name :
         {"PageControl1", "PageControl2", "PageControl3", "PageControlMultipleMRP"}) {
        PageControl(name)->setCurrentIndex(0);
    }
    // Index 1 is the "MRP For Multiple Products" page.
    PageControl("PageControlSingleMRP")->setCurrentIndex(1);
}

void TFormMain::OnUseIndexesToggled(const std::string& boxName, bool checked) {
    // The two boxes of the active orders mirror each other.
    static const std::string first = "CheckBoxUseIndexesMultipleMRPProducts";
    static const std::string second = "CheckBoxUseIndexesMultipleMRPProducts1";
    if (boxName == first || boxName == second) {
        QCheckBox* other = CheckBox(boxName == first ? second : first);
        // The blocker stops the mirrored box from emitting toggled, so this handler does not run a
        // second time for it.
        const QSignalBlocker blocker(other);
        other->setChecked(checked);
    }
    // One box may switch several grids (the import page's box all five).
    for (const TGridSpec& grid : MainWindowGrids()) {
        if (grid.UseIndexesBox == boxName) {
            // Each grid's switch runs in its own GuardedCall.
            GuardedCall([&]() { SwitchUseIndexes(grid, checked); });
        }
    }
}

void TFormMain::SwitchUseIndexes(const TGridSpec& grid, bool useIndexes) {
    // Only grids whose dataset is a TNimbCustomBufDataset take part; an unbound grid or a dataset
    // of another type is left unchanged.
    auto* dataSet = dynamic_cast<TNimbCustomBufDataset*>(Grid(grid.Name)->GridModel()->DataSet());
    if (dataSet == nullptr) return;
    if (!useIndexes) {
        // Switching indexes off selects the index named "DEFAULT_ORDER".
        dataSet->SetIndexName("DEFAULT_ORDER");
        return;
    }
    const TDatasetSchema* schema = FindDatasetSchema(grid.Dataset);
    // A dataset without a schema gets an empty list of index fields.
    dataSet->SetIndexFieldNames(schema != nullptr ? schema->IndexFieldNames : std::string());
}

// ---- binding and commands -----------------------------------------------------

void TFormMain::BindDataSources(const TDataSourceResolver& resolve) {
    for (const TGridSpec& spec : MainWindowGrids()) {
        TDataGrid* grid = Grid(spec.Name);
        if (grid == nullptr) continue;
        // An empty resolver unbinds every grid by giving it a null source.
        grid->GridModel()->SetDataSource(resolve ? resolve(spec.DataSource) : nullptr);
        // A newly bound dataset starts with its indexes on, so grids whose box is unticked are
        // switched off here. The box is looked up and used directly, which relies on MakeGridPanel
        // having built one for every name in the specs.
        if (!spec.UseIndexesBox.empty() && !CheckBox(spec.UseIndexesBox)->isChecked()) {
            GuardedCall([&]() { SwitchUseIndexes(spec, false); });
        }
    }
}

void TFormMain::SetCommand(const std::string& handler, std::function<void()> action) {
    // An empty function unbinds the handler; a non-empty one replaces any earlier binding.
    const bool bound = static_cast<bool>(action);
    if (bound)
        commands_[handler] = std::move(action);
    else
        commands_.erase(handler);
    // operator[] adds an empty button list for a handler that has no button, and that handler then
    // also appears in CommandHandlers.
    for (QPushButton* button : buttonsByHandler_[handler]) button->setEnabled(bound);
}

bool TFormMain::RunCommand(const std::string& handler) {
    const auto found = commands_.find(handler);
    // An unbound handler returns false without running anything. Context menu actions are disabled
    // in that case as well.
    if (found == commands_.end()) return false;
    // A copy: the command may rebind itself.
    const std::function<void()> action = found->second;
    // Without this copy, an action that calls SetCommand on its own handler would destroy the
    // std::function while it is still running.
    return GuardedCall(action);
}

std::vector<std::string> TFormMain::CommandHandlers() const {
    std::vector<std::string> handlers;
    // The result lists every handler that a button names, together with any handler SetCommand was
    // called with, whether or not it is bound.
    for (const auto& [handler, buttons] : buttonsByHandler_) handlers.push_back(handler);
    return handlers;
}

// ---- lookups ---------------------------------------------------------------------

TDataGrid* TFormMain::Grid(const std::string& name) const {
    const auto found = grids_.find(name);
    return found == grids_.end() ? nullptr : found->second;
}

TDBNavigator* TFormMain::Navigator(const std::string& gridName) const {
    const auto found = navigators_.find(gridName);
    return found == navigators_.end() ? nullptr : found->second;
}

QPushButton* TFormMain::Button(const std::string& name) const {
    // These lookups return the first child with that object name, or nullptr when there is none.
    return findChild<QPushButton*>(ToQString(name));
}

QCheckBox* TFormMain::CheckBox(const std::string& name) const {
    return findChild<QCheckBox*>(ToQString(name));
}

QComboBox* TFormMain::ComboBox(const std::string& name) const {
    return findChild<QComboBox*>(ToQString(name));
}

QLineEdit* TFormMain::LineEdit(const std::string& name) const {
    return findChild<QLineEdit*>(ToQString(name));
}

QTabWidget* TFormMain::PageControl(const std::string& name) const {
    return findChild<QTabWidget*>(ToQString(name));
}

QSplitter* TFormMain::Splitter(const std::string& name) const {
    return findChild<QSplitter*>(ToQString(name));
}

QPlainTextEdit* TFormMain::Memo(TLogKind kind) const {
    switch (kind) {
        case TLogKind::MRP:
            // Any kind other than MRP and BackupRestore, DataImport included, gets the import
            // memo.
            return memoMRPLog_;
        case TLogKind::BackupRestore:
            return memoBackupRestoreLog_;
        case TLogKind::DataImport:
            break;
    }
    return memoDataImportLog_;
}

// ---- layout, instance, close ---------------------------------------------------

void TFormMain::RestoreLayout(const std::string& path) {
    std::string reason;
    // When restoring fails, the window keeps the layout it was built with, and the message
    // includes the reason given by the layout object.
    if (!layout_->Restore(path, &reason)) {
        Dialogs().ShowMessage(
            "The window layout file " + path +
            " could not be read, so the window starts with its design layout: " + reason);
    }
}

void TFormMain::SaveLayout(const std::string& path) {
    GuardedCall([&]() { layout_->Save(path); });
}

void TFormMain::UniqueInstance1OtherInstance(int /*parameterCount*/,
                                             const QStringList& /*parameters*/) {
    GuardedCall([]() {
        Dialogs().ShowMessage(
            "You tried to open another instance of the running application. Mervane is already "
            "opened.\r\nTerminating new instance.");
    });
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Each grid's UpdateDormancy runs only after the base class has handled the show.
    for (auto& [name, grid] : grids_) grid->UpdateDormancy();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // The close callback runs before the layout is saved, and the close is always accepted.
    if (OnFormClose) GuardedCall(OnFormClose);
    SaveLayout(layoutPath_);
    event->accept();
}
