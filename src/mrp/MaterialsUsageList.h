#pragma once
// The materials usage list: every distinct component of the bills of
// materials with its total stock, and the products using each.

// Rebuilds UniqueComponents (every distinct component of the bills of
// materials, by its statement, with its total stock from
// NimbQueryDataSetQryStocks2) and UniqueComponentsProducts (the products
// using each component, by its statement; without bill lines or products
// it is opened empty, as that join has no row). Each step reports its own failure through
// Dialogs() and the other step still runs; nothing propagates.
void CalculateUniqueComponents();
void FillUniqueComponents();
void CalculateUniqueComponentsProducts();
