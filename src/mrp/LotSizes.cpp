// The lot-size rule of one material applied to one quantity.

#include <cmath>

#include "mrp/ConstraintsAndConsolidation.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

void CheckLotCount(double count) {
    if (!(count <= kMaxConstraintLots)) {
        throw EMervaneError("The quantity constraint would split the quantity into more than " +
                            IntToStr(kMaxConstraintLots) +
                            " lots. Please, review the MaxQuantity and MultipleQuantity values "
                            "in the table \"QuantityConstraints\".");
    }
}

// Appends quantities computed from the remainder R = Q - total until the
// total reaches Q; at least one quantity is always appended.
template <typename TNextLot>
std::vector<double> Fill(double quantity, TNextLot nextLot) {
    std::vector<double> lots;
    double total = 0;
    do {
        CheckLotCount(static_cast<double>(lots.size()) + 1);
        const double lot = nextLot(quantity - total);
        lots.push_back(lot);
        total += lot;
    } while (total < quantity);
    return lots;
}

std::vector<double> NonDiscrete(double minimum, double maximum, double quantity) {
    if (minimum > 0 && maximum > 0 && minimum <= maximum) {
        CheckLotCount(std::ceil(quantity / maximum));
        return Fill(quantity, [&](double remainder) {
            double lot = maximum;
            if (remainder < maximum) lot = remainder;
            if (remainder < minimum) lot = minimum;
            return lot;
        });
    }
    if (minimum == 0 && maximum > 0) {
        CheckLotCount(std::ceil(quantity / maximum));
        return Fill(quantity,
                    [&](double remainder) { return remainder < maximum ? remainder : maximum; });
    }
    if (minimum > 0 && maximum == 0) return {quantity < minimum ? minimum : quantity};
    return {quantity};
}

// The smallest whole k >= low with k * M >= R, computed from the quotient.
// Ceil(R / M) is off by at most one after rounding, so one step either way
// corrects it; no loop walks over quantities (above 2^53, k - 1 equals k).
double SmallestCount(double low, double multiple, double remainder) {
    double k = std::max(low, std::ceil(remainder / multiple));
    if (k * multiple < remainder) {
        k += 1;
    } else if (k > low && (k - 1) * multiple >= remainder) {
        k -= 1;
    }
    return k;
}

// The smallest k in low..high with k * M >= remainder, times M; high * M
// when there is none.
double BoundedMultiple(double low, double high, double multiple, double remainder) {
    if (low > high) return high * multiple;
    const double k = SmallestCount(low, multiple, remainder);
    return k > high ? high * multiple : k * multiple;
}

std::vector<double> Discrete(double minimum, double maximum, double multiple, double quantity) {
    std::vector<double> result{quantity};
    if (minimum == multiple && maximum == multiple && multiple > 0) {
        const double count = std::ceil(quantity / multiple);
        CheckLotCount(count);
        result.assign(count > 0 ? static_cast<size_t>(count) : 0, multiple);
    }
    if (minimum == 0 && maximum == 0 && multiple > 0) {
        result = {SmallestCount(1, multiple, quantity) * multiple};
    }
    if (minimum > 0 && maximum == 0 && multiple > 0) {
        // The lot starts at the first multiple not below the minimum and
        // grows by whole multiples until it reaches the quantity.
        result = {SmallestCount(std::ceil(minimum / multiple), multiple, quantity) * multiple};
    }
    const bool bounded = maximum > 0 && multiple > 0 && multiple <= maximum;
    if (bounded && (minimum > 0 || minimum == 0) && minimum <= maximum) {
        const double low = minimum > 0 ? std::ceil(minimum / multiple) : 1;
        const double high = std::floor(maximum / multiple);
        CheckLotCount(std::ceil(quantity / (high * multiple)));
        result = Fill(quantity, [&](double remainder) {
            return BoundedMultiple(low, high, multiple, remainder);
        });
    }
    return result;
}

}  // namespace

std::vector<double> ConstrainQuantityByRule(const TQuantityConstraint& rule, double quantity) {
    if (!std::isfinite(quantity)) return {quantity};
    if (rule.Discrete) {
        return Discrete(rule.MinQuantity, rule.MaxQuantity, rule.MultipleQuantity, quantity);
    }
    return NonDiscrete(rule.MinQuantity, rule.MaxQuantity, quantity);
}
