/*
 * Parses mervane-gen's arguments in one left-to-right pass, so options may come in any order and a
 * repeated one overrides the earlier value. The combinations are checked afterwards: --out is
 * required unless help was asked for, and the bicycle scenario excludes every sizing option.
 */
#include "GeneratorCommandLine.h"

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace {

// Ten times the large preset; beyond it a plant no longer fits comfortably in
// memory.
const int MaxProducts = 200000;

// index is passed by reference and moved onto the value, so the caller's ++i continues with the
// option after it; an option in last place throws.
std::string ValueOf(const std::vector<std::string>& arguments, size_t& index) {
    if (index + 1 >= arguments.size()) {
        throw EMervaneError("Option " + arguments[index] + " needs a value");
    }
    return arguments[++index];
}

}  // namespace

std::string GeneratorUsage() {
    return "Usage: mervane-gen --out DIR [--size tiny|small|medium|large] [--products N] "
           "[--seed S]\n"
           "       mervane-gen --out DIR --scenario bicycle\n"
           "Writes a plant as the CSV tables of a data folder.\n";
}

TGeneratorRequest ParseGeneratorArguments(const std::vector<std::string>& arguments) {
    TGeneratorRequest request;
    bool sized = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            request.Help = true;
        } else if (option == "--out") {
            request.OutputFolder = ValueOf(arguments, i);
        } else if (option == "--size") {
            request.Size = PlantSizeNamed(ValueOf(arguments, i));
            // sized records that a generated plant was described, so the check after the loop can
            // refuse it beside --scenario bicycle.
            sized = true;
        } else if (option == "--products") {
            const std::string text = ValueOf(arguments, i);
            const auto products = StrToIntStrict(text);
            // Accepts 12 to 200000; "11", "ten" and "200001" all fail with the same message.
            if (!products || *products < 12 || *products > MaxProducts) {
                throw EMervaneError("--products needs a whole number from 12 to " +
                                    std::to_string(MaxProducts) + ", not \"" + text + "\"");
            }
            request.Size = PlantSizeForProducts(*products);
            sized = true;
        } else if (option == "--seed") {
            const std::string text = ValueOf(arguments, i);
            const auto seed = StrToInt64Strict(text);
            if (!seed || *seed < 0) {
                throw EMervaneError("--seed needs a whole number of 0 or more, not \"" + text +
                                    "\"");
            }
            request.Seed = static_cast<uint64_t>(*seed);
            // --seed counts as sizing too, though it leaves the size unchanged.
            sized = true;
        } else if (option == "--scenario") {
            const std::string name = ValueOf(arguments, i);
            if (name != "bicycle")
                throw EMervaneError("Unknown scenario \"" + name + "\" (use bicycle)");
            request.BicycleWorkshop = true;
        } else {
            throw EMervaneError("Unknown argument \"" + option + "\"");
        }
    }
    // Help is honoured only after every argument is parsed, so an unknown argument still throws
    // alongside --help, while --out is then not needed.
    if (request.Help) return request;
    if (request.OutputFolder.empty()) throw EMervaneError("--out DIR is required");
    if (request.BicycleWorkshop && sized) {
        throw EMervaneError("--scenario bicycle takes no --size, --products or --seed");
    }
    return request;
}
