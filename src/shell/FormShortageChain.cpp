/*
 * Builds a non-modal dialog that shows a list of chain lines as a tree, with each line's text
 * first and its quantities in their own right-aligned columns. The constructor lays out a wrapping
 * heading, the tree and a Close button. ShowChain rebuilds the tree from the lines in order, using
 * each line's level to pick its parent, expands every branch and selects the first row. MakeItem
 * turns one line into a row and sets the text column bold on the lines that carry the result.
 */
#include "shell/FormShortageChain.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/NumberText.h"
#include "shell/QtText.h"

namespace {

// Column indexes of the tree; kColumns comes last, so it equals the column count. The loops over
// kRequired..kQuantity rely on the number columns standing next to each other.
enum TColumn { kText, kRequired, kAllocated, kShort, kQuantity, kUnits, kColumns };

// A line without the quantity gets an empty cell, not a zero, so a value that does not apply is
// not mistaken for 0.
QString Number(bool present, double value) {
    return present ? ToQString(FloatToStr(value)) : QString();
}

QTreeWidgetItem* MakeItem(const TChainNode& node) {
    auto* item = new QTreeWidgetItem();
    item->setText(kText, ToQString(node.Text));
    item->setToolTip(kText, ToQString(node.Text));
    item->setText(kRequired, Number(node.HasRequired, node.Required));
    // Allocated and Short use the HasRequired flag too, so the three requirement cells are either
    // all filled or all blank.
    item->setText(kAllocated, Number(node.HasRequired, node.Allocated));
    item->setText(kShort, Number(node.HasRequired, node.Shortage));
    item->setText(kQuantity, Number(node.HasQuantity, node.Quantity));
    item->setText(kUnits, ToQString(node.Units));
    for (int column = kRequired; column <= kQuantity; ++column) {
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The lines that carry the answer stand out: the shortage totals and
    // the purchase quantity.
    if (node.Kind == TChainNodeKind::Component || node.Kind == TChainNodeKind::Purchase ||
        (node.Kind == TChainNodeKind::Shortage && node.Level <= 1)) {
        QFont font = item->font(kText);
        font.setBold(true);
        item->setFont(kText, font);
    }
    return item;
}

}  // namespace

TFormShortageChain::TFormShortageChain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormShortageChain"));
    setWindowTitle(QStringLiteral("Why this quantity?"));
    setModal(false);
    auto* box = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("LabelShortageChain"));
    heading_->setWordWrap(true);
    box->addWidget(heading_);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeViewShortageChain"));
    tree_->setColumnCount(kColumns);
    tree_->setHeaderLabels({QStringLiteral("Derivation"), QStringLiteral("Required"),
                            QStringLiteral("Allocated"), QStringLiteral("Short"),
                            QStringLiteral("Quantity"), QStringLiteral("Units")});
    tree_->setAlternatingRowColors(true);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(kText, QHeaderView::Stretch);
    box->addWidget(tree_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close only hides the window, so the same dialog and tree are reused by the next ShowChain.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    box->addWidget(buttons);
    resize(1100, 600);
}

void TFormShortageChain::ShowChain(const std::string& component,
                                   const std::vector<TChainNode>& nodes) {
    setWindowTitle(ToQString("Why this quantity? - " + component));
    heading_->setText(
        ToQString("How the shortage of " + component +
                  " comes about, order by order in priority order, up to the orders entered by "
                  "the planner, and how it becomes the purchase quantity (results of the last "
                  "calculation)."));
    tree_->clear();
    std::vector<QTreeWidgetItem*> parents;  // the last item of every level
    for (const TChainNode& node : nodes) {
        QTreeWidgetItem* item = MakeItem(node);
        // The level is clamped to 0 from below and to the current depth from above, so a line can
        // go at most one level deeper than the line before it. For example, levels 0, 1, 3 put the
        // third line at depth 2, under the second line. A negative level becomes a top-level line.
        const size_t level = std::min(static_cast<size_t>(std::max(node.Level, 0)), parents.size());
        // Cutting the stack back leaves parents.back() as the last item one level up, which is
        // this line's parent.
        parents.resize(level);
        if (parents.empty()) {
            tree_->addTopLevelItem(item);
        } else {
            parents.back()->addChild(item);
        }
        parents.push_back(item);
    }
    tree_->expandAll();
    // Only Required through Units are fitted to their contents; the text column takes the stretch
    // set in the constructor.
    for (int column = kRequired; column < kColumns; ++column) tree_->resizeColumnToContents(column);
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}
