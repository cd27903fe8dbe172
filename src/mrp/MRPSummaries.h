#pragma once
// The requirement summaries of the multiple-product calculation: one row per
// component (MultipleMRPComponentsSummary) and one row per active order and
// component (MultipleMRPProductsSummary, the detail of the first). Both are
// single statements over the table files of MultipleMRPComponents and
// MultipleMRPProducts, which the calculation writes before it calls them.

// Runs the component summary statement and goes to its first row. Raises
// EMervaneError naming the dataset when the statement fails.
void CalculateMultipleMRPComponentsSummary();

// Runs the order/component summary statement and goes to its first row.
// Raises EMervaneError naming the dataset when the statement fails. Without
// active orders or without component rows (the datasets as the calculation
// left them) the statement is not run and the summary is opened empty.
void CalculateMultipleMRPProductsSummary();
