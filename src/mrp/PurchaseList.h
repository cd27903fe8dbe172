#pragma once
// The purchase list.

// Rebuilds PurchaseList from the component table file: every component with
// a total shortage, less the components that are products; then the quantity
// constraints and the consolidation when their switches are on. Raises
// EMervaneError naming the dataset when a statement fails.
void CalculatePurchaseList();
