#pragma once
// Pieces of the shortage chain shared by its files and tests. Internal to
// the mrp library.

#include <string>
#include <vector>

#include "mrp/ConstraintsAndConsolidation.h"
#include "mrp/MRPResults.h"
#include "mrp/ShortageChain.h"

namespace mrp_internal {

// Equal to 1e-9 of the larger magnitude (at least 1e-9): sums of the same
// quantities taken in another order may differ in the last digits.
bool SameQuantity(double left, double right);

// "lot-size rule of X: discrete, MultipleQuantity 5, MinQuantity 10": the
// rule with the limits it sets.
std::string LotRuleText(const std::string& material, const TQuantityConstraint& rule);

// The steps from the shortage total of a component to what its purchase
// items hold: the shortage total, the lot-size rule (rule, or nullptr when
// the component has none) and each lot it makes, the consolidation, the
// purchase quantity, and a note where the list differs from what these
// steps give. items are the component's purchase items in identifier order
// (at least one); units are the component's.
std::vector<TPurchaseStep> ExplainPurchaseQuantity(const std::vector<const TResultPurchase*>& items,
                                                   const TQuantityConstraint* rule,
                                                   const std::string& component,
                                                   const std::string& units);

}  // namespace mrp_internal
