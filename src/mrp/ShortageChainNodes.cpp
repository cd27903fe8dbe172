// The shortage chain as lines of a tree, for the command line and the window.

#include <vector>

#include "mrp/ShortageChain.h"
#include "mrp/internal/ShortageChainInternal.h"
#include "platform/NumberText.h"

using namespace mrp_internal;

namespace {

// A sum is written term by term up to this many requirements.
constexpr size_t kMaxSumTerms = 8;

// Turns one TShortageChain into a flat, ordered list of TChainNode rows, each carrying a Level, by
// walking the chain depth-first. The order of nodes_ is the display order, and Level gives the
// nesting. Production subtrees can recurse back into ShortageNodes, so the tree can nest through
// several products.
class TNodeWriter {
  public:
    // shown_ holds one flag per entry of chain.Productions. All flags start false, and
    // ProductionNodes uses them to write each production's full subtree only once.
    explicit TNodeWriter(const TShortageChain& chain)
        : chain_(chain), shown_(chain.Productions.size(), false) {}

    // Writes the rows in this order: the component root at level 0, its shortage subtree at level
    // 1, then either its own production or a "product without orders" note, then either the
    // purchase rows or a note. nodes_ is moved out at the end, so one writer yields its rows once.
    std::vector<TChainNode> Write() {
        TChainNode& root = Add(0, TChainNodeKind::Component, chain_.Component);
        root.Units = chain_.Shortage.Units;
        root.Text = chain_.Component;
        if (!chain_.Description.empty()) root.Text += " (" + chain_.Description + ")";
        ShortageNodes(1, chain_.Shortage);
        // OwnProduction is an index into Productions, and a negative value means the component has
        // no production of its own.
        if (chain_.OwnProduction >= 0) {
            MadeNodes(1, chain_.Productions[static_cast<size_t>(chain_.OwnProduction)]);
        } else if (chain_.IsProduct) {
            Add(1, TChainNodeKind::Note, chain_.Component).Text =
                chain_.Component +
                " is a product: it is made, not bought, but no active order "
                "plans it";
        }
        if (chain_.OnPurchaseList) {
            PurchaseNodes(1);
        } else if (!chain_.IsProduct && chain_.OwnProduction < 0) {
            Add(1, TChainNodeKind::Note, chain_.Component).Text =
                chain_.Shortage.ShortageTotal > 0
                    ? chain_.Component + " is not on the purchase list"
                    : "no shortage: nothing to buy";
        }
        return std::move(nodes_);
    }

  private:
    // Setting HasQuantity lets a reader tell a real quantity of 0 apart from a row that has no
    // quantity at all.
    static void SetQuantity(TChainNode& node, double quantity, const std::string& units) {
        node.HasQuantity = true;
        node.Quantity = quantity;
        node.Units = units;
    }

    // The returned reference is valid only until the next Add, because emplace_back may reallocate
    // nodes_. Every caller therefore fills a node completely before it adds that node's children.
    TChainNode& Add(int level, TChainNodeKind kind, const std::string& material) {
        nodes_.emplace_back();
        TChainNode& node = nodes_.back();
        node.Level = level;
        node.Kind = kind;
        node.Material = material;
        return node;
    }

    // Writes a head row, then one requirement subtree per requirement at level + 1, and finally
    // the sum row at the same level + 1.
    void ShortageNodes(int level, const TChainShortage& shortage) {
        TChainNode& head = Add(level, TChainNodeKind::Shortage, shortage.Material);
        SetQuantity(head, shortage.ShortageTotal, shortage.Units);
        head.Text = "shortage of " + shortage.Material + ": required " +
                    QuantityWithUnits(shortage.RequiredTotal, shortage.Units) + ", stock " +
                    QuantityWithUnits(shortage.Stock, shortage.Units) + ", shortage total " +
                    QuantityWithUnits(shortage.ShortageTotal, shortage.Units);
        for (const TChainRequirement& requirement : shortage.Requirements) {
            RequirementNodes(level + 1, shortage.Material, requirement);
        }
        SumNode(level + 1, shortage);
    }

