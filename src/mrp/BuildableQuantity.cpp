// The multi-level buildable quantity: the bill of materials below the
// product in an order where users come first, the demand of one quantity,
// and the search for the largest quantity whose demand the stock covers.

#include "mrp/BuildableQuantity.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "mrp/BomCycles.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

// The search's ceiling: the program refuses quantities beyond 1E15.
constexpr double kCeiling = 1e15;

// NaN and the infinities are not whole.
bool IsWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

// Relative slack with a floor of 1: 5 gives 1e-9, and 1e6 gives 1e-3.
double Tolerance(double value) { return 1e-9 * std::max(1.0, std::fabs(value)); }

// The materials below the product, users before what they use.
struct TStructure {
    // After BuildStructure, the index order puts users first, so every edge leads from a lower
    // index to a higher one. Levels hold the longest path from the product. Assembly marks
    // materials with lines of their own. Stock is clamped to at least 0. Whole turns false as soon
    // as one assembly's base is not a whole number, which turns off whole-number rounding
    // everywhere.
    std::vector<std::string> Materials;  // Materials[0] is the product
    std::vector<int> Levels;
    std::vector<bool> Assembly;
    std::vector<std::string> Units;
    std::vector<double> Base;  // assemblies: their base quantity
    std::vector<double> Stock;
    struct TEdge {
        int Component;
        double Quantity;
    };
    std::vector<std::vector<TEdge>> Edges;  // per assembly, in line order
    bool Whole = true;
};

// Numbers every material reachable from the product, in first-reach order.
std::unordered_map<std::string, int> Reach(
    const std::string& product,
    const std::unordered_map<std::string, std::vector<const TBuildableLine*>>& byProduct,
    std::vector<std::string>& materials) {
    // Breadth-first from the product, which gets number 0. The emplace fails for a material that
    // already has a number, so each material is numbered and queued once.
    std::unordered_map<std::string, int> numbers{{product, 0}};
    materials = {product};
    for (size_t next = 0; next < materials.size(); ++next) {
        const auto found = byProduct.find(materials[next]);
        if (found == byProduct.end()) continue;
        for (const TBuildableLine* line : found->second) {
            if (numbers.emplace(line->Component, static_cast<int>(materials.size())).second) {
                materials.push_back(line->Component);
            }
        }
    }
    return numbers;
}

// Kahn's order of the reachable graph; raises the calculation's cycle
// message when some material is on a cycle.
std::vector<int> UsersFirst(const std::vector<std::string>& materials,
                            const std::vector<std::vector<TStructure::TEdge>>& edges,
                            const std::vector<const TBuildableLine*>& reachableLines) {
    // Counts each material's incoming edges. Every material except the product was reached through
    // an edge, so without a cycle only the product starts ready and comes first. If the product is
    // itself on a cycle, nothing starts ready.
    std::vector<int> users(materials.size(), 0);
    for (const auto& list : edges) {
        for (const TStructure::TEdge& edge : list) ++users[static_cast<size_t>(edge.Component)];
    }
    std::deque<int> ready;
    for (size_t node = 0; node < materials.size(); ++node) {
        if (users[node] == 0) ready.push_back(static_cast<int>(node));
    }
    std::vector<int> order;
    while (!ready.empty()) {
        const int node = ready.front();
        ready.pop_front();
        order.push_back(node);
        for (const TStructure::TEdge& edge : edges[static_cast<size_t>(node)]) {
            if (--users[static_cast<size_t>(edge.Component)] == 0) ready.push_back(edge.Component);
        }
    }
    // Materials on a cycle, or below one, never reach zero users, so the order is short. The cycle
    // finder then runs over the reachable lines only and names the path in the message.
    if (order.size() != materials.size()) {
        std::vector<TBomLine> lines;
        for (const TBuildableLine* line : reachableLines) {
            lines.push_back({line->Product, line->Component});
        }
        throw EMervaneError(BomCycleStopMessage(FindBomCycle(lines)));
    }
    return order;
}

// Both checks raise. The test "not greater than 0" also rejects NaN.
double RequireBase(const TBuildableInputs& inputs, const std::string& product) {
    const auto found = inputs.BaseQuantities.find(product);
    if (found == inputs.BaseQuantities.end()) {
        throw EMervaneError("The product " + product +
                            " has a bill of materials but is not in the table \"Products\", so "
                            "its base quantity is unknown and it cannot be built.");
    }
    if (!(found->second > 0)) {
        throw EMervaneError("The product " + product +
                            " has no valid base quantity (\"ProductBaseQuantity\" is 0, negative "
                            "or empty), so the requirements of its components cannot be "
                            "calculated. Please, correct it in the table \"Products\".");
    }
    return found->second;
}

