/*
 * Builds the custom filter window. It has a saved-filters grid with its navigator over a filters
 * dataset, a memo bound to that dataset's FilterText field, and combo boxes whose field names and
 * operators are inserted at the memo's caret. Apply Filter and Remove Filter change the filter of
 * the dataset the window was opened for, not the filters dataset. Each does so while that
 * dataset's controls are guarded, and then refreshes it when it is active. Each button's action
 * runs through GuardedCall.
 */
#include "shell/FormFilters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/ScopeExit.h"
#include "recordbuffer/DataSet.h"
#include "recordbuffer/DataSetGuards.h"
#include "shell/DBMemo.h"
#include "shell/DBNavigator.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/GuardedCall.h"
#include "shell/QtText.h"
#include "shell/WindowLayout.h"

namespace {

QGroupBox* MakeGroup(const char* name, const char* caption) {
    auto* group = new QGroupBox(QString::fromUtf8(caption));
    group->setObjectName(QString::fromUtf8(name));
    return group;
}

}  // namespace

// This is a function-local static, built on the first call and shared by every window; the combo
// box copies its items.
const QStringList& TFormFilters::FilterExpressions() {
    static const QStringList expressions = {
        "=",           "<>",       "<",         ">",    "<=",    ">=",    "IS NULL",
        "IS NOT NULL", "AND",      "OR",        "NOT",  "+",     "-",     "*",
        "/",           "LIKE",     "IN",        "*",    "Upper", "Lower", "SubString",
        "Trim",        "TrimLeft", "TrimRight", "Year", "Month", "Day",   "Hour",
        "Minute",      "Second",   "GetDate",   "Date", "Time"};
    return expressions;
}

TFormFilters::TFormFilters(QWidget* parent)
    : TDatasetDialog("FormFilters", "Custom Filter", parent) {
    // KeepLayout must come first, because Layout() is dereferenced by every splitter built below
    // and by AddGrid.
    KeepLayout({"DBGridFilters.Columns", "PairSplitter1.Position", "PairSplitter3.Position",
                "PairSplitter4.Position", "Height", "Width"});
    auto* expression = MakeGroup("GroupBoxFilterExpression", "Filter Expression");
    dbMemoFilter_ = new TDBMemo(QStringLiteral("DBMemoFilter"), expression);
    auto* expressionBox = new QVBoxLayout(expression);
    expressionBox->setContentsMargins(4, 4, 4, 4);
    expressionBox->addWidget(dbMemoFilter_);

    // The two builders called here create the grid, memo, navigator and combo boxes that the other
    // methods later use through their members.
    QSplitter* lower =
        MakePairSplitter(*Layout(), "PairSplitter3", true, expression, BuildConstruction());
    QSplitter* whole =
        MakePairSplitter(*Layout(), "PairSplitter1", true, BuildSavedFilters(), lower);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);
    box->addWidget(whole);
    resize(720, 620);
    // These are design sizes: the saved filters get 260 px and the rest 360, and the lower part
    // splits 180/180; a layout file applied later through SetLayoutPath replaces them.
    whole->setSizes({260, 360});
    lower->setSizes({180, 180});

    // The grid exists only after BuildSavedFilters has run, so it is registered with the layout
    // last.
    Layout()->AddGrid(dbGridFilters_);
}

// This body runs before Qt deletes the window's children, so the grid's model is detached from the
// filters dataset while the model still exists.
TFormFilters::~TFormFilters() { dbGridFilters_->GridModel()->SetDataSet(nullptr); }

QWidget* TFormFilters::BuildSavedFilters() {
    auto* saved = MakeGroup("GroupBoxSavedFilters", "Saved Filters");
    std::vector<TGridColumn> columns(3);
    columns[0].Field = "FiltersId";
    columns[0].Caption = "Id";
    columns[0].Shaded = true;
    columns[1].Field = "FilterName";
    columns[2].Field = "FilterComment";
    columns[2].Caption = "Comment";
    // The model is parented to the window rather than to the grid, so it lives until the window's
    // destruction, and the destructor detaches it first.
    auto* model = new TDataGridModel(columns, this);
    dbGridFilters_ = new TDataGrid(QStringLiteral("DBGridFilters"), model, saved);
    // Only the name and comment columns get widths here; the id column keeps its default.
    dbGridFilters_->setColumnWidth(1, 220);
    dbGridFilters_->setColumnWidth(2, 300);
    dbNavigatorFilters_ =
        new TDBNavigator(QStringLiteral("DBNavigatorFilters"), dbGridFilters_, kNavigateAll, saved);
    auto* box = new QVBoxLayout(saved);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(dbGridFilters_, 1);
    auto* bar = new QHBoxLayout();
    bar->addWidget(dbNavigatorFilters_);
    bar->addStretch(1);
    box->addLayout(bar);
    return saved;
}

