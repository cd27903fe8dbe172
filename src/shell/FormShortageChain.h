#pragma once
// TFormShortageChain: the "Why?" window, a tree of the derivation chain of
// one component (mrp/ShortageChain.h): its shortage with every order's
// requirement in priority order, why each short sub-assembly is made, and
// the steps to the purchase quantity. Every line shows its text; the
// quantities of a line also stand in their own columns, so they can be read
// down a column. The window does not block the main window, so the planner
// can keep both in view; showing another chain replaces the tree.

#include <QDialog>
#include <string>
#include <vector>

#include "mrp/ShortageChain.h"

class QLabel;
class QTreeWidget;

class TFormShortageChain : public QDialog {
    Q_OBJECT

  public:
    explicit TFormShortageChain(QWidget* parent = nullptr);

    // Fills the tree from the lines (their levels make the tree) with every
    // branch expanded, and names the component in the caption.
    void ShowChain(const std::string& component, const std::vector<TChainNode>& nodes);

    QTreeWidget* Tree() const { return tree_; }

  private:
    QLabel* heading_;
    QTreeWidget* tree_;
};
