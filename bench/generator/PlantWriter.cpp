/*
 * Turns a TPlant into CSV tables, each built by a TCsvTableWriter from the planning dataset schema
 * of the same name. Each table function adds one record per row of the matching plant vector, in
 * vector order, setting fields by their schema names. TableFor picks the function for a table
 * name, and a table with no plant data gets just its header. WritePlantTables creates the folder
 * and then saves each table in TablesWritten order. PlantTableContents builds the same writer
 * without touching the disk, so a folder can be compared with exactly the text that would be
 * written.
 */
#include "PlantWriter.h"

#include "CsvTableWriter.h"
#include "planning/PlanningSchema.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

// An unknown name raises EMervaneError. WritePlantTables lets it through, so any tables already
// saved earlier in its loop stay written.
const TDatasetSchema& Schema(const char* name) {
    const TDatasetSchema* dataset = FindDatasetSchema(name);
    if (dataset == nullptr) throw EMervaneError(std::string("No planning dataset ") + name);
    return *dataset;
}

// One record per product, in plant order; BaseQuantity goes out through SetFloat like every other
// quantity.
TCsvTableWriter ProductsTable(const TPlant& plant) {
    TCsvTableWriter writer(Schema("Products"));
    for (const TPlantProduct& product : plant.Products) {
        writer.BeginRecord();
        writer.SetText("Product", product.Code);
        writer.SetText("ProductDescription", product.Description);
        writer.SetFloat("ProductBaseQuantity", product.BaseQuantity);
        writer.SetText("ProductUnits", product.Units);
        writer.SetText("Comment", product.Comment);
        writer.EndRecord();
    }
    return writer;
}

// Lines are written in vector order, so the grouping by product that TPlant keeps is also the row
// order of the file.
TCsvTableWriter BomsTable(const TPlant& plant) {
    TCsvTableWriter writer(Schema("Boms"));
    for (const TPlantBomLine& line : plant.BomLines) {
        writer.BeginRecord();
        writer.SetText("Product", line.Product);
        writer.SetText("Component", line.Component);
        writer.SetText("ComponentDescription", line.ComponentDescription);
        writer.SetFloat("ComponentBaseQuantity", line.ComponentBaseQuantity);
        writer.SetText("ComponentUnits", line.ComponentUnits);
        writer.SetText("Comment", line.Comment);
        writer.EndRecord();
    }
    return writer;
}

// Several stock rows for one material stay separate records; nothing is merged or summed here.
TCsvTableWriter StocksTable(const TPlant& plant) {
    TCsvTableWriter writer(Schema("Stocks"));
    for (const TPlantStock& stock : plant.Stocks) {
        writer.BeginRecord();
        writer.SetText("Material", stock.Material);
        writer.SetText("MaterialDescription", stock.MaterialDescription);
        writer.SetFloat("Stock", stock.Stock);
        writer.SetText("StockUnits", stock.StockUnits);
        writer.EndRecord();
    }
    return writer;
}

TCsvTableWriter OrdersTable(const TPlant& plant) {
    TCsvTableWriter writer(Schema("Orders"));
    for (const TPlantOrder& order : plant.Orders) {
        writer.BeginRecord();
        writer.SetText("Order", order.Order);
        writer.SetText("Product", order.Product);
        writer.SetText("ProductDescription", order.ProductDescription);
        writer.SetFloat("ProductTargetQuantity", order.TargetQuantity);
        writer.SetText("ProductUnits", order.ProductUnits);
        writer.SetText("Comment", order.Comment);
        writer.EndRecord();
    }
    return writer;
}

// Min, max and multiple are written even when they are zero; Discrete goes out through SetBoolean.
TCsvTableWriter ConstraintsTable(const TPlant& plant) {
    TCsvTableWriter writer(Schema("QuantityConstraints"));
    for (const TPlantConstraint& rule : plant.Constraints) {
        writer.BeginRecord();
        writer.SetText("Material", rule.Material);
        writer.SetText("MaterialDescription", rule.MaterialDescription);
        writer.SetText("MaterialUnits", rule.MaterialUnits);
        writer.SetBoolean("Discrete", rule.Discrete);
        writer.SetFloat("MinQuantity", rule.MinQuantity);
        writer.SetFloat("MaxQuantity", rule.MaxQuantity);
        writer.SetFloat("MultipleQuantity", rule.MultipleQuantity);
        writer.SetText("Comment", rule.Comment);
        writer.EndRecord();
    }
    return writer;
}

// Always exactly one record, built from the single options value of the plant.
TCsvTableWriter OptionsTable(const TPlant& plant) {
    const TPlantOptions& options = plant.Options;
    TCsvTableWriter writer(Schema("MervaneOptions"));
    writer.BeginRecord();
    writer.SetInteger("FloatPrecision", options.FloatPrecision);
    writer.SetText("FloatDisplayFormat", options.FloatDisplayFormat);
    writer.SetInteger("MaxStringSize", options.MaxStringSize);
    writer.SetInteger("DefaultStringSize", options.DefaultStringSize);
    writer.SetText("DecimalSeparator", options.DecimalSeparator);
    writer.SetBoolean("RefreshCalculatedDatasets", options.RefreshCalculatedDatasets);
    writer.EndRecord();
    return writer;
}

// Names are compared exactly. Any name without a branch here falls through to the header-only
// writer, which still needs a schema of that name.
TCsvTableWriter TableFor(const TPlant& plant, const std::string& table) {
    if (table == "Products") return ProductsTable(plant);
    if (table == "Boms") return BomsTable(plant);
    if (table == "Stocks") return StocksTable(plant);
    if (table == "Orders") return OrdersTable(plant);
    if (table == "QuantityConstraints") return ConstraintsTable(plant);
    if (table == "MervaneOptions") return OptionsTable(plant);
    return TCsvTableWriter(Schema(table.c_str()));  // header only
}

// The order of this list is the order in which the tables are saved.
std::vector<std::string> TablesWritten() {
    std::vector<std::string> tables = SessionDatasetListNames();
    tables.push_back("MervaneOptions");
    return tables;
}

}  // namespace

// The whole table is built in memory and only its text is returned.
std::string PlantTableContents(const TPlant& plant, const std::string& table) {
    return TableFor(plant, table).Contents();
}

void WritePlantTables(const TPlant& plant, const std::string& folder) {
    // The folder is checked before any table is built, so a folder that cannot be created fails
    // with its own message and leaves no files behind.
    if (!ForceDirectories(folder))
        throw EMervaneError("Could not create folder \"" + folder + "\"");
    for (const std::string& table : TablesWritten()) TableFor(plant, table).SaveToFolder(folder);
}
