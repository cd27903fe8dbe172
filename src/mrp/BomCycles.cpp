#include "mrp/BomCycles.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "recordbuffer/DataSet.h"

namespace {

// The graph with dense node numbers: codes in order of first appearance,
// and per node its successors in line order.
struct TBomGraph {
    std::vector<std::string> Codes;
    std::vector<std::vector<int>> Successors;
    std::vector<int> Roots;  // nodes that appear as a product, in first-appearance order

    int Node(const std::string& code, std::unordered_map<std::string_view, int>& numbers) {
        auto found = numbers.find(code);
        if (found != numbers.end()) return found->second;
        Codes.push_back(code);
        Successors.emplace_back();
        const int node = static_cast<int>(Codes.size()) - 1;
        // Keys view the stored codes; reserve() below keeps them in place.
        numbers.emplace(Codes.back(), node);
        return node;
    }
};

TBomGraph BuildGraph(const std::vector<TBomLine>& lines) {
    TBomGraph graph;
    graph.Codes.reserve(lines.size() * 2);
    std::unordered_map<std::string_view, int> numbers;
    numbers.reserve(lines.size() * 2);
    std::vector<bool> isRoot;
    for (const TBomLine& line : lines) {
        const int product = graph.Node(line.Product, numbers);
        const int component = graph.Node(line.Component, numbers);
        graph.Successors[product].push_back(component);
        if (isRoot.size() < graph.Codes.size()) isRoot.resize(graph.Codes.size(), false);
        if (!isRoot[product]) {
            isRoot[product] = true;
            graph.Roots.push_back(product);
        }
    }
    return graph;
}

enum class TMark : unsigned char { Unvisited, OnPath, Done };

// Depth-first search from root; returns the cycle path when one is closed.
std::vector<std::string> SearchFrom(const TBomGraph& graph, int root, std::vector<TMark>& marks) {
    struct TFrame {
        int Node;
        size_t Next;  // index of the next successor to follow
    };
    std::vector<TFrame> path{{root, 0}};
    marks[root] = TMark::OnPath;
    while (!path.empty()) {
        TFrame& frame = path.back();
        const std::vector<int>& successors = graph.Successors[frame.Node];
        if (frame.Next == successors.size()) {
            marks[frame.Node] = TMark::Done;
            path.pop_back();
            continue;
        }
        const int next = successors[frame.Next++];
        if (marks[next] == TMark::OnPath) {
            std::vector<std::string> cycle;
            size_t start = 0;
            while (path[start].Node != next) ++start;
            for (size_t index = start; index < path.size(); ++index) {
                cycle.push_back(graph.Codes[path[index].Node]);
            }
            cycle.push_back(graph.Codes[next]);
            return cycle;
        }
        if (marks[next] == TMark::Unvisited) {
            marks[next] = TMark::OnPath;
            path.push_back({next, 0});
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> FindBomCycle(const std::vector<TBomLine>& lines) {
    const TBomGraph graph = BuildGraph(lines);
    std::vector<TMark> marks(graph.Codes.size(), TMark::Unvisited);
    for (int root : graph.Roots) {
        if (marks[root] != TMark::Unvisited) continue;
        std::vector<std::string> cycle = SearchFrom(graph, root, marks);
        if (!cycle.empty()) return cycle;
    }
    return {};
}

std::string FormatBomCycle(const std::vector<std::string>& cycle) {
    std::string text;
    for (const std::string& code : cycle) {
        if (!text.empty()) text += " -> ";
        text += code;
    }
    return text;
}

std::string BomCycleStopMessage(const std::vector<std::string>& cycle) {
    return "The bills of materials contain a cycle: " + FormatBomCycle(cycle) +
           ". A product is, directly or through its sub-products, its own component, so the "
           "dependent production orders would be added without end. The calculation is "
           "stopped. Please, correct the bills of materials in the table \"Boms\".";
}

std::vector<TBomLine> ReadBomLines(const TDataSet& boms) {
    const int productField = boms.FieldByName("Product").Index();
    const int componentField = boms.FieldByName("Component").Index();
    const int rows = boms.VisibleRecordCount();
    std::vector<TBomLine> lines;
    lines.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        lines.push_back({boms.ReadVisibleField(row, productField).ToString(),
                         boms.ReadVisibleField(row, componentField).ToString()});
    }
    return lines;
}
