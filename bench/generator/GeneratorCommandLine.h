#pragma once
// The command line of mervane-gen:
//
//   mervane-gen --out DIR [--size tiny|small|medium|large] [--products N] [--seed S]
//   mervane-gen --out DIR --scenario bicycle
//
// --size picks a preset (default small); --products sets the product count
// and scales the rest with it; --seed (default 1) makes another plant of the
// same size. --scenario bicycle writes the hand-made bicycle workshop.

#include <cstdint>
#include <string>
#include <vector>

#include "PlantGenerator.h"

struct TGeneratorRequest {
    bool Help = false;
    std::string OutputFolder;
    TPlantSize Size = PlantSizeNamed("small");
    uint64_t Seed = 1;
    bool BicycleWorkshop = false;
};

// Parses the arguments after the program name. Raises EMervaneError with a
// message naming the fault for anything else than the forms above.
TGeneratorRequest ParseGeneratorArguments(const std::vector<std::string>& arguments);

std::string GeneratorUsage();
