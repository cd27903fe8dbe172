/*
 * Runs the explain and buildable commands on the installed data module and prints their results to
 * the output stream. explain turns ExplainShortage's result into chain nodes, printed as an
 * indented tree or, with --csv, as a table. buildable prints CalculateBuildableQuantity's result
 * as summary lines followed by a table of material uses. Every table value goes through
 * TableFileValue, so the columns have the same form as PrintTable's.
 */
#include "cli/ExplainCommands.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliTables.h"
#include "mrp/BuildableQuantity.h"
#include "mrp/ShortageChain.h"
#include "planning/DataModuleMervaneDatabase.h"
#include "platform/NumberText.h"
#include "recordbuffer/Variant.h"

namespace {

// A number column: empty when the line has no such quantity.
std::string Number(bool present, double value) {
    // An absent quantity still gives an empty column, so every line keeps the header's column
    // count.
    return present ? TableFileValue(TVariant(value), TFieldType::Float) : std::string();
}

std::string Text(const std::string& value) {
    return TableFileValue(TVariant(value), TFieldType::String);
}

void PrintTree(std::ostream& out, const std::vector<TChainNode>& nodes) {
    for (const TChainNode& node : nodes) {
        // A node of level 2 is indented by four spaces.
        out << std::string(static_cast<size_t>(node.Level) * 2, ' ') << node.Text << '\n';
    }
}

void PrintChainTable(std::ostream& out, const std::vector<TChainNode>& nodes) {
    out << "Level;Kind;Material;OrderId;Order;Product;Origin;Required;Allocated;Short;Quantity;"
           "Units;Text\n";
    for (const TChainNode& node : nodes) {
        // An OrderId of 0 gives an empty column, and the Required, Allocated and Short columns all
        // depend on HasRequired.
        out << node.Level << ';' << Text(ChainNodeKindName(node.Kind)) << ';' << Text(node.Material)
            << ';' << (node.OrderId != 0 ? IntToStr(node.OrderId) : "") << ';' << Text(node.Order)
            << ';' << Text(node.Product) << ';' << Text(node.Origin) << ';'
            << Number(node.HasRequired, node.Required) << ';'
            << Number(node.HasRequired, node.Allocated) << ';'
            << Number(node.HasRequired, node.Shortage) << ';'
            << Number(node.HasQuantity, node.Quantity) << ';' << Text(node.Units) << ';'
            << Text(node.Text) << '\n';
    }
}

void PrintBuildable(std::ostream& out, const TBuildableQuantity& result) {
    out << "Buildable now over all levels (stock of sub-assemblies used first, missing ones built "
           "from their components): ";
    // An unlimited result skips the quantity and limit lines, but the table of uses is still
    // printed.
    if (result.Unlimited) {
        out << "not limited by the stock (no purchased part is needed)\n";
    } else {
        out << QuantityWithUnits(result.Quantity, result.Units) << " of " << result.Product
            << (result.WholeUnits ? " (whole units)" : " (fractional base quantities)") << '\n';
        out << "Limited by: " << BuildableLimitText(result);
        out << '\n';
    }
    out << "Level;Material;Assembly;Needed;FromStock;Built;Stock;Units\n";
    for (const TBuildableUse& use : result.Uses) {
        out << use.Level << ';' << Text(use.Material) << ';'
            << TableFileValue(TVariant(use.Assembly), TFieldType::Boolean) << ';'
            << Number(true, use.Needed) << ';' << Number(true, use.FromStock) << ';'
            << Number(true, use.Built) << ';' << Number(true, use.Stock) << ';' << Text(use.Units)
            << '\n';
    }
}

}  // namespace

int RunExplainCommand(TCliContext& context) {
    RequireArgumentCount(context, 1, 2, "explain");
    std::string component;
    bool csv = false;
    // The first argument not starting with "--" is the component, and --csv may come before or
    // after it. A second component, as in "explain a b", or any other option is a usage error.
    for (const std::string& argument : context.Arguments) {
        if (argument == "--csv") {
            csv = true;
        } else if (component.empty() && !argument.starts_with("--")) {
            component = argument;
        } else {
            throw TCliUsageError{"unknown argument " + argument};
        }
    }
    // Reached when the only argument is --csv.
    if (component.empty()) throw TCliUsageError{"explain needs a COMPONENT"};
    const std::vector<TChainNode> nodes =
        ShortageChainNodes(ExplainShortage(DataModuleMervaneDatabase(), component));
    if (csv) {
        PrintChainTable(*context.Out, nodes);
    } else {
        PrintTree(*context.Out, nodes);
    }
    return kExitSuccess;
}

int RunBuildableCommand(TCliContext& context) {
    // The single argument is the product; buildable takes no options.
    RequireArgumentCount(context, 1, 1, "buildable");
    PrintBuildable(*context.Out,
                   CalculateBuildableQuantity(DataModuleMervaneDatabase(), context.Arguments[0]));
    return kExitSuccess;
}
