#pragma once
// TWindowLayout: the main window's session properties, kept in
// "SessionProperties/MainForm.xml" between runs.
//
// The window registers its controls by object name; Capture writes the
// listed properties in their fixed order (check boxes ".Checked", the
// delimiter combo box, grid column layouts ".Columns", the import file name,
// active pages ".ActivePage", splitter positions ".Position", and "Backup on
// close" last). A listed property whose control does not exist in this
// window keeps the value read from the file, and the switches of
// MainWindowSwitches() are written even without their check boxes, so the
// command-line front end always finds them. Properties the window does not
// know are carried over unchanged.
//
// Values: check boxes "True"/"False"; pages the tab's object name; splitters
// the two pane sizes "first,second"; grids "Field:Width;..." in visual
// order; the window's own "Width" and "Height" in pixels. A value that does
// not parse, or names something unknown, is ignored and the control keeps
// its design value.
//
// The dialogs keep their layouts the same way, each with its own list of
// properties and without the switches.

#include <map>
#include <string>
#include <vector>

#include "platform/PropertyStorage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QWidget;
class TDataGrid;

class TWindowLayout {
  public:
    // The main window's layout: PropertyNames() and the switches.
    TWindowLayout();
    // A dialog's layout: only these properties, no switches.
    explicit TWindowLayout(std::vector<std::string> propertyNames);

    void AddCheckBox(QCheckBox* checkBox);
    void AddPageControl(QTabWidget* pageControl);
    void AddSplitter(QSplitter* splitter);
    void AddGrid(TDataGrid* grid);
    void AddComboBox(QComboBox* comboBox);
    void AddFileNameEdit(QLineEdit* edit);
    // The window whose "Width" and "Height" are kept.
    void AddWindow(QWidget* window) { window_ = window; }

    // Reads the file (a missing file changes nothing and gives true) and
    // applies it; a malformed file gives false and the reason, and changes
    // nothing.
    bool Restore(const std::string& path, std::string* error = nullptr);
    void Apply(const TPropertyStorage& storage);
    TPropertyStorage Capture() const;
    // Writes the file atomically, creating its folder; raises EMervaneError.
    void Save(const std::string& path) const;

    // The main window's property names in their stored order.
    static const std::vector<std::string>& PropertyNames();

  private:
    std::vector<std::string> propertyNames_;
    bool withSwitches_;
    QWidget* window_ = nullptr;
    std::map<std::string, QCheckBox*> checkBoxes_;
    std::map<std::string, QTabWidget*> pageControls_;
    std::map<std::string, QSplitter*> splitters_;
    std::map<std::string, TDataGrid*> grids_;
    std::map<std::string, QComboBox*> comboBoxes_;
    std::map<std::string, QLineEdit*> fileNameEdits_;
    TPropertyStorage loaded_;
};

// A splitter of two panes that keeps its position in the layout.
QSplitter* MakePairSplitter(TWindowLayout& layout, const char* name, bool vertical, QWidget* first,
                            QWidget* second);
