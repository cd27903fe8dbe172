#pragma once
// The materials usage list (unique components) and the purchase list.

// Rebuilds UniqueComponents (every distinct component of the bills of
// materials with its total stock) and UniqueComponentsProducts (the products
// using each component). Each step reports its own failure through
// Dialogs() and the other step still runs; nothing propagates.
void CalculateUniqueComponents();
void FillUniqueComponents();
void CalculateUniqueComponentsProducts();

// Rebuilds PurchaseList from the component table file: every component with
// a total shortage, less the components that are products; then the quantity
// constraints and the consolidation when their switches are on. Raises
// EMervaneError naming the dataset when a statement fails.
void CalculatePurchaseList();