// Builds the structure in three steps: number the reachable materials, collect the edges and the
// reachable lines, then renumber in users-first order while filling every vector.
TStructure BuildStructure(const TBuildableInputs& inputs, const std::string& product) {
    std::unordered_map<std::string, std::vector<const TBuildableLine*>> byProduct;
    for (const TBuildableLine& line : inputs.Lines) byProduct[line.Product].push_back(&line);
    if (byProduct.count(product) == 0) {
        throw EMervaneError("The product " + product +
                            " has no bill of materials, so nothing of it can be built.");
    }
    TStructure unordered;
    const std::unordered_map<std::string, int> numbers =
        Reach(product, byProduct, unordered.Materials);
    const size_t count = unordered.Materials.size();
    unordered.Edges.resize(count);
    std::vector<const TBuildableLine*> reachableLines;
    std::vector<std::string> units(count);
    for (size_t node = 0; node < count; ++node) {
        const auto found = byProduct.find(unordered.Materials[node]);
        if (found == byProduct.end()) continue;
        for (const TBuildableLine* line : found->second) {
            const int component = numbers.at(line->Component);
            unordered.Edges[node].push_back({component, line->Quantity});
            reachableLines.push_back(line);
            // A component's units come from the first reachable line that names it. The product is
            // never a component when there is no cycle, so its slot stays empty here.
            if (units[static_cast<size_t>(component)].empty()) {
                units[static_cast<size_t>(component)] = line->Units;
            }
        }
    }
    const std::vector<int> order = UsersFirst(unordered.Materials, unordered.Edges, reachableLines);

    // Renumber in that order, so the demand is one pass over the vectors.
    std::vector<int> position(count);
    for (size_t index = 0; index < count; ++index) {
        position[static_cast<size_t>(order[index])] = static_cast<int>(index);
    }
    TStructure structure;
    structure.Edges.resize(count);
    structure.Levels.assign(count, 0);
    // Users come before their components, so a node's level is final before it pushes its
    // components down. For lines P→A, P→B and A→B, B gets level 2.
    for (int node : order) {
        const std::string& material = unordered.Materials[static_cast<size_t>(node)];
        const bool assembly = !unordered.Edges[static_cast<size_t>(node)].empty();
        structure.Materials.push_back(material);
        structure.Assembly.push_back(assembly);
        const auto stock = inputs.Stock.find(material);
        structure.Stock.push_back(stock == inputs.Stock.end() ? 0 : std::max(0.0, stock->second));
        const auto productUnits = inputs.ProductUnits.find(material);
        // The product and the assemblies take their units from Products, falling back to those of
        // their lines. Purchased parts always take the units of their lines.
        structure.Units.push_back(node == 0 || assembly ? (productUnits != inputs.ProductUnits.end()
                                                               ? productUnits->second
                                                               : units[static_cast<size_t>(node)])
                                                        : units[static_cast<size_t>(node)]);
        // Only assemblies need a base quantity. An assembly missing from Products, or with an
        // invalid base, raises here.
        structure.Base.push_back(assembly ? RequireBase(inputs, material) : 0);
        if (assembly && !IsWhole(structure.Base.back())) structure.Whole = false;
        const size_t at = static_cast<size_t>(position[static_cast<size_t>(node)]);
        for (const TStructure::TEdge& edge : unordered.Edges[static_cast<size_t>(node)]) {
            const int component = position[static_cast<size_t>(edge.Component)];
            structure.Edges[at].push_back({component, edge.Quantity});
            structure.Levels[static_cast<size_t>(component)] = std::max(
                structure.Levels[static_cast<size_t>(component)], structure.Levels[at] + 1);
            // The check follows the push and raises at the first negative quantity met.
            if (edge.Quantity < 0) {
                throw EMervaneError("The bill of materials of " + material +
                                    " has a negative quantity of " +
                                    unordered.Materials[static_cast<size_t>(edge.Component)] +
                                    ", so the buildable quantity cannot be searched.");
            }
        }
    }
    return structure;
}

// The demand of one quantity: per material what is needed, taken from
// stock and built, and whether the purchased parts suffice.
struct TDemand {
    std::vector<double> Needed, FromStock, Built;
    bool Feasible = true;
};

// A single pass in users-first order is enough, because when a node is visited all its users have
// already added their needs. The product is always built in full. Other materials first take from
// stock. A purchased part is infeasible when the part still missing exceeds the slack. An assembly
// builds what is missing, and its components need the line quantity times the build divided by the
// base.
TDemand Demand(const TStructure& structure, double quantity) {
    const size_t count = structure.Materials.size();
    TDemand demand{std::vector<double>(count, 0), std::vector<double>(count, 0),
                   std::vector<double>(count, 0), true};
    demand.Needed[0] = quantity;
    for (size_t node = 0; node < count; ++node) {
        const double needed = demand.Needed[node];
        double build = 0;
        if (node == 0) {
            build = needed;  // the product itself is built, not taken from its stock
        } else {
            demand.FromStock[node] = std::min(needed, structure.Stock[node]);
            const double missing = needed - demand.FromStock[node];
            if (!structure.Assembly[node]) {
                const double slack = structure.Whole ? Tolerance(needed) : 0;
                if (missing > slack) demand.Feasible = false;
                continue;
            }
            build = missing;
            if (structure.Whole) {
                // Rounds up with slack, so tiny errors do not add a whole unit. A missing 2.3
                // gives 3, and a missing 3.0000000001 gives 3.
                build = missing <= Tolerance(missing) ? 0 : std::ceil(missing - Tolerance(missing));
            }
        }
        demand.Built[node] = build;
        if (build == 0) continue;
        for (const TStructure::TEdge& edge : structure.Edges[node]) {
            demand.Needed[static_cast<size_t>(edge.Component)] +=
                edge.Quantity * build / structure.Base[node];
        }
    }
    return demand;
}

