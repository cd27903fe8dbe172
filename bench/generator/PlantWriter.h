#pragma once
// Writes a plant as the CSV tables of a data folder.

#include <string>

#include "PlantModel.h"

// Writes Products, Boms, Stocks, Orders, QuantityConstraints and the one
// MervaneOptions record into the folder (created when missing), and every
// other table of a session with its header line only, so that the folder
// opens as a session without a missing-table message for each of them.
// Existing files of these tables are replaced atomically; other files are
// left alone. Raises EMervaneError when a file cannot be written.
void WritePlantTables(const TPlant& plant, const std::string& folder);

// The contents that WritePlantTables writes into <table>.csv, for every table
// it writes; used to compare a folder with a plant.
std::string PlantTableContents(const TPlant& plant, const std::string& table);
