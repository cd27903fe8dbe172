#pragma once
// mervane-cli commands of the single-product calculation, the preparation of
// the active orders and the validations: single, append-orders,
// append-order, append-product, move-order, validate-orders, validate-data.
// Each runs the window's procedure (mrp/SingleMRP.h, mrp/MRPPreparation.h,
// mrp/Validation.h) inside the session start-up and close; changed active
// orders reach the data folder through the closing session save, and the
// MRP log goes to standard output.

#include "cli/CliContext.h"

// single PRODUCT [QUANTITY]: selects the product in the single-product list
// (with QUANTITY as its target quantity, in the program's number format),
// calculates it and prints its SingleMRPComponents rows and then its
// SingleMRPFooter row, each as a table in the table-file format (header
// line, then one line per row; LF line ends), separated by one empty line.
// Exit 1 when the product is unknown or the calculation failed.
int RunSingleCommand(TCliContext& context);

// append-orders: "Append All Orders" with its question.
int RunAppendOrdersCommand(TCliContext& context);
// append-order ORDER: "Append Selected Order" on the first Orders row whose
// Order is ORDER (exit 1 when there is none).
int RunAppendOrderCommand(TCliContext& context);
// append-product PRODUCT: "Append Selected Product " on the first Products
// row whose Product is PRODUCT (exit 1 when there is none).
int RunAppendProductCommand(TCliContext& context);
// move-order ID POSITION: moves the active order whose MultipleMRPProductsId
// is ID to the 1-based POSITION (exit 1 when there is no such order).
int RunMoveOrderCommand(TCliContext& context);

// validate-orders / validate-data: the two validation commands with their
// question; exit 1 when the validation failed, 0 when it passed or the
// question was answered Cancel.
int RunValidateOrdersCliCommand(TCliContext& context);
int RunValidateDataCliCommand(TCliContext& context);
