/*
 * A row of buttons for the chosen TNavigateButtons flags, acting on the dataset behind a grid's
 * model. Press runs the matching dataset or grid action, and UpdateButtons then sets which buttons
 * are enabled. UpdateButtons also runs when the model reports a state change, a row change or a
 * reset, so the buttons follow changes made elsewhere.
 */
#include "shell/DBNavigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "recordbuffer/DataSet.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/GuardedCall.h"

namespace {

struct TButtonInfo {
    TNavigateButton Button;
    const char* Caption;
    const char* Hint;
};

// The order of the table is the left-to-right button order, and a button's index here is its slot
// in buttonWidgets_.
constexpr TButtonInfo kButtonInfo[10] = {
    {nbFirst, "|<", "First"},       {nbPrior, "<", "Prior"},
    {nbNext, ">", "Next"},          {nbLast, ">|", "Last"},
    {nbInsert, "+", "Insert"},      {nbDelete, "-", "Delete"},
    {nbEdit, "Edit", "Edit"},       {nbPost, "Post", "Post"},
    {nbCancel, "Cancel", "Cancel"}, {nbRefresh, "Refresh", "Refresh"},
};

// Finds a button's slot by searching the table in order.
int SlotOf(TNavigateButton button) {
    for (int slot = 0; slot < 10; ++slot) {
        if (kButtonInfo[slot].Button == button) return slot;
    }
    return 0;
}

}  // namespace

TDBNavigator::TDBNavigator(const QString& name, TDataGrid* grid, TNavigateButtons buttons,
                           QWidget* parent)
    : QWidget(parent), grid_(grid), buttons_(buttons) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int slot = 0; slot < 10; ++slot) {
        const TButtonInfo& info = kButtonInfo[slot];
        // Buttons not in the chosen flags are never made, so their slots stay empty and
        // UpdateButtons skips them.
        if ((buttons_ & info.Button) == 0) continue;
        auto* button = new QPushButton(QString::fromUtf8(info.Caption), this);
        button->setObjectName(name + QString::fromUtf8(info.Hint));
        button->setToolTip(QString::fromUtf8(info.Hint));
        // NoFocus keeps a click from taking keyboard focus away from the grid.
        button->setFocusPolicy(Qt::NoFocus);
        const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
        // The width is the caption's width plus 14, but never under 28. Short captions such as
        // "|<" get 28, and longer ones such as "Refresh" get their text width plus 14.
        button->setFixedWidth(std::max(28, textWidth + 14));
        const TNavigateButton which = info.Button;
        connect(button, &QPushButton::clicked, this, [this, which]() { Press(which); });
        layout->addWidget(button);
        buttonWidgets_[slot] = button;
    }
    layout->addStretch(1);
    TDataGridModel* model = grid_->GridModel();
    // These signals keep the enabled states current when the dataset is moved or edited from
    // outside the navigator.
    connect(model, &TDataGridModel::DataSetStateChanged, this, &TDBNavigator::UpdateButtons);
    connect(model, &TDataGridModel::CurrentRowChanged, this, &TDBNavigator::UpdateButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &TDBNavigator::UpdateButtons);
    UpdateButtons();
}

QPushButton* TDBNavigator::Button(TNavigateButton button) const {
    return buttonWidgets_[SlotOf(button)];
}

void TDBNavigator::Press(TNavigateButton button) {
    // A call for a button that is not shown does nothing. After an action, the enabled states are
    // recomputed.
    if ((buttons_ & button) == 0) return;
    GuardedCall([&]() { Act(button); });
    UpdateButtons();
}

void TDBNavigator::Act(TNavigateButton button) {
    TDataGridModel* model = grid_->GridModel();
    TDataSet* dataSet = model->DataSet();
    if (dataSet == nullptr || !dataSet->Active()) return;
    switch (button) {
        case nbFirst:
            dataSet->First();
            break;
        case nbPrior:
            dataSet->Prior();
            break;
        case nbNext:
            dataSet->Next();
            break;
        case nbLast:
            dataSet->Last();
            break;
        case nbInsert:
            model->InsertRecord();
            break;
        case nbDelete:
            // Deleting goes through the grid, which asks for confirmation before removing the
            // current record.
            grid_->ConfirmAndDeleteCurrent();
            break;
        case nbEdit:
            dataSet->Edit();
            break;
        case nbPost:
            // Post in browse state does nothing, so a stray press does not go to the dataset.
            if (dataSet->State() == TDataSetState::Edit ||
                dataSet->State() == TDataSetState::Insert) {
                dataSet->Post();
            }
            break;
        case nbCancel:
            dataSet->Cancel();
            break;
        case nbRefresh:
            dataSet->Refresh();
            break;
    }
}

void TDBNavigator::UpdateButtons() {
    const TDataSet* dataSet = grid_->GridModel()->DataSet();
    const bool active = dataSet != nullptr && dataSet->Active();
    const bool editing = active && (dataSet->State() == TDataSetState::Edit ||
                                    dataSet->State() == TDataSetState::Insert);
    // Example: an active, empty dataset in browse state enables only Insert and Refresh; an
    // inactive or missing dataset disables every button.
    const bool hasRecord = active && !dataSet->IsEmpty();
    for (int slot = 0; slot < 10; ++slot) {
        QPushButton* button = buttonWidgets_[slot];
        if (button == nullptr) continue;
        bool enabled = active;
        switch (kButtonInfo[slot].Button) {
            case nbFirst:
            case nbPrior:
            case nbNext:
            case nbLast:
                enabled = hasRecord;
                break;
            case nbDelete:
                // Delete also stays enabled while editing, so a record being inserted into an
                // empty dataset can still be deleted.
                enabled = hasRecord || editing;
                break;
            case nbEdit:
                // Edit is disabled while an edit or insert is already under way.
                enabled = hasRecord && !editing;
                break;
            case nbPost:
            case nbCancel:
                enabled = editing;
                break;
            case nbInsert:
            case nbRefresh:
                enabled = active;
                break;
        }
        button->setEnabled(enabled);
    }
}
