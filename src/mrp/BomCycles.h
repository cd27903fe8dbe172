#pragma once
// Cycles in the bills of materials.
//
// A bill of materials has a cycle when a product is, directly or through its
// sub-products, its own component (A needs B, B needs C, C needs A). The
// dependent-order explosion would then add orders without end, and the
// validation of the master data reports such a cycle. Both use this one
// finder.
//
// Codes are compared as whole texts, letter case included, the same way the
// calculation locates products: "a" and "A" are different materials.

#include <string>
#include <vector>

class TDataSet;

// One bill-of-materials line: the product and one of its components.
struct TBomLine {
    std::string Product;
    std::string Component;
};

// The first cycle of the graph product -> component, as the path of codes
// that closes it: {"A", "B", "C", "A"}, or {"A", "A"} for a product that
// lists itself. Empty when there is no cycle. Deterministic: products are
// searched in the order they first appear as a line's product, and the
// components of a product in the order of its lines, so the same lines give
// the same report. Linear in the number of lines (iterative depth-first
// search, no recursion, so deep bills cannot exhaust the stack).
std::vector<std::string> FindBomCycle(const std::vector<TBomLine>& lines);

// The first cycle among the lines reachable from the root products (their
// own lines, their components' lines and so on; a root without lines adds
// nothing): what FindBomCycle gives for those lines alone, kept in their
// order. Linear in the number of lines.
std::vector<std::string> FindBomCycleFrom(const std::vector<TBomLine>& lines,
                                          const std::vector<std::string>& roots);

// "A -> B -> C -> A"; empty text for an empty path.
std::string FormatBomCycle(const std::vector<std::string>& cycle);

// The message with which the calculation stops on a cycle: "The bills of
// materials contain a cycle: A -> B -> A. ..." (the path as FormatBomCycle
// writes it).
std::string BomCycleStopMessage(const std::vector<std::string>& cycle);

// The lines of every visible record of a dataset with the fields Product and
// Component, read without moving its cursor (no scroll events, no
// master/detail refresh). Raises the dataset's error for a missing field.
std::vector<TBomLine> ReadBomLines(const TDataSet& boms);
