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
// order. A value that does not parse, or names something unknown, is
// ignored and the control keeps its design value.

#include <map>
#include <string>
#include <vector>

#include "platform/PropertyStorage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;
class QTabWidget;
class TDataGrid;

class TWindowLayout {
  public:
    void AddCheckBox(QCheckBox* checkBox);
    void AddPageControl(QTabWidget* pageControl);
    void AddSplitter(QSplitter* splitter);
    void AddGrid(TDataGrid* grid);
    void AddComboBox(QComboBox* comboBox);
    void AddFileNameEdit(QLineEdit* edit);

    // Reads the file (a missing file changes nothing and gives true) and
    // applies it; a malformed file gives false and the reason, and changes
    // nothing.
    bool Restore(const std::string& path, std::string* error = nullptr);
    void Apply(const TPropertyStorage& storage);
    TPropertyStorage Capture() const;
    // Writes the file atomically, creating its folder; raises EMervaneError.
    void Save(const std::string& path) const;

    // The listed property names in their stored order.
    static const std::vector<std::string>& PropertyNames();

  private:
    std::map<std::string, QCheckBox*> checkBoxes_;
    std::map<std::string, QTabWidget*> pageControls_;
    std::map<std::string, QSplitter*> splitters_;
    std::map<std::string, TDataGrid*> grids_;
    std::map<std::string, QComboBox*> comboBoxes_;
    std::map<std::string, QLineEdit*> fileNameEdits_;
    TPropertyStorage loaded_;
};
