#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "mrp/BomCycles.h"

namespace {

struct TCycleCase {
    const char* Name;
    std::vector<TBomLine> Lines;
    std::string Expected;  // FormatBomCycle of the result; empty: no cycle
};

TEST(BomCycles, FindsTheFirstCycleInLineOrder) {
    const std::vector<TCycleCase> cases = {
        {"no lines", {}, ""},
        {"tree with shared parts",
         {{"BIKE", "FRAME"}, {"BIKE", "WHEEL"}, {"WHEEL", "SPOKE"}, {"FRAME", "SPOKE"}},
         ""},
        {"diamond is no cycle", {{"A", "B"}, {"A", "C"}, {"B", "D"}, {"C", "D"}}, ""},
        {"product lists itself", {{"A", "X"}, {"A", "A"}}, "A -> A"},
        {"three products", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, "A -> B -> C -> A"},
        {"cycle below a clean product",
         {{"TOP", "A"}, {"A", "B"}, {"B", "C"}, {"C", "B"}},
         "B -> C -> B"},
        {"reached only from a later product", {{"P", "X"}, {"Q", "R"}, {"R", "Q"}}, "Q -> R -> Q"},
        {"letter case makes different codes", {{"a", "A"}, {"A", "b"}}, ""},
        {"codes with quotes and stars",
         {{"O'Neil", "*"}, {"*", "O'Neil"}},
         "O'Neil -> * -> O'Neil"},
    };
    for (const TCycleCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(FormatBomCycle(FindBomCycle(test.Lines)), test.Expected);
    }
}

TEST(BomCycles, PathStartsAndEndsWithTheSameCode) {
    const std::vector<std::string> cycle = FindBomCycle({{"A", "B"}, {"B", "A"}});
    ASSERT_EQ(cycle.size(), 3u);
    EXPECT_EQ(cycle.front(), "A");
    EXPECT_EQ(cycle.back(), "A");
}

// "P" followed by the number.
std::string Code(int number) {
    std::string code(1, 'P');
    code += std::to_string(number);
    return code;
}

// A bill of materials nested 200,000 levels deep: the search uses no
// recursion, so it neither exhausts the stack nor slows down per level.
TEST(BomCycles, DeepChainWithoutStackGrowth) {
    std::vector<TBomLine> lines;
    const int depth = 200000;
    for (int level = 0; level < depth; ++level) {
        lines.push_back({Code(level), Code(level + 1)});
    }
    EXPECT_TRUE(FindBomCycle(lines).empty());
    lines.push_back({Code(depth), "P0"});
    const std::vector<std::string> cycle = FindBomCycle(lines);
    ASSERT_EQ(cycle.size(), static_cast<size_t>(depth) + 2);
    EXPECT_EQ(cycle.front(), "P0");
    EXPECT_EQ(cycle[depth], Code(depth));
}

}  // namespace

// Cycles among the lines reachable from the ordered products, worked out by
// hand: lines of one product are not adjacent, a component is reached twice,
// a root has no lines or is only a component, a cycle (X <-> Y) hangs off no
// root, and where two cycles are reachable the one whose product comes first
// in line order is reported, not the one met first from the root.
TEST(BomCycles, CycleAmongTheLinesReachableFromTheRoots) {
    const std::vector<TBomLine> lines = {
        {"X", "Y"}, {"B", "C"}, {"A", "B"}, {"Y", "X"}, {"C", "E"}, {"A", "D"},
        {"B", "D"}, {"D", "F"}, {"G", "A"}, {"a", "X"}, {"P", "Q"}, {"R", "S"},
        {"S", "R"}, {"T", "R"}, {"Q", "P"}, {"T", "P"}, {"C", "A"},
    };
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""},
        {{"NONE", "F", "E"}, ""},  // unknown, and components without lines of their own
        {{"D", "D"}, ""},
        {{"B"}, "B -> C -> A -> B"},
        {{"G"}, "B -> C -> A -> B"},  // A's cycle, searched from B (the first line)
        {{"a"}, "X -> Y -> X"},
        {{"R"}, "R -> S -> R"},
        {{"T"}, "P -> Q -> P"},  // from T, R's cycle is met first; P's first line is earlier
        {{"T", "Y"}, "X -> Y -> X"},
    };
    for (const auto& [roots, expected] : cases) {
        std::string name;
        for (const std::string& root : roots) name += root + " ";
        SCOPED_TRACE(name);
        EXPECT_EQ(FormatBomCycle(FindBomCycleFrom(lines, roots)), expected);
    }
}
