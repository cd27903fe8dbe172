#include <gtest/gtest.h>

#include <chrono>
#include <string>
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

// The lines reachable from the ordered products, worked out by hand: lines
// of one product are not adjacent, a component is reached twice, a root has
// no lines, and a cycle (X <-> Y) hangs off no root.
TEST(BomCycles, ReachableLinesFromTheRootsInLineOrder) {
    const std::vector<TBomLine> lines = {
        {"X", "Y"}, {"B", "C"}, {"A", "B"}, {"Y", "X"}, {"C", "E"},
        {"A", "D"}, {"B", "D"}, {"D", "F"}, {"G", "A"}, {"a", "X"},
    };
    const auto reachable = [&](std::vector<std::string> roots) {
        std::string text;
        for (const TBomLine& line : ReachableBomLines(lines, roots))
            text += line.Product + ">" + line.Component + " ";
        return text;
    };
    EXPECT_EQ(reachable({"A"}), "B>C A>B C>E A>D B>D D>F ");
    EXPECT_EQ(reachable({"NONE", "D", "D"}), "D>F ");
    EXPECT_EQ(reachable({"C", "Y"}), "X>Y Y>X C>E ");
    EXPECT_EQ(reachable({}), "");
    EXPECT_EQ(reachable({"F", "E"}), "");  // components without lines of their own
    EXPECT_EQ(FindBomCycle(ReachableBomLines(lines, {"A", "G"})), std::vector<std::string>{});
    EXPECT_EQ(FormatBomCycle(FindBomCycle(ReachableBomLines(lines, {"a"}))), "X -> Y -> X");
}
