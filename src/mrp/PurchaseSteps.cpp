// From a component's shortage total to its purchase quantity: the lot-size
// rule's lots, each with the reason for its size, and the consolidation.

#include <cmath>
#include <numeric>

#include "mrp/internal/CalculationNotes.h"
#include "mrp/internal/ShortageChainInternal.h"
#include "platform/NumberText.h"

namespace mrp_internal {

namespace {

// True as soon as one item's comment contains the note anywhere (exact text, letter case counts);
// false for an empty list. The calculation's notes in the comments are the only record of what it
// did to the items.
bool AnyCommentHas(const std::vector<const TResultPurchase*>& items, const char* note) {
    for (const TResultPurchase* item : items) {
        if (item->Comment.find(note) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Names only the parts of the rule that matter. MultipleQuantity appears only for a discrete rule,
// and each quantity appears only when nonzero, so a zero reads as unset. For example, discrete
// with multiple 30, minimum 50 and maximum 0 gives "lot-size rule of X: discrete, MultipleQuantity
// 30, MinQuantity 50".
std::string LotRuleText(const std::string& component, const TQuantityConstraint& rule) {
    std::string text = "lot-size rule of " + component + ": ";
    text += rule.Discrete ? "discrete" : "not discrete";
    if (rule.Discrete && rule.MultipleQuantity != 0) {
        text += ", MultipleQuantity " + FloatToStr(rule.MultipleQuantity);
    }
    if (rule.MinQuantity != 0) text += ", MinQuantity " + FloatToStr(rule.MinQuantity);
    if (rule.MaxQuantity != 0) text += ", MaxQuantity " + FloatToStr(rule.MaxQuantity);
    return text;
}

namespace {

// The smallest lot the rule makes for a small remainder, 0 when it sets none.
double MinimumLot(const TQuantityConstraint& rule) {
    // A rule that is not discrete takes MinQuantity as it stands, and 0 then means no minimum.
    if (!rule.Discrete) return rule.MinQuantity;
    if (rule.MinQuantity > 0 && rule.MultipleQuantity > 0) {
        // A discrete rule rounds the minimum up to a whole multiple: MinQuantity 50 with
        // MultipleQuantity 30 gives ceil(1.67) * 30 = 60.
        return std::ceil(rule.MinQuantity / rule.MultipleQuantity) * rule.MultipleQuantity;
    }
    // A discrete rule without both a positive minimum and a positive multiple sets no minimum lot.
    return 0;
}

// "lot 2: 60 pcs for the remaining 30 pcs, raised by 30 pcs to the minimum lot"
std::string LotText(const TQuantityConstraint& rule, size_t number, double remainder, double lot,
                    const std::string& units) {
    const std::string head = "lot " + IntToStr(static_cast<int64_t>(number)) + ": ";
    // The lot equals what is left, within SameQuantity's tolerance, so it simply covers the
    // remainder.
    if (SameQuantity(lot, remainder))
        return head + "the remaining " + QuantityWithUnits(lot, units);
    // A lot below the remainder leaves the rest to later lots.
    if (lot < remainder) {
        return head + QuantityWithUnits(lot, units) + " of the remaining " +
               QuantityWithUnits(remainder, units) + ": the largest lot the rule allows";
    }
    const std::string raised = QuantityWithUnits(lot - remainder, units);
    std::string text = head + QuantityWithUnits(lot, units) + " for the remaining " +
                       QuantityWithUnits(remainder, units) + ", raised by " + raised;
    const double minimum = MinimumLot(rule);
    // The minimum is named only when the lot is that minimum and the remainder was below it.
    // Remainder 30 with MinQuantity 50 and multiple 30 gives lot 60, "raised by 30 pcs to the
    // minimum lot".
    if (minimum > 0 && SameQuantity(lot, minimum) && remainder < minimum) {
        return text + " to the minimum lot";
    }
    // Otherwise the raise is put down to rounding up to the multiple. For example, remainder 70
    // with multiple 30 gives lot 90, raised by 20.
    if (rule.Discrete && rule.MultipleQuantity > 0) {
        return text + " to a whole multiple of " + FloatToStr(rule.MultipleQuantity);
    }
    return text;
}

// Each lot is described against the shortage less the lots before it. With shortage 100 and lots
// 60, 60 the remainders are 100 and 40, so lot 2 reads "60 for the remaining 40, raised by 20".
void AddLots(std::vector<TPurchaseStep>& steps, const TQuantityConstraint& rule, double shortage,
             const std::vector<double>& lots, const std::string& units) {
    double covered = 0;
    for (size_t index = 0; index < lots.size(); ++index) {
        const double remainder = shortage - covered;
        steps.push_back({TPurchaseStepKind::Lot, lots[index],
                         LotText(rule, index + 1, remainder, lots[index], units)});
        covered += lots[index];
    }
}

// Lots 60 and 60 give "60 + 60 = " followed by the sum with its units.
std::string SumText(const std::vector<double>& lots, double sum, const std::string& units) {
    std::string text;
    for (double lot : lots) {
        if (!text.empty()) text += " + ";
        text += FloatToStr(lot);
    }
    return text + " = " + QuantityWithUnits(sum, units);
}

}  // namespace

// items must not be empty, because the first item's ShortageTotal is taken for all of them. The
// steps run in this order: the shortage total; the rule; its lots, when it was applied; the
// consolidation, when there are several lots; the listed quantity; and a note when the list
// disagrees with the lot sum.
std::vector<TPurchaseStep> ExplainPurchaseQuantity(const std::vector<const TResultPurchase*>& items,
                                                   const TQuantityConstraint* rule,
                                                   const std::string& component,
                                                   const std::string& units) {
    const double shortage = items.front()->ShortageTotal;
    double listed = 0;
    // listed is what the purchase list actually holds for the component. It is compared below with
    // what the steps themselves give.
    for (const TResultPurchase* item : items) listed += item->PurchaseQuantity;
    std::vector<TPurchaseStep> steps;
    steps.push_back({TPurchaseStepKind::ShortageTotal, shortage,
                     "shortage total: " + QuantityWithUnits(shortage, units)});

    // Unless an applied rule replaces it, the shortage stands as one lot, and then no
    // consolidation step follows.
    std::vector<double> lots{shortage};
    if (rule == nullptr) {
        steps.push_back({TPurchaseStepKind::Rule, shortage, "no lot-size rule for " + component});
    } else {
        const std::vector<double> ruled = ConstrainQuantityByRule(*rule, shortage);
        const bool unchanged = ruled.size() == 1 && SameQuantity(ruled[0], shortage);
        // Whether the rule was applied is read from the notes the calculation wrote into the
        // items' comments.
        const bool applied = AnyCommentHas(items, kConstrainedPurchaseNote) ||
                             AnyCommentHas(items, kSplitPurchaseNote);
        // A rule that returns the shortage as a single unchanged lot is reported as leaving it as
        // it is, whether or not it was applied.
        if (unchanged) {
            steps.push_back({TPurchaseStepKind::Rule, shortage,
                             LotRuleText(component, *rule) + ": it leaves " +
                                 QuantityWithUnits(shortage, units) + " as it is"});
        } else if (applied) {
            steps.push_back({TPurchaseStepKind::Rule, shortage, LotRuleText(component, *rule)});
            lots = ruled;
            AddLots(steps, *rule, shortage, lots, units);
        } else {
            steps.push_back({TPurchaseStepKind::Rule, shortage,
                             LotRuleText(component, *rule) +
                                 ": not applied (quantity constraints were switched "
                                 "off for the calculation)"});
        }
    }
    const double lotSum = std::accumulate(lots.begin(), lots.end(), 0.0);
    if (lots.size() > 1) {
        // With several lots, the consolidation note tells whether they were fused into one item or
        // stayed separate purchase items.
        if (AnyCommentHas(items, kConsolidatedPurchaseNote)) {
            steps.push_back(
                {TPurchaseStepKind::Consolidation, lotSum,
                 "consolidated into one purchase item: " + SumText(lots, lotSum, units)});
        } else {
            steps.push_back({TPurchaseStepKind::Consolidation, lotSum,
                             "not consolidated: " + IntToStr(static_cast<int64_t>(lots.size())) +
                                 " purchase items, " + SumText(lots, lotSum, units)});
        }
    }
    std::string total = "purchase quantity: " + QuantityWithUnits(listed, units);
    if (SameQuantity(listed, shortage)) {
        total += ", the shortage total";
    } else if (SameQuantity(listed, lotSum) && listed > shortage) {
        total += " = shortage total " + QuantityWithUnits(shortage, units) + " + " +
                 QuantityWithUnits(listed - shortage, units) + " from the lot sizes";
    }
    steps.push_back({TPurchaseStepKind::PurchaseQuantity, listed, total});
    // A gap between the list and the lot sum is not explained by these steps, so it is reported as
    // a later edit or a rule change.
    if (!SameQuantity(listed, lotSum)) {
        steps.push_back({TPurchaseStepKind::Note, listed,
                         "the purchase list holds " + QuantityWithUnits(listed, units) +
                             ", not the " + QuantityWithUnits(lotSum, units) +
                             " these steps give: the list was edited, or the lot-size rule "
                             "changed, after the calculation"});
    }
    return steps;
}

}  // namespace mrp_internal
