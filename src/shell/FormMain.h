#pragma once
// TFormMain: the program's main window.
//
// The window is built from data (MainWindowGrids.h for the grids; the page
// tree and the command buttons in FormMain.cpp) and knows no dataset until
// BindDataSources hands it the data sources by name, so the same window runs
// on the program's data module and on test datasets.
//
// Commands: every command button calls a handler named after it
// ("ButtonCalculateMRPClick"); SetCommand binds a handler to its operation.
// A button whose handler is not bound is disabled. Handlers run through
// GuardedCall, so an error shows its message and the window goes on.
// The window itself implements what belongs to it: the "Use Indexes"
// switches (and the mirrored pair of the active orders), the coupling of the
// validation check boxes, the Goto buttons and the clearing of the MRP log.
//
// The check boxes of the calculation options are bound to the process-wide
// MainWindowSwitches(). The window layout (TWindowLayout) is restored by
// RestoreLayout and written on close.
//
// Logs: the window installs its memo log sink for its lifetime; an MRP log
// line makes "MRP Log" the active page of PageControlMultipleMRP.

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Logs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TDataGrid;
class TDataSource;
class TDBNavigator;
class TMemoLogSink;
class TWindowLayout;
struct TGridSpec;

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // "Mervane 2.0.1 - MRP software for production planning and simulation"
    static const char* Caption();

    // Gives every grid the data source of its name (nullptr leaves a grid
    // empty), then brings the datasets' order in line with unchecked
    // "Use Indexes" boxes.
    using TDataSourceResolver = std::function<TDataSource*(const std::string& name)>;
    void BindDataSources(const TDataSourceResolver& resolve);

    // Binds a handler ("ButtonSaveProductsClick") to its operation and
    // enables its buttons; an empty function unbinds and disables them.
    void SetCommand(const std::string& handler, std::function<void()> action);
    // Runs a handler as its button would (guarded). False when unbound or
    // when it failed.
    bool RunCommand(const std::string& handler);
    // Every handler that a button of the window calls.
    std::vector<std::string> CommandHandlers() const;

    // ---- controls by name ------------------------------------------------
    TDataGrid* Grid(const std::string& name) const;
    TDBNavigator* Navigator(const std::string& gridName) const;
    QPushButton* Button(const std::string& name) const;
    QCheckBox* CheckBox(const std::string& name) const;
    QComboBox* ComboBox(const std::string& name) const;
    QLineEdit* LineEdit(const std::string& name) const;
    QTabWidget* PageControl(const std::string& name) const;
    QSplitter* Splitter(const std::string& name) const;
    QPlainTextEdit* Memo(TLogKind kind) const;
    TMemoLogSink& LogSink() { return *logSink_; }
    TWindowLayout& Layout() { return *layout_; }

    // Reads the layout file and applies it; a malformed file is reported in
    // an information box and the design values stay.
    void RestoreLayout(const std::string& path);
    // Writes the layout file; errors are reported, never raised.
    void SaveLayout(const std::string& path);
    // Where closing writes the layout (default "SessionProperties/MainForm.xml").
    void SetLayoutPath(const std::string& path) { layoutPath_ = path; }

    // A refused second start: shows "You tried to open another instance ...".
    void UniqueInstance1OtherInstance(int parameterCount, const QStringList& parameters);

    // The close steps of the program (session save, backup), run before the
    // layout is written. The window always closes.
    std::function<void()> OnFormClose;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Grids on pages in the background sleep until their page is shown.
    void showEvent(QShowEvent* event) override;

  private:
    struct TButtonSpec {
        const char* Name;  // object name
        const char* Caption;
        const char* Handler;  // handler name
        const char* Hint = "";
    };

    void BuildPages();
    QWidget* BuildSessionBackupAndRestore();
    QWidget* BuildSessionCommands();
    QWidget* BuildProductsBoms();
    QWidget* BuildSinglePage(const std::string& gridName);
    QWidget* BuildSingleProduct();
    QWidget* BuildMultipleProducts();
    QWidget* BuildPreparation();
    QWidget* BuildResultsByProducts();
    QWidget* BuildResultsByComponents();
    QWidget* BuildPurchaseList();
    QWidget* BuildMRPLog();
    QWidget* BuildMaterialsUsage();
    QWidget* BuildDataImport();
    QWidget* BuildImportSourceFile();
    QWidget* WithAssignButtons(const char* word, const char* noun, QWidget* source);
    QWidget* BuildCalculationOptions();
    QWidget* MakeGridPanel(const std::string& gridName, const std::vector<TButtonSpec>& buttons,
                           const std::string& nameSuffix = "");
    QPushButton* MakeButton(const TButtonSpec& spec, QWidget* parent);
    QGroupBox* MakeLogBox(const char* caption, const char* boxName, const char* memoName,
                          const TButtonSpec& button, QPlainTextEdit*& memo);
    QSplitter* MakeSplitter(const char* name, Qt::Orientation orientation, QWidget* first,
                            QWidget* second);
    QTabWidget* MakePageControl(const char* name);
    QWidget* AddPage(QTabWidget* pages, const char* name, const char* caption, QWidget* content);
    QCheckBox* MakeCheckBox(const char* name, const char* caption, QWidget* parent);
    // A right-click menu on the grid with one entry that runs the handler on
    // the row under the mouse (enabled while the handler is bound).
    void AddGridMenuCommand(const std::string& gridName, const char* caption,
                            const std::string& handler);
    void WireCheckBoxes();
    void SwitchUseIndexes(const TGridSpec& grid, bool useIndexes);
    void OnUseIndexesToggled(const std::string& boxName, bool checked);
    void SetDesignValues();

    std::map<std::string, std::function<void()>> commands_;
    std::map<std::string, std::vector<QPushButton*>> buttonsByHandler_;
    std::map<std::string, TDataGrid*> grids_;
    std::map<std::string, TDBNavigator*> navigators_;
    std::set<std::string> useIndexesBoxes_;
    QPlainTextEdit* memoMRPLog_ = nullptr;
    QPlainTextEdit* memoBackupRestoreLog_ = nullptr;
    QPlainTextEdit* memoDataImportLog_ = nullptr;
    std::unique_ptr<TMemoLogSink> logSink_;
    std::unique_ptr<TLogSinkScope> logScope_;
    std::unique_ptr<TWindowLayout> layout_;
    std::string layoutPath_;
};
