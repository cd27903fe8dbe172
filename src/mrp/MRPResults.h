#pragma once
// The results of the last multiple-product calculation as plain rows: the
// active orders, their component rows and the purchase list, as the
// calculation saved them to their table files (MultipleMRPProducts,
// MultipleMRPComponents and PurchaseList). The explanation of a shortage
// (ShortageChain.h) works on these rows, so it reads the results of one
// calculation together, whatever a grid shows or filters at the moment.

#include <cstdint>
#include <string>
#include <vector>

class TDataModuleMervaneDatabase;

struct TResultOrder {
    int32_t Id = 0;  // MultipleMRPProductsId: the priority, smallest first
    std::string Order;
    std::string Product;
    std::string Description;
    std::string Units;
    std::string Comment;
    double Target = 0;  // ProductTargetQuantity
};

// One component row: one bill-of-materials line of one order.
struct TResultComponent {
    int32_t OrderId = 0;
    std::string Product;
    std::string Component;
    std::string Description;
    std::string Units;
    double Required = 0;        // ComponentRequiredQuantity
    double RequiredTotal = 0;   // ComponentRequiredTotalQuantity
    double Available = 0;       // ComponentAvailableQuantity: stock left for this order
    double AvailableTotal = 0;  // ComponentAvailableTotalQuantity: the whole stock
    double Shortage = 0;        // ComponentShortageQuantity
    double ShortageTotal = 0;   // ComponentShortageTotalQuantity
};

struct TResultPurchase {
    int32_t Id = 0;
    std::string Component;
    std::string Description;
    std::string Units;
    std::string Comment;
    double ShortageTotal = 0;     // ComponentShortageTotalQuantity
    double PurchaseQuantity = 0;  // ComponentPurchaseQuantity
};

struct TMRPResults {
    std::vector<TResultOrder> Orders;          // as stored
    std::vector<TResultComponent> Components;  // as stored
    std::vector<TResultPurchase> Purchases;    // as stored
};

// Reads the three table files through the calculation's working datasets
// (MultipleMRPProducts1, MultipleMRPComponents1, PurchaseList1), which are
// closed again afterwards; the visible datasets, their cursors, filters and
// grids are not touched, and nothing is written. Raises EMervaneError naming
// the table when a file does not load.
TMRPResults ReadMRPResults(TDataModuleMervaneDatabase& module);
