#pragma once
// The list of active production orders (MultipleMRPProducts) that the
// multiple-product calculation works on: appending orders and products to
// it, and moving an order to another position. The position is the
// priority: the calculation hands stock to the orders in ascending
// MultipleMRPProductsId, and a move renumbers the list from 1.
//
// All procedures work on the current rows of the datasets of
// DataModuleMervaneDatabase(). Questions and messages go through Dialogs();
// the grids of the five result datasets (MultipleMRPProducts,
// MultipleMRPComponents, MultipleMRPComponentsSummary,
// MultipleMRPProductsSummary, PurchaseList) are frozen while they run and
// released at the end, also after an error.

#include <string>

// Appends the current Orders row, whose product code is given, to the active
// orders, with description, base quantity and units from Products (the
// statement of NimbQueryDataSetQryProductToMultipleMRPProducts). Asks
// (Yes/No) before appending an order for a product missing from Products
// (then asks for its base quantity in an input box), for a product whose
// base quantity is null or 0, and for an order whose target quantity is null
// or 0; No abandons this order only. Other errors propagate.
void AppendOrderToCalculation(const std::string& product);

// The "Append Selected Order" command: the current Orders row, with the
// record rules of MultipleMRPProducts applied in full.
void AppendCurrentOrderToCalculation();

// Appends every (visible) row of Orders in order, each asked about
// separately, with CalculationInProgress set; Orders returns to its current
// row afterwards. Shows its opening and closing information boxes.
void AppendAllOrdersToCalculation();

// The "Append All Orders" command: asks "Are you sure you want to append
// all listed orders to the list of active production orders?" (OK/Cancel)
// and then runs AppendAllOrdersToCalculation. False when cancelled.
bool RunAppendAllOrdersCommand();

// The "Append Selected Product " command: appends the current Products row
// with its base quantity as target quantity and empty Order and Comment.
void AppendProductToCalculation();

// Moves the current active order to the 1-based position and renumbers the
// list from 1 in its new order; the component list, the summaries and the
// purchase list are emptied (their links to the old identifiers are gone).
// A position below 1 means the first, beyond the last row the last
// position; the moved order is current afterwards. An empty list is left
// as it is.
void MoveProductOrder(int position);

// The four move buttons: to the first position, one up, one down, to the
// last position.
void MoveProductOrderToBeginning();
void MoveProductOrderUpwards();
void MoveProductOrderDownwards();
void MoveProductOrderToEnd();
