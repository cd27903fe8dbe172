#include "mrp/BomCycles.h"

#include <string_view>
#include <utility>

#include "platform/TextNumbering.h"
#include "recordbuffer/DataSet.h"

namespace {

// The graph with dense node numbers: codes in order of first appearance,
// and per node its successors in line order. The codes are views of the
// lines' texts.
struct TBomGraph {
    std::vector<std::string_view> Codes;
    std::vector<std::vector<int>> Successors;
    std::vector<int> Roots;  // nodes that appear as a product, in first-appearance order

    int Node(std::string_view code, TTextNumbering& numbers) {
        bool added = false;
        const int node = static_cast<int>(numbers.Find(code, added));
        if (added) {
            Codes.push_back(code);
            Successors.emplace_back();
        }
        return node;
    }
};

TBomGraph BuildGraph(const std::vector<TBomLine>& lines) {
    TBomGraph graph;
    TTextNumbering numbers;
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
                cycle.emplace_back(graph.Codes[path[index].Node]);
            }
            cycle.emplace_back(graph.Codes[next]);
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

// Codes are numbered and each product's lines chained in line order, so the
// search reads flat vectors instead of a map entry per code and line.
std::vector<TBomLine> ReachableBomLines(const std::vector<TBomLine>& lines,
                                        const std::vector<std::string>& roots) {
    TTextNumbering codes;        // views of the lines' texts
    std::vector<int> firstLine;  // by code: its first line as a product, -1 for none
    std::vector<int> lastLine;
    std::vector<int> nextLine(lines.size(), -1);  // the product's next line
    std::vector<int> componentOf(lines.size());
    const auto number = [&](std::string_view code) {
        bool added = false;
        const size_t found = codes.Find(code, added);
        if (added) {
            firstLine.push_back(-1);
            lastLine.push_back(-1);
        }
        return found;
    };
    for (size_t line = 0; line < lines.size(); ++line) {
        const size_t product = number(lines[line].Product);
        componentOf[line] = static_cast<int>(number(lines[line].Component));
        if (lastLine[product] >= 0) {
            nextLine[static_cast<size_t>(lastLine[product])] = static_cast<int>(line);
        } else {
            firstLine[product] = static_cast<int>(line);
        }
        lastLine[product] = static_cast<int>(line);
    }
    std::vector<char> seen(codes.Size(), 0);
    std::vector<char> reachable(lines.size(), 0);
    std::vector<size_t> queue;
    for (const std::string& root : roots) {
        const size_t code = codes.Find(std::string_view(root));
        if (code == TTextNumbering::kNone || seen[code]) continue;  // a code without lines
        seen[code] = 1;
        queue.push_back(code);
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        for (int line = firstLine[queue[next]]; line >= 0;
             line = nextLine[static_cast<size_t>(line)]) {
            reachable[static_cast<size_t>(line)] = 1;
            const size_t component = static_cast<size_t>(componentOf[static_cast<size_t>(line)]);
            if (!seen[component]) {
                seen[component] = 1;
                queue.push_back(component);
            }
        }
    }
    std::vector<TBomLine> result;
    for (size_t line = 0; line < lines.size(); ++line) {
        if (reachable[line]) result.push_back(lines[line]);
    }
    return result;
}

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
