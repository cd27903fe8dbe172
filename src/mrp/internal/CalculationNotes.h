#pragma once
// The notes the calculation adds to the comments of the orders and purchase
// list items it changes or appends. The explanation of a shortage reads an
// order's or item's history from them, so both sides use these texts.

namespace mrp_internal {

// Orders appended or raised by the explosion of dependent requirements.
inline constexpr const char kAppendedOrderNote[] =
    "Mervane: Automatically appended production order by Mervane.";
inline constexpr const char kRaisedOrderNote[] =
    "Mervane: Production quantity automatically increased by Mervane.";
// Orders changed by their lot-size rule, and orders consolidation kept.
inline constexpr const char kLotRuleOrderNote[] =
    "Mervane: Order automatically changed by Mervane.";
inline constexpr const char kConsolidatedOrderNote[] =
    "Mervane: Production quantity automatically changed by Mervane.";
// Purchase list items changed or appended by their lot-size rule, and items
// consolidation kept.
inline constexpr const char kConstrainedPurchaseNote[] =
    "Mervane: component purchase requirement automatically changed by Mervane.";
inline constexpr const char kSplitPurchaseNote[] =
    "Mervane: Automatically appended purchase list item by Mervane.";
inline constexpr const char kConsolidatedPurchaseNote[] =
    "Mervane: Purchase quantity automatically changed by Mervane.";

}  // namespace mrp_internal
