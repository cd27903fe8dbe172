// The text that names a quantity beyond the limit.

#include "planning/QuantityLimit.h"

#include "platform/NumberText.h"

std::string QuantityBeyondLimitText(double value, const std::string& field) {
    return "The quantity " + FloatToStr(value) + " in the field \"" + field + "\" is beyond " +
           kMaxQuantityText + ", the largest quantity Mervane calculates with.";
}
