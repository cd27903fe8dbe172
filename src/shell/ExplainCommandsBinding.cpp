/*
 * Wires the two "Why?" buttons and the multi-level buildable label onto the main window. Each
 * button reads a code field of its grid's current record and, when that code is not empty, shows
 * its shortage chain in a single chain window that is created on first use as a child of the form.
 * The label is recalculated by a zero-interval single-shot timer. The footer grid's reset, insert,
 * remove and change signals restart that timer, so a burst of changes gives one update, and the
 * timer retries every 50 ms while a calculation is running.
 */
#include "shell/ExplainCommandsBinding.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "mrp/BuildableQuantity.h"
#include "mrp/ShortageChain.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "shell/DataGrid.h"
#include "shell/DataGridModel.h"
#include "shell/FormMain.h"
#include "shell/FormShortageChain.h"
#include "shell/QtText.h"

namespace {

// The Component of the grid's current record; empty when it has none.
std::string CurrentCode(TFormMain& form, const char* gridName, const char* field) {
    // It returns empty for no dataset, an inactive one or an empty one, and also when the field
    // itself is empty; callers treat all of these as nothing to explain.
    TDataSet* dataset = form.Grid(gridName)->GridModel()->DataSet();
    if (dataset == nullptr || !dataset->Active() || dataset->IsEmpty()) return std::string();
    return dataset->FieldByName(field).AsString();
}

void ExplainCurrentRow(TFormMain& form, const char* gridName) {
    const std::string component = CurrentCode(form, gridName, "Component");
    if (component.empty()) {
        Dialogs().ShowMessage("There is no component in the current row to explain.");
        return;
    }
    // The chain is built afresh from the data module on each click; nothing is kept between
    // clicks.
    const TShortageChain chain = ExplainShortage(DataModuleMervaneDatabase(), component);
    TFormShortageChain& window = ShortageChainWindow(form);
    window.ShowChain(component, ShortageChainNodes(chain));
    // Showing, raising and activating brings the window to the front even when it is already open
    // behind the main window.
    window.show();
    window.raise();
    window.activateWindow();
}

// The second line of the label keeps the two figures apart.
constexpr const char* kOneLevelNote =
    "\n(The \"Quantity That Can Be Produced\" above counts only the stock of the direct "
    "components; this one also builds missing sub-assemblies from their own components.)";

// For a limited result this gives "...: <quantity with units> of <product>; limited by <limit
// text>." followed by the note; the "limited by" part is left out when Limiting is empty.
std::string BuildableText(const TBuildableQuantity& result) {
    std::string text = "Buildable now over all levels (multi-level): ";
    if (result.Unlimited) {
        text += "not limited by the stock (no purchased part is needed).";
    } else {
        text += QuantityWithUnits(result.Quantity, result.Units) + " of " + result.Product;
        if (!result.Limiting.empty()) text += "; limited by " + BuildableLimitText(result);
        text += ".";
    }
    return text + kOneLevelNote;
}

// Works the label out for the current product of DBGridSingleMRPProducts.
void UpdateMultiLevelBuildable(TFormMain& form, TBuildableInputsCache& inputs) {
    auto* label = form.findChild<QLabel*>(QStringLiteral("LabelMultiLevelBuildable"));
    // The label is looked up by name on every update, so a form without it turns the update into a
    // no-op.
    if (label == nullptr) return;
    const std::string product = CurrentCode(form, "DBGridSingleMRPProducts", "Product");
    if (product.empty()) {
        label->setText(QStringLiteral("Buildable now over all levels (multi-level): no product."));
        return;
    }
    // A failing calculation is written into the label instead of being raised, because this runs
    // from a timer with no caller to catch it.
    try {
        label->setText(ToQString(BuildableText(
            CalculateBuildableQuantity(inputs.Inputs(DataModuleMervaneDatabase()), product))));
    } catch (const std::exception& error) {
        label->setText(ToQString("Buildable now over all levels (multi-level) of " + product +
                                 ": not known. " + error.what()));
    }
}

}  // namespace

TFormShortageChain& ShortageChainWindow(TFormMain& form) {
    auto* window = form.findChild<TFormShortageChain*>(QStringLiteral("FormShortageChain"));
    // The new window is parented to the form, which then owns it and deletes it with itself.
    if (window == nullptr) window = new TFormShortageChain(&form);
    return *window;
}

void BindExplainCommands(TFormMain& form) {
    form.SetCommand("ButtonWhyPurchaseListClick",
                    [&form]() { ExplainCurrentRow(form, "DBGridPurchaseList"); });
    form.SetCommand("ButtonWhyMultipleMRPComponentsSummaryClick",
                    [&form]() { ExplainCurrentRow(form, "DBGridMultipleMRPComponentsSummary"); });

    // Every change of the footer (a single-product calculation, which also
    // runs when another product becomes current) schedules one update for
    // when the calculation has returned to the event loop.
    auto* timer = new QTimer(&form);
    timer->setSingleShot(true);
    timer->setInterval(0);
    // The window's own inputs, read again only when a table has changed.
    auto inputs = std::make_shared<TBuildableInputsCache>();
    // The form is the context object, so the slot stops being called once the form is destroyed.
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, inputs]() {
        if (CalculationInProgress) {
            // While a calculation is still running, the update is retried in 50 ms, so the label
            // is never worked out in the middle of one.
            timer->start(50);
            return;
        }
        UpdateMultiLevelBuildable(form, *inputs);
    });
    QAbstractItemModel* footer = form.Grid("DBGridSingleMRPFooter")->model();
    // Restarting an active single-shot timer postpones it, so several signals during one
    // calculation end in a single update.
    const auto schedule = [timer]() { timer->start(0); };
    QObject::connect(footer, &QAbstractItemModel::modelReset, timer, schedule);
    QObject::connect(footer, &QAbstractItemModel::rowsInserted, timer, schedule);
    QObject::connect(footer, &QAbstractItemModel::rowsRemoved, timer, schedule);
    QObject::connect(footer, &QAbstractItemModel::dataChanged, timer, schedule);
    // The start-up has calculated the first product before the binding.
    schedule();
}