// The largest feasible quantity: doubling from 1, then halving the
// interval between the last feasible and the first infeasible quantity.
void Search(const TStructure& structure, TBuildableQuantity& result) {
    double feasible = 0;
    double infeasible = 1;
    while (Demand(structure, infeasible).Feasible) {
        feasible = infeasible;
        // The last doubling is clamped to the ceiling: 2^49 doubled exceeds 1e15, so 1e15 itself
        // is tried. If that is feasible, the result is reported as unlimited.
        if (infeasible >= kCeiling) {
            result.Unlimited = true;
            result.Quantity = kCeiling;
            return;
        }
        infeasible = std::min(infeasible * 2, kCeiling);
    }
    // Whole numbers need about 50 halvings; doubles down to neighbours at
    // most about 1100 (a limit of 0 halves into the subnormal range).
    for (int step = 0; step < 2200; ++step) {
        const double middle = structure.Whole ? std::floor((feasible + infeasible) / 2)
                                              : feasible + (infeasible - feasible) / 2;
        // Stops when the interval cannot be split any further: consecutive whole numbers, or two
        // neighbouring doubles.
        if (middle <= feasible || middle >= infeasible) break;
        (Demand(structure, middle).Feasible ? feasible : infeasible) = middle;
    }
    result.Quantity = feasible;
    result.NextQuantity = infeasible;
}

}  // namespace

TBuildableQuantity CalculateBuildableQuantity(const TBuildableInputs& inputs,
                                              const std::string& product) {
    // Checked before the structure is built, so a product missing from Products gets this shorter
    // message.
    if (inputs.BaseQuantities.count(product) == 0) {
        throw EMervaneError("The product " + product + " is not in the table \"Products\".");
    }
    const TStructure structure = BuildStructure(inputs, product);
    TBuildableQuantity result;
    result.Product = product;
    result.Units = structure.Units[0];
    result.WholeUnits = structure.Whole;
    Search(structure, result);

    // Level by level, codes ascending within a level.
    std::vector<size_t> shown(structure.Materials.size());
    for (size_t index = 0; index < shown.size(); ++index) shown[index] = index;
    // Codes are compared as whole strings, so letter case counts.
    std::stable_sort(shown.begin(), shown.end(), [&](size_t left, size_t right) {
        if (structure.Levels[left] != structure.Levels[right]) {
            return structure.Levels[left] < structure.Levels[right];
        }
        return structure.Materials[left] < structure.Materials[right];
    });
    // The demand is recomputed at the result quantity to report each material's need, its part
    // taken from stock and its part built.
    const TDemand used = Demand(structure, result.Quantity);
    for (size_t node : shown) {
        result.Uses.push_back({structure.Materials[node], structure.Units[node],
                               structure.Levels[node], structure.Assembly[node], used.Needed[node],
                               used.FromStock[node], used.Built[node], structure.Stock[node]});
    }
    // An unlimited result has no next quantity, so no part is listed as limiting.
    if (result.Unlimited) return result;
    // The purchased parts whose need at the next quantity exceeds their stock beyond the slack are
    // the ones that stop that quantity. The product and the assemblies are skipped because they
    // are built.
    const TDemand next = Demand(structure, result.NextQuantity);
    for (size_t node : shown) {
        if (node == 0 || structure.Assembly[node]) continue;
        const double slack = structure.Whole ? Tolerance(next.Needed[node]) : 0;
        if (next.Needed[node] - structure.Stock[node] > slack) {
            result.Limiting.push_back({structure.Materials[node], structure.Units[node],
                                       next.Needed[node], structure.Stock[node]});
        }
    }
    return result;
}

// Joins the limiting parts with "; ". For whole units it shows each part's need for the next
// quantity against its stock. Otherwise the next quantity is only a neighbour of the result, so
// the text says the stock is used up.
std::string BuildableLimitText(const TBuildableQuantity& result) {
    std::string text;
    for (const TBuildableShortfall& part : result.Limiting) {
        if (!text.empty()) text += "; ";
        text += part.Material;
        if (result.WholeUnits) {
            text += " needs " + QuantityWithUnits(part.Needed, part.Units) + " for " +
                    QuantityWithUnits(result.NextQuantity, result.Units) + ", stock " +
                    QuantityWithUnits(part.Stock, part.Units);
        } else {
            text += " uses up its stock of " + QuantityWithUnits(part.Stock, part.Units);
        }
    }
    return text;
}
