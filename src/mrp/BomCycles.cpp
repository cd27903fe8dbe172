#include "mrp/BomCycles.h"

#include <string_view>
#include <utility>

#include "platform/TextNumbering.h"
#include "recordbuffer/DataSet.h"

namespace {

// The lines as a graph: codes numbered in the order they first appear
// (views of the lines' texts), each line's product and component by number,
// and each product's lines chained in line order. The searches below read
// these flat vectors instead of a container per code.
struct TBomChains {
    TTextNumbering Numbers;
    std::vector<std::string_view> Codes;  // by number
    std::vector<int> FirstLine;           // by number: its first line as a product, -1 for none
    std::vector<int> ProductOf;           // by line
    std::vector<int> ComponentOf;         // by line
    std::vector<int> NextLine;            // by line: the product's next line, -1 for none

    explicit TBomChains(const std::vector<TBomLine>& lines)
        : ProductOf(lines.size()), ComponentOf(lines.size()), NextLine(lines.size(), -1) {
        std::vector<int> lastLine;  // by number
        for (size_t line = 0; line < lines.size(); ++line) {
            const int product = Number(lines[line].Product, lastLine);
            ProductOf[line] = product;
            ComponentOf[line] = Number(lines[line].Component, lastLine);
            int& last = lastLine[static_cast<size_t>(product)];
            if (last >= 0) {
                NextLine[static_cast<size_t>(last)] = static_cast<int>(line);
            } else {
                FirstLine[static_cast<size_t>(product)] = static_cast<int>(line);
            }
            last = static_cast<int>(line);
        }
    }

    int Number(std::string_view code, std::vector<int>& lastLine) {
        bool added = false;
        const size_t number = Numbers.Find(code, added);
        if (added) {
            Codes.push_back(code);
            FirstLine.push_back(-1);
            lastLine.push_back(-1);
        }
        return static_cast<int>(number);
    }

    // The products among the marked codes (every code when marked is
    // null), in the order of their first lines.
    std::vector<int> ProductsInLineOrder(const std::vector<char>* marked) const {
        std::vector<int> products;
        for (size_t line = 0; line < ProductOf.size(); ++line) {
            const int product = ProductOf[line];
            if (FirstLine[static_cast<size_t>(product)] != static_cast<int>(line)) continue;
            if (marked == nullptr || (*marked)[static_cast<size_t>(product)])
                products.push_back(product);
        }
        return products;
    }

    // Marks the codes reachable from the roots: the roots that have lines,
    // their components, their components' components and so on.
    std::vector<char> Reachable(const std::vector<std::string>& roots) const {
        std::vector<char> seen(Codes.size(), 0);
        std::vector<int> queue;
        for (const std::string& root : roots) {
            const size_t code = Numbers.Find(std::string_view(root));
            if (code == TTextNumbering::kNone || seen[code]) continue;
            if (FirstLine[code] < 0) continue;  // only a component: no lines to follow
            seen[code] = 1;
            queue.push_back(static_cast<int>(code));
        }
        for (size_t next = 0; next < queue.size(); ++next) {
            for (int line = FirstLine[static_cast<size_t>(queue[next])]; line >= 0;
                 line = NextLine[static_cast<size_t>(line)]) {
                const int component = ComponentOf[static_cast<size_t>(line)];
                if (seen[static_cast<size_t>(component)]) continue;
                seen[static_cast<size_t>(component)] = 1;
                queue.push_back(component);
            }
        }
        return seen;
    }
};

enum class TMark : unsigned char { Unvisited, OnPath, Done };

// Depth-first search from root; returns the cycle path when one is closed.
std::vector<std::string> SearchFrom(const TBomChains& graph, int root, std::vector<TMark>& marks) {
    struct TFrame {
        int Node;
        int Line;  // the next of the node's lines to follow, -1 when none is left
    };
    std::vector<TFrame> path{{root, graph.FirstLine[static_cast<size_t>(root)]}};
    marks[static_cast<size_t>(root)] = TMark::OnPath;
    while (!path.empty()) {
        TFrame& frame = path.back();
        if (frame.Line < 0) {
            marks[static_cast<size_t>(frame.Node)] = TMark::Done;
            path.pop_back();
            continue;
        }
        const int next = graph.ComponentOf[static_cast<size_t>(frame.Line)];
        frame.Line = graph.NextLine[static_cast<size_t>(frame.Line)];
        if (marks[static_cast<size_t>(next)] == TMark::OnPath) {
            std::vector<std::string> cycle;
            size_t start = 0;
            while (path[start].Node != next) ++start;
            for (size_t index = start; index < path.size(); ++index) {
                cycle.emplace_back(graph.Codes[static_cast<size_t>(path[index].Node)]);
            }
            cycle.emplace_back(graph.Codes[static_cast<size_t>(next)]);
            return cycle;
        }
        if (marks[static_cast<size_t>(next)] == TMark::Unvisited) {
            marks[static_cast<size_t>(next)] = TMark::OnPath;
            path.push_back({next, graph.FirstLine[static_cast<size_t>(next)]});
        }
    }
    return {};
}

// The first cycle met when the products are searched in the given order.
std::vector<std::string> FirstCycle(const TBomChains& graph, const std::vector<int>& products) {
    std::vector<TMark> marks(graph.Codes.size(), TMark::Unvisited);
    for (int product : products) {
        if (marks[static_cast<size_t>(product)] != TMark::Unvisited) continue;
        std::vector<std::string> cycle = SearchFrom(graph, product, marks);
        if (!cycle.empty()) return cycle;
    }
    return {};
}

}  // namespace

std::vector<std::string> FindBomCycle(const std::vector<TBomLine>& lines) {
    const TBomChains graph(lines);
    return FirstCycle(graph, graph.ProductsInLineOrder(nullptr));
}

// Every line of a reachable product is reachable, so searching the reachable
// products in the order of their first lines, each through all its lines,
// meets the cycle a search of the reachable lines alone would meet first.
std::vector<std::string> FindBomCycleFrom(const std::vector<TBomLine>& lines,
                                          const std::vector<std::string>& roots) {
    const TBomChains graph(lines);
    const std::vector<char> reachable = graph.Reachable(roots);
    return FirstCycle(graph, graph.ProductsInLineOrder(&reachable));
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