    void RequirementNodes(int level, const std::string& material,
                          const TChainRequirement& requirement) {
        TChainNode& node = Add(level, TChainNodeKind::Requirement, material);
        node.OrderId = requirement.OrderId;
        node.Order = requirement.Order;
        node.Product = requirement.Product;
        // An empty order name marks a requirement with no active order behind it, so no order
        // history is looked up for it.
        node.Origin = requirement.Order.empty() ? "missing from the active orders"
                                                : OrderHistoryText(requirement.History);
        node.HasRequired = true;
        node.Required = requirement.Required;
        node.Allocated = requirement.Allocated;
        node.Shortage = requirement.Shortage;
        node.Units = requirement.Units;
        node.Text = "order " + requirement.Order + " (Id " + IntToStr(requirement.OrderId) +
                    ", product " + requirement.Product + ", " + node.Origin + "): required " +
                    FloatToStr(requirement.Required) + ", allocated " +
                    FloatToStr(requirement.Allocated) + ", short " +
                    QuantityWithUnits(requirement.Shortage, requirement.Units);
        // A negative Production means nothing is made for this requirement, so the requirement row
        // has no children.
        if (requirement.Production >= 0) {
            ProductionNodes(level + 1, static_cast<size_t>(requirement.Production));
        }
    }

    void ProductionNodes(int level, size_t index) {
        const TChainProduction& production = chain_.Productions[index];
        TChainNode& node = Add(level, TChainNodeKind::Production, production.Product);
        // If several requirements lead to the same production, only the first writes its orders,
        // lot rule and shortage; the rest get a short "see above" row.
        if (shown_[index]) {
            node.Text = "why " + production.Product + " is made: see above";
            return;
        }
        // The flag is set before the nested ShortageNodes call. Productions that lead back to
        // themselves therefore stop at "see above" instead of recursing without end.
        shown_[index] = true;
        SetQuantity(node, production.PlannedTotal, production.Units);
        node.Text =
            "why " + production.Product + " is made: its orders plan " +
            QuantityWithUnits(production.PlannedTotal, production.Units) + " for its shortage of " +
            QuantityWithUnits(production.Shortage.ShortageTotal, production.Shortage.Units) +
            Difference(production);
        PlannedOrderNodes(level + 1, production);
        LotRuleNode(level + 1, production);
        ShortageNodes(level + 1, production.Shortage);
    }

    // ", 5 pcs more" or ", 5 pcs less" when the orders plan another quantity.
    static std::string Difference(const TChainProduction& production) {
        // Example: with PlannedTotal 12 and ShortageTotal 10 in pcs, the difference is 2 and the
        // text ends in ", 2 pcs more". With 8 planned it ends in ", 2 pcs less". When SameQuantity
        // treats the difference as zero, nothing is added.
        const double difference = production.PlannedTotal - production.Shortage.ShortageTotal;
        if (SameQuantity(difference, 0)) return std::string();
        return ", " +
               QuantityWithUnits(difference > 0 ? difference : -difference, production.Units) +
               (difference > 0 ? " more" : " less");
    }

    // Writes a head row with the planned total, then one row per planned order at level + 1, each
    // with its own target and history.
    void PlannedOrderNodes(int level, const TChainProduction& production) {
        TChainNode& head = Add(level, TChainNodeKind::PlannedOrders, production.Product);
        SetQuantity(head, production.PlannedTotal, production.Units);
        head.Text = "orders of " + production.Product + ": " +
                    QuantityWithUnits(production.PlannedTotal, production.Units);
        for (const TChainPlannedOrder& order : production.Orders) {
            TChainNode& node = Add(level + 1, TChainNodeKind::PlannedOrder, production.Product);
            node.OrderId = order.Id;
            node.Order = order.Order;
            node.Product = production.Product;
            node.Origin = OrderHistoryText(order.History);
            SetQuantity(node, order.Target, order.Units);
            node.Text = "order " + order.Order + " (Id " + IntToStr(order.Id) + ", " + node.Origin +
                        "): " + QuantityWithUnits(order.Target, order.Units);
        }
    }

