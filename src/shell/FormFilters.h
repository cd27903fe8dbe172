#pragma once
// TFormFilters ("Custom Filter"): builds, stores and applies the filter
// expression of a grid's dataset.
//
// - "Saved Filters": the grid DBGridFilters over the saved filters (Id =
//   FiltersId shaded, FilterName, Comment = FilterComment; a title click
//   sorts them) with its navigator DBNavigatorFilters;
// - "Filter Expression": DBMemoFilter, bound to FilterText of the current
//   saved filter; its whole text is what "Apply Filter" applies, so a
//   filter is saved by naming it in the grid and posting it;
// - "Construct And Apply Filter": ComboBoxFilterFields ("Choose Fields",
//   the dataset's field names), ComboBoxFilterExpressions ("Choose
//   Expression", the operators and functions of the filter language,
//   starting on "="), "Append Field" and "Append Expression" (insert " ",
//   the entry and " " into the expression at the caret), "Apply Filter" and
//   "Remove Filter".
//
// "Apply Filter" sets the dataset's filter text to the expression and
// switches filtering on; "Remove Filter" switches filtering off, clears the
// text and switches it on again, so the master/detail filtration of a
// detail dataset keeps working. Both refresh the dataset with its grid
// updates suspended. An expression that does not parse is reported and the
// dataset keeps the filter it had.
//
// The layout (the grid's columns, the splitters PairSplitter1, PairSplitter3
// and PairSplitter4, the window's width and height) is kept in
// "SessionProperties/FilterForm.xml".

#include "shell/DatasetDialog.h"

class QComboBox;
class QPushButton;
class QSplitter;
class TDataGrid;
class TDBMemo;
class TDBNavigator;

class TFormFilters : public TDatasetDialog {
    Q_OBJECT

  public:
    explicit TFormFilters(QWidget* parent = nullptr);
    ~TFormFilters() override;

    // Binds the saved-filters grid and the expression box to the Filters
    // dataset (not owned; nullptr unbinds).
    void SetFiltersDataSet(TDataSet* filters);

    // The 33 entries of ComboBoxFilterExpressions, in order.
    static const QStringList& FilterExpressions();

    TDataGrid* DBGridFilters() const { return dbGridFilters_; }
    TDBNavigator* DBNavigatorFilters() const { return dbNavigatorFilters_; }
    TDBMemo* DBMemoFilter() const { return dbMemoFilter_; }
    QComboBox* ComboBoxFilterFields() const { return comboBoxFilterFields_; }
    QComboBox* ComboBoxFilterExpressions() const { return comboBoxFilterExpressions_; }
    QPushButton* Button(const char* name) const;

    // The buttons' actions (they raise the dataset's errors).
    void AppendField();
    void AppendExpression();
    void ApplyFilter();
    void RemoveFilter();

  protected:
    void TakeDataSet(TDataSet& dataSet) override;

  private:
    QWidget* BuildSavedFilters();
    QWidget* BuildConstruction();
    QPushButton* MakeButton(const char* name, const char* caption, void (TFormFilters::*action)(),
                            QWidget* parent);
    void InsertAtCaret(const QString& entry);

    TDataGrid* dbGridFilters_ = nullptr;
    TDBNavigator* dbNavigatorFilters_ = nullptr;
    TDBMemo* dbMemoFilter_ = nullptr;
    QComboBox* comboBoxFilterFields_ = nullptr;
    QComboBox* comboBoxFilterExpressions_ = nullptr;
};
