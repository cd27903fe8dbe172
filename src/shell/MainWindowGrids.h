#pragma once
// The grids of the main window as data: for every grid its data source, the
// dataset it shows, its columns (caption, field, shading, hidden), its
// navigator buttons, whether it is read-only or sorts on a title click, its
// "Use Indexes" box, the word that names its generic Clear/Save/Load
// handlers, and its row colouring rule. The window builds its grids from
// this table, and binding to the data module looks the data sources up by
// the names given here.

#include <string>
#include <vector>

#include "shell/DBNavigator.h"
#include "shell/DataGridModel.h"

struct TGridSpec {
    std::string Name;        // "DBGridProducts"
    std::string DataSource;  // "DatasourceProducts"
    std::string Dataset;     // "Products"
    std::string Title;       // caption above the grid
    std::vector<TGridColumn> Columns;
    TNavigateButtons Navigator = kNavigateAll;
    bool ReadOnly = false;
    bool Sortable = true;
    // "CheckBoxUseIndexesProducts"; empty when the grid has none.
    std::string UseIndexesBox;
    // Handler word of the generic buttons ("Products" gives
    // ButtonClearProductsClick, ButtonSaveProductsClick,
    // ButtonLoadProductsClick); empty when the grid has none.
    std::string GenericWord;
    // The Down arrow on the last row (or in an empty grid) appends a record,
    // for grids whose navigator has no insert button but whose first record
    // the user creates in the grid.
    bool AppendAllowed = false;
    // Word of the Filter, Find and Export buttons' handlers ("Products" gives
    // ButtonFilterProductsClick, ButtonFindProductsClick,
    // ButtonExportProductsClick); empty when the grid has none. Set from
    // the table in MainWindowGrids.cpp: a grid gets the buttons by one line
    // there.
    std::string DialogWord{};
    // False for a grid with only Filter and Find (the second pair on
    // "MRP Preparation").
    bool DialogExport = true;
};

const std::vector<TGridSpec>& MainWindowGrids();
// The grid of that name; raises EMervaneError when unknown.
const TGridSpec& MainWindowGrid(const std::string& name);

// The row colouring of a grid, or an empty rule when it has none.
TCellStyleRule MainWindowStyleRule(const std::string& gridName);

// The captions and hints of the Filter, Find and Export buttons.
struct TDialogButtonText {
    const char* Kind;  // "Filter": the button ButtonFilter<word>
    const char* Hint;
};
const std::vector<TDialogButtonText>& DialogButtonTexts();

// The hint of a "Use Indexes" box (the import page's box has its own).
const char* UseIndexesHint(const std::string& boxName);