    void SumNode(int level, const TChainShortage& shortage) {
        TChainNode& node = Add(level, TChainNodeKind::Sum, shortage.Material);
        SetQuantity(node, shortage.ShortageSum, shortage.Units);
        std::string terms;
        // The terms are spelled out only for 2 to kMaxSumTerms requirements. Example: shortages 3
        // and 4.5 give "3 + 4.5 = " before the total. With one requirement, or more than eight,
        // only the total is written.
        if (shortage.Requirements.size() > 1 && shortage.Requirements.size() <= kMaxSumTerms) {
            for (const TChainRequirement& requirement : shortage.Requirements) {
                if (!terms.empty()) terms += " + ";
                terms += FloatToStr(requirement.Shortage);
            }
            terms += " = ";
        }
        node.Text = "the orders' shortages add up to " + terms +
                    QuantityWithUnits(shortage.ShortageSum, shortage.Units);
        // AddsUp comes with the chain, so this row only reports whether the sum matched. It does
        // not compare the numbers itself.
        node.Text += shortage.AddsUp
                         ? ", the shortage total"
                         : ", not to the shortage total " +
                               QuantityWithUnits(shortage.ShortageTotal, shortage.Units) +
                               " (a requirement is negative, or the component rows were edited "
                               "after the calculation)";
    }

    // Similar to ProductionNodes but used for the component itself at level 1. It leaves out the
    // nested shortage, which the root already showed, and neither reads nor sets shown_.
    void MadeNodes(int level, const TChainProduction& production) {
        TChainNode& node = Add(level, TChainNodeKind::Made, production.Product);
        SetQuantity(node, production.PlannedTotal, production.Units);
        node.Text =
            production.Product + " is a product: it is made, not bought; its orders plan " +
            QuantityWithUnits(production.PlannedTotal, production.Units) + " for its shortage of " +
            QuantityWithUnits(production.Shortage.ShortageTotal, production.Shortage.Units) +
            Difference(production);
        PlannedOrderNodes(level + 1, production);
        LotRuleNode(level + 1, production);
    }

    void LotRuleNode(int level, const TChainProduction& production) {
        // A production without a lot rule note gets no row here.
        if (production.LotRuleNote.empty()) return;
        Add(level, TChainNodeKind::Note, production.Product).Text = production.LotRuleNote;
    }

    void PurchaseNodes(int level) {
        TChainNode& head = Add(level, TChainNodeKind::Purchase, chain_.Component);
        SetQuantity(head, chain_.PurchaseQuantity, chain_.Shortage.Units);
        head.Text = "purchase quantity: " + QuantityWithUnits(chain_.PurchaseQuantity, head.Units);
        // Each purchase step becomes one row at level + 1, in the component's shortage units.
        // Steps of kind Note become Note rows, and every other kind becomes a PurchaseStep row.
        for (const TPurchaseStep& step : chain_.PurchaseSteps) {
            TChainNode& node =
                Add(level + 1,
                    step.Kind == TPurchaseStepKind::Note ? TChainNodeKind::Note
                                                         : TChainNodeKind::PurchaseStep,
                    chain_.Component);
            SetQuantity(node, step.Quantity, chain_.Shortage.Units);
            node.Text = step.Text;
        }
    }

    // chain_ is a reference, so the chain must outlive the writer; ShortageChainNodes keeps it
    // alive by passing its own argument.
    const TShortageChain& chain_;
    std::vector<bool> shown_;
    std::vector<TChainNode> nodes_;
};

}  // namespace

// Note, and any value not listed in the switch, falls through to "note".
const char* ChainNodeKindName(TChainNodeKind kind) {
    switch (kind) {
        case TChainNodeKind::Component:
            return "component";
        case TChainNodeKind::Shortage:
            return "shortage";
        case TChainNodeKind::Requirement:
            return "requirement";
        case TChainNodeKind::Production:
            return "production";
        case TChainNodeKind::PlannedOrders:
            return "orders";
        case TChainNodeKind::PlannedOrder:
            return "order";
        case TChainNodeKind::Sum:
            return "sum";
        case TChainNodeKind::Made:
            return "made";
        case TChainNodeKind::Purchase:
            return "purchase";
        case TChainNodeKind::PurchaseStep:
            return "step";
        case TChainNodeKind::Note:
            break;
    }
    return "note";
}

std::vector<TChainNode> ShortageChainNodes(const TShortageChain& chain) {
    return TNodeWriter(chain).Write();
}
