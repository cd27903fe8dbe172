#pragma once
// Binds the explanations to the main window:
//   ButtonWhyPurchaseListClick                  the current row of DBGridPurchaseList
//   ButtonWhyMultipleMRPComponentsSummaryClick  the current row of
//                                               DBGridMultipleMRPComponentsSummary
// each (also from the right-click menu of its grid) shows the derivation
// chain of the row's component (mrp/ShortageChain.h) in the window's
// TFormShortageChain; and the label LabelMultiLevelBuildable of the
// single-product page follows the product calculated there with its
// multi-level buildable quantity (mrp/BuildableQuantity.h), worked out after
// each single-product calculation has finished (never inside one), from
// the tables read once and again only after one of them has changed.
//
// The data module must be installed while the window runs the commands.

class TFormMain;
class TFormShortageChain;

void BindExplainCommands(TFormMain& form);

// The "Why?" window of the main window (created on first use).
TFormShortageChain& ShortageChainWindow(TFormMain& form);
