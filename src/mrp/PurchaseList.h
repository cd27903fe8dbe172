#pragma once
// The purchase list.

// Rebuilds PurchaseList from the component table file by the statement of
// PurchaseList: every component with a total shortage, less the components
// that are products (NimbQueryDataSetListOfProducts); then the quantity
// constraints and the consolidation when their switches are on. Raises
// EMervaneError naming the dataset when a statement fails.
void CalculatePurchaseList();
