/*
 * Runs the single-product calculation, the preparation of the active orders and the validations
 * from the command line. Most commands check their argument count, then use LocateOrFail to make
 * the named record current, because the window procedures they call work on the current row. Bad
 * arguments raise TCliUsageError. The single command also prints its result datasets to
 * context.Out.
 */
#include "cli/MRPPreparationCommands.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/CliArguments.h"
#include "cli/CliTables.h"
#include "mrp/MRPPreparation.h"
#include "mrp/SingleMRP.h"
#include "mrp/Validation.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "planning/SharedState.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

// StrToIntStrict gives no value for text that is not a whole number. The name starts the message,
// as in "ID must be a whole number: x".
int32_t WholeNumberArgument(const std::string& text, const char* name) {
    const std::optional<int32_t> value = StrToIntStrict(text);
    if (!value) throw TCliUsageError{std::string(name) + " must be a whole number: " + text};
    return *value;
}

int ValidationExit(const std::optional<bool>& result) {
    // Only an explicit false result fails. A result with no value, such as a question answered
    // Cancel, exits with success.
    return result.has_value() && !*result ? kExitFailure : kExitSuccess;
}

// Why the single-product calculation of the product failed. A product
// without bill lines makes its component statement join an empty selection,
// which the engine reports only as a failed query; say what the planner can
// repair instead.
std::string SingleFailureReason(const std::string& product, const std::string& error) {
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    // Boms is tested only after Locate has moved Products to the product. When the product is not
    // found, or Boms has rows, the engine's own error text is returned unchanged.
    if (module.Products.Locate("Product", TVariant(product)) && module.Boms.IsEmpty()) {
        return "the product has no lines in the bill of materials (table \"Boms\").";
    }
    return error;
}

}  // namespace

int RunSingleCommand(TCliContext& context) {
    RequireArgumentCount(context, 1, 2, "single");
    const std::string& product = context.Arguments[0];
    // Without a second argument, the quantity stays unset and the row's target quantity is left as
    // it is.
    std::optional<double> quantity;
    if (context.Arguments.size() == 2) {
        quantity = StrToFloatStrict(context.Arguments[1]);
        if (!quantity) throw TCliUsageError{"QUANTITY must be a number: " + context.Arguments[1]};
    }
    TDataModuleMervaneDatabase& module = DataModuleMervaneDatabase();
    TNimbQueryDataSet& products = module.SingleMRPProducts;
    // The single-product list is filled before the product is looked up in it.
    AppendProductsToSingleMRPProducts();
    {
        // Selecting the product and typing its quantity calculate nothing
        // yet; the one calculation below is the "Calculate" command.
        TCalculationInProgressGuard selecting;
        LocateOrFail(products, "Product", TVariant(product),
                     "The product " + product + " is not in the table \"Products\".");
        if (quantity) {
            // Edit, set and Post write the target quantity into the row that LocateOrFail has just
            // made current.
            products.Edit();
            products.FieldByName("ProductTargetQuantity").SetAsFloat(*quantity);
            products.Post();
        }
    }
    const TSingleMRPOutcome outcome = RunSingleMRPCalculation();
    if (outcome.Failed) {
        // When the procedure has already shown its own message, no second one is written. The exit
        // status is a failure in both cases.
        if (!outcome.MessageShown) {
            *context.Err << "Error: The single-product calculation of the product " << product
                         << " failed: " << SingleFailureReason(product, outcome.Error) << "\n";
        }
        return kExitFailure;
    }
    // The components table comes first, then one empty line, then the footer table.
    PrintTable(*context.Out, module.SingleMRPComponents);
    *context.Out << '\n';
    PrintTable(*context.Out, module.SingleMRPFooter);
    return kExitSuccess;
}

int RunAppendOrdersCommand(TCliContext& context) {
    RequireArgumentCount(context, 0, 0, "append-orders");
    RunAppendAllOrdersCommand();
    return kExitSuccess;
}

int RunAppendOrderCommand(TCliContext& context) {
    RequireArgumentCount(context, 1, 1, "append-order");
    const std::string& order = context.Arguments[0];
    LocateOrFail(DataModuleMervaneDatabase().Orders, "Order", TVariant(order),
                 "The order " + order + " is not in the table \"Orders\".");
    // AppendCurrentOrderToCalculation acts on the current Orders row, which is why the order is
    // located first.
    AppendCurrentOrderToCalculation();
    return kExitSuccess;
}

int RunAppendProductCommand(TCliContext& context) {
    RequireArgumentCount(context, 1, 1, "append-product");
    const std::string& product = context.Arguments[0];
    LocateOrFail(DataModuleMervaneDatabase().Products, "Product", TVariant(product),
                 "The product " + product + " is not in the table \"Products\".");
    AppendProductToCalculation();
    return kExitSuccess;
}

int RunMoveOrderCommand(TCliContext& context) {
    RequireArgumentCount(context, 2, 2, "move-order");
    // Both numbers are parsed before the lookup, so a bad POSITION is a usage error even when the
    // ID does not exist.
    const int32_t id = WholeNumberArgument(context.Arguments[0], "ID");
    const int32_t position = WholeNumberArgument(context.Arguments[1], "POSITION");
    LocateOrFail(DataModuleMervaneDatabase().MultipleMRPProducts, "MultipleMRPProductsId",
                 TVariant(id),
                 "There is no active order with MultipleMRPProductsId " + std::to_string(id) + ".");
    // MoveProductOrder moves the active-order row that the lookup above made current.
    MoveProductOrder(position);
    return kExitSuccess;
}

int RunValidateOrdersCliCommand(TCliContext& context) {
    RequireArgumentCount(context, 0, 0, "validate-orders");
    return ValidationExit(RunValidateOrdersCommand());
}

int RunValidateDataCliCommand(TCliContext& context) {
    RequireArgumentCount(context, 0, 0, "validate-data");
    return ValidationExit(RunValidateDataCommand());
}