QWidget* TFormFilters::BuildConstruction() {
    auto* construction = MakeGroup("GroupBoxConstructFilter", "Construct And Apply Filter");
    auto* fields = MakeGroup("GroupBoxChooseFields", "Choose Fields");
    comboBoxFilterFields_ = new QComboBox(fields);
    comboBoxFilterFields_->setObjectName(QStringLiteral("ComboBoxFilterFields"));
    auto* fieldsBox = new QVBoxLayout(fields);
    fieldsBox->addWidget(comboBoxFilterFields_);
    fieldsBox->addWidget(
        MakeButton("ButtonAppendField", "Append Field", &TFormFilters::AppendField, fields));
    fieldsBox->addStretch(1);

    auto* expressions = MakeGroup("GroupBoxChooseExpression", "Choose Expression");
    comboBoxFilterExpressions_ = new QComboBox(expressions);
    comboBoxFilterExpressions_->setObjectName(QStringLiteral("ComboBoxFilterExpressions"));
    comboBoxFilterExpressions_->addItems(FilterExpressions());
    comboBoxFilterExpressions_->setCurrentIndex(0);
    auto* expressionsBox = new QVBoxLayout(expressions);
    expressionsBox->addWidget(comboBoxFilterExpressions_);
    expressionsBox->addWidget(MakeButton("ButtonAppendExpression", "Append Expression",
                                         &TFormFilters::AppendExpression, expressions));
    expressionsBox->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(
        MakeButton("ButtonApplyFilter", "Apply Filter", &TFormFilters::ApplyFilter, construction));
    buttons->addWidget(MakeButton("ButtonRemoveFilter", "Remove Filter",
                                  &TFormFilters::RemoveFilter, construction));
    auto* box = new QVBoxLayout(construction);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(MakePairSplitter(*Layout(), "PairSplitter4", false, fields, expressions), 1);
    box->addLayout(buttons);
    return construction;
}

QPushButton* TFormFilters::MakeButton(const char* name, const char* caption,
                                      void (TFormFilters::*action)(), QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    // Because the button is not auto-default, Enter in the window never presses it.
    button->setAutoDefault(false);
    // Each click calls the given member through GuardedCall; the window is the context, so the
    // connection ends with the window.
    connect(button, &QPushButton::clicked, this,
            [this, action]() { GuardedCall([this, action]() { (this->*action)(); }); });
    return button;
}

QPushButton* TFormFilters::Button(const char* name) const {
    return findChild<QPushButton*>(QString::fromUtf8(name));
}

// The memo edits FilterText of the filters dataset, so the grid and the memo show the same saved
// filters.
void TFormFilters::SetFiltersDataSet(TDataSet* filters) {
    dbGridFilters_->GridModel()->SetDataSet(filters);
    dbMemoFilter_->SetDataField(filters, "FilterText");
}

// The field list is refilled only for a new dataset; reopening the window for the same dataset
// keeps the chosen field.
void TFormFilters::TakeDataSet(TDataSet& dataSet) {
    FillWithFieldNames(comboBoxFilterFields_, dataSet);
}

void TFormFilters::InsertAtCaret(const QString& entry) {
    // The line that holds the caret becomes its first column-count
    // characters, " ", the entry, " " and its remaining characters.
    QTextCursor cursor = dbMemoFilter_->textCursor();
    // Clearing the selection first makes the entry go in at the caret instead of replacing
    // selected text.
    cursor.clearSelection();
    // The spaces keep the entry apart from its neighbours: with the caret after "Qty", appending
    // ">" gives "Qty > ".
    cursor.insertText(" " + entry + " ");
    dbMemoFilter_->setTextCursor(cursor);
}

void TFormFilters::AppendField() {
    // An index of -1 means the combo box is empty, as after an inactive dataset.
    if (comboBoxFilterFields_->currentIndex() < 0) return;
    InsertAtCaret(comboBoxFilterFields_->currentText());
}

void TFormFilters::AppendExpression() {
    if (comboBoxFilterExpressions_->currentIndex() < 0) return;
    InsertAtCaret(comboBoxFilterExpressions_->currentText());
}

void TFormFilters::ApplyFilter() {
    TDataSet* dataSet = DataSet();
    // Nothing happens before the window has been opened for a dataset.
    if (dataSet == nullptr) return;
    // The dataset's controls stay suspended for the whole change; by the model's rule, grids over
    // it ignore it meanwhile and reset once afterwards.
    const TControlsGuard suspended(*dataSet);
    // This is declared after the guard, so it is destroyed before the guard and its refresh runs
    // while the controls are still suspended; an inactive dataset is not refreshed.
    TScopeExit refresh([dataSet]() {
        if (dataSet->Active()) dataSet->Refresh();
    });
    // The memo's text is taken exactly as typed, so the filter is whatever the memo shows.
    dataSet->SetFilter(ToStdString(dbMemoFilter_->toPlainText()));
    dataSet->SetFiltered(true);
    refresh.Run();
}

void TFormFilters::RemoveFilter() {
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr) return;
    // This is the same guard and refresh as in ApplyFilter, so removing a filter also resets the
    // grids only once.
    const TControlsGuard suspended(*dataSet);
    TScopeExit refresh([dataSet]() {
        if (dataSet->Active()) dataSet->Refresh();
    });
    dataSet->SetFiltered(false);
    dataSet->SetFilter("");
    // An empty filter passes every record; a detail's master/detail
    // filtration needs filtering on.
    dataSet->SetFiltered(true);
    refresh.Run();
}
