/*
 * Analyses a plant's bills of materials as a graph keyed by parent product code. BuildGraph
 * indexes each parent's lines, FindBomCycle and BomDepth walk that graph depth first, and
 * EstimateRequirements puts products in a parents-before-components order. It then pushes planned
 * quantities down the bills in that order, so each material's requirement is complete before it is
 * netted against stock.
 */
#include "PlantAnalysis.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "platform/Error.h"

namespace {

struct TBomGraph {
    // Holds each parent's lines in the order they appear in plant.BomLines. The pointers point
    // into the plant, so the plant must not change while the graph is in use.
    std::unordered_map<std::string, std::vector<const TPlantBomLine*>> LinesOf;
};

TBomGraph BuildGraph(const TPlant& plant) {
    TBomGraph graph;
    for (const TPlantBomLine& line : plant.BomLines) graph.LinesOf[line.Product].push_back(&line);
    return graph;
}

// Products in an order where every product comes before its components that
// are products; raises EMervaneError on a cycle.
std::vector<std::string> DependencyOrder(const TPlant& plant, const TBomGraph& graph) {
    // Counts, for each product, the bill lines that use it as a component; components that are not
    // product codes are not counted. A product used twice in one bill is counted twice and is also
    // decremented twice below.
    std::unordered_map<std::string, int> parents;
    for (const TPlantProduct& product : plant.Products) parents.emplace(product.Code, 0);
    for (const TPlantBomLine& line : plant.BomLines) {
        auto it = parents.find(line.Component);
        if (it != parents.end()) ++it->second;
    }
    std::vector<std::string> order;
    for (const TPlantProduct& product : plant.Products) {
        if (parents[product.Code] == 0) order.push_back(product.Code);
    }
    // order doubles as the queue: a component is appended once its last parent has been emitted.
    // Products that are never freed lie on or below a cycle, and the size check then throws.
    for (size_t next = 0; next < order.size(); ++next) {
        auto lines = graph.LinesOf.find(order[next]);
        if (lines == graph.LinesOf.end()) continue;
        for (const TPlantBomLine* line : lines->second) {
            auto it = parents.find(line->Component);
            if (it != parents.end() && --it->second == 0) order.push_back(line->Component);
        }
    }
    if (order.size() != plant.Products.size()) {
        throw EMervaneError("The bills of materials hold a cycle: " + FindBomCycle(plant));
    }
    return order;
}

}  // namespace

std::string FindBomCycle(const TPlant& plant) {
    const TBomGraph graph = BuildGraph(plant);
    enum class TMark { None, OnPath, Done };
    std::unordered_map<std::string, TMark> marks;
    std::vector<std::string> path;
    std::string cycle;
    // Depth-first search that stops at the first component already on the path.
    std::function<bool(const std::string&)> visit = [&](const std::string& product) {
        marks[product] = TMark::OnPath;
        path.push_back(product);
        auto lines = graph.LinesOf.find(product);
        if (lines != graph.LinesOf.end()) {
            for (const TPlantBomLine* line : lines->second) {
                // operator[] adds a None entry for components never seen before, such as purchased
                // parts.
                const TMark mark = marks[line->Component];
                if (mark == TMark::OnPath) {
                    auto start = std::find(path.begin(), path.end(), line->Component);
                    for (auto it = start; it != path.end(); ++it) cycle += *it + " -> ";
                    cycle += line->Component;
                    return true;
                }
                if (mark == TMark::None && visit(line->Component)) return true;
            }
        }
        path.pop_back();
        marks[product] = TMark::Done;
        return false;
    };
    // Searches start from parents in hash-map order, so when a plant holds several cycles, this
    // order decides which one is reported.
    for (const auto& [product, lines] : graph.LinesOf) {
        (void)lines;
        if (marks[product] == TMark::None && visit(product)) break;
    }
    return cycle;
}

int BomDepth(const TPlant& plant, const std::string& product) {
    const TBomGraph graph = BuildGraph(plant);
    std::unordered_map<std::string, int> depth;
    // A material without a bill has depth 1, and each bill adds one level over its deepest
    // component. A depth is stored only after all of its components have returned.
    std::function<int(const std::string&)> measure = [&](const std::string& material) {
        auto known = depth.find(material);
        if (known != depth.end()) return known->second;
        int deepest = 0;
        auto lines = graph.LinesOf.find(material);
        if (lines != graph.LinesOf.end()) {
            for (const TPlantBomLine* line : lines->second) {
                deepest = std::max(deepest, measure(line->Component));
            }
        }
        depth[material] = deepest + 1;
        return deepest + 1;
    };
    return measure(product);
}

std::vector<TMaterialEstimate> EstimateRequirements(const TPlant& plant) {
    const TBomGraph graph = BuildGraph(plant);
    std::unordered_map<std::string, TMaterialEstimate> materials;
    std::vector<std::string> order = DependencyOrder(plant, graph);
    // Purchased parts go after all products; they are only netted against stock, never exploded.
    for (const TPlantPart& part : plant.PurchasedParts) order.push_back(part.Code);
    for (const std::string& code : order) materials[code].Material = code;

    std::unordered_map<std::string, double> baseQuantity;
    for (const TPlantProduct& product : plant.Products) {
        materials[product.Code].IsProduct = true;
        baseQuantity[product.Code] = product.BaseQuantity;
    }
    // Several stock rows of one material add up, and so do several orders of one product.
    for (const TPlantStock& stock : plant.Stocks) materials[stock.Material].Stock += stock.Stock;
    std::unordered_map<std::string, double> ordered;
    for (const TPlantOrder& order : plant.Orders) ordered[order.Product] += order.TargetQuantity;

    // Walking in dependency order means a component has received every parent's share before its
    // shortage is computed. A product is planned for at least its own orders, even when stock
    // covers them. Example: base quantity 10, Planned 20 and a line of 40 add 20 * 40 / 10 = 80 to
    // the component.
    for (const std::string& code : order) {
        TMaterialEstimate& material = materials[code];
        material.Shortage = std::max(0.0, material.Requirement - material.Stock);
        if (!material.IsProduct) continue;
        material.Planned = std::max(ordered[code], material.Shortage);
        auto lines = graph.LinesOf.find(code);
        if (lines == graph.LinesOf.end()) continue;
        for (const TPlantBomLine* line : lines->second) {
            materials[line->Component].Requirement +=
                material.Planned * line->ComponentBaseQuantity / baseQuantity[code];
        }
    }
    std::vector<TMaterialEstimate> result;
    result.reserve(order.size());
    for (const std::string& code : order) result.push_back(materials[code]);
    return result;
}
