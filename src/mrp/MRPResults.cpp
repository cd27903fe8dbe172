/*
 * Reads the saved results of the last calculation into plain rows without touching the visible
 * datasets. Each reader loads one working dataset from its table file and copies every visible row
 * by field name into a struct. The working dataset is closed again by a guard when the reader
 * returns or throws. ReadMRPResults runs the three readers in turn (orders, components, purchases)
 * with CalculationInProgress set while they load.
 */
#include "mrp/MRPResults.h"

#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "recordbuffer/DataSetGuards.h"

namespace {

// Reads the visible rows of a dataset by field name, without moving it.
class TRowReader {
  public:
    explicit TRowReader(const TDataSet& dataset) : dataset_(dataset) {}
    int Rows() const { return dataset_.VisibleRecordCount(); }
    std::string Text(int row, const char* field) const { return Value(row, field).ToString(); }
    double Number(int row, const char* field) const { return Value(row, field).ToDouble(); }
    // The stored number is truncated toward zero, so 7.0 gives 7 and 7.9 would give 7.
    int32_t Whole(int row, const char* field) const {
        return static_cast<int32_t>(Value(row, field).ToDouble());
    }

  private:
    // Reads by visible row index and field position, so the dataset's current row is never moved.
    TVariant Value(int row, const char* field) const {
        return dataset_.ReadVisibleField(row, dataset_.FieldByName(field).Index());
    }
    const TDataSet& dataset_;
};

// Loads a working dataset from its table file for the reader (the caller
// closes it); false when there is no file (no calculation has saved one),
// which is not created.
bool LoadFromTableFile(TNimbQueryDataSet& dataset) {
    // A missing file is not an error: the caller returns an empty vector and nothing is created.
    if (!FileExists(dataset.TableFilePath())) return false;
    if (dataset.LoadTable()) return true;
    // A file that exists but does not load is an error; the message names the table and carries
    // the engine's error text.
    throw EMervaneError("The table " + dataset.TableName() +
                        " could not be read, so the results of the calculation cannot be "
                        "explained: " +
                        dataset.LastErrorText());
}

std::vector<TResultOrder> ReadOrders(TNimbQueryDataSet& dataset) {
    // Closes the working dataset when the reader leaves, on the empty return, after the copy, or
    // when LoadFromTableFile throws.
    TCloseGuard close(dataset);
    if (!LoadFromTableFile(dataset)) return {};
    const TRowReader rows(dataset);
    std::vector<TResultOrder> orders;
    // Reserved from the visible row count; the loop reads exactly that many rows by index.
    orders.reserve(static_cast<size_t>(rows.Rows()));
    for (int row = 0; row < rows.Rows(); ++row) {
        orders.push_back({rows.Whole(row, "MultipleMRPProductsId"), rows.Text(row, "Order"),
                          rows.Text(row, "Product"), rows.Text(row, "ProductDescription"),
                          rows.Text(row, "ProductUnits"), rows.Text(row, "Comment"),
                          rows.Number(row, "ProductTargetQuantity")});
    }
    return orders;
}

std::vector<TResultComponent> ReadComponents(TNimbQueryDataSet& dataset) {
    TCloseGuard close(dataset);
    if (!LoadFromTableFile(dataset)) return {};
    const TRowReader rows(dataset);
    std::vector<TResultComponent> components;
    components.reserve(static_cast<size_t>(rows.Rows()));
    for (int row = 0; row < rows.Rows(); ++row) {
        components.push_back({rows.Whole(row, "MultipleMRPProductsId"), rows.Text(row, "Product"),
                              rows.Text(row, "Component"), rows.Text(row, "ComponentDescription"),
                              rows.Text(row, "ComponentUnits"),
                              rows.Number(row, "ComponentRequiredQuantity"),
                              rows.Number(row, "ComponentRequiredTotalQuantity"),
                              rows.Number(row, "ComponentAvailableQuantity"),
                              rows.Number(row, "ComponentAvailableTotalQuantity"),
                              rows.Number(row, "ComponentShortageQuantity"),
                              rows.Number(row, "ComponentShortageTotalQuantity")});
    }
    return components;
}

std::vector<TResultPurchase> ReadPurchases(TNimbQueryDataSet& dataset) {
    TCloseGuard close(dataset);
    if (!LoadFromTableFile(dataset)) return {};
    const TRowReader rows(dataset);
    std::vector<TResultPurchase> purchases;
    purchases.reserve(static_cast<size_t>(rows.Rows()));
    for (int row = 0; row < rows.Rows(); ++row) {
        purchases.push_back({rows.Whole(row, "PurchaseListId"), rows.Text(row, "Component"),
                             rows.Text(row, "ComponentDescription"),
                             rows.Text(row, "ComponentUnits"), rows.Text(row, "Comment"),
                             rows.Number(row, "ComponentShortageTotalQuantity"),
                             rows.Number(row, "ComponentPurchaseQuantity")});
    }
    return purchases;
}

}  // namespace

// If a later reader throws, the datasets read before it have already been closed by their own
// guards and the partial results are discarded.
TMRPResults ReadMRPResults(TDataModuleMervaneDatabase& module) {
    // The working datasets carry no record rules of their own; the flag
    // keeps every other reaction silent while they load.
    TFlagGuard quiet(CalculationInProgress, true);
    TMRPResults results;
    // Orders are read first, then components, then purchases. Each vector keeps the stored row
    // order, with no sorting by Id.
    results.Orders = ReadOrders(module.MultipleMRPProducts1);
    results.Components = ReadComponents(module.MultipleMRPComponents1);
    results.Purchases = ReadPurchases(module.PurchaseList1);
    return results;
}
