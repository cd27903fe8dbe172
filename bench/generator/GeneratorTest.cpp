// The generator's output: every table file in the dataset library's CSV
// format, a plant that is acyclic, multi-level and shared as promised, sizes
// and determinism, lot-size rules that pass the record rules, the bicycle
// workshop's shortages, the committed example folder, and the command line.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "BicycleWorkshop.h"
#include "CsvTableWriter.h"
#include "GeneratorCommandLine.h"
#include "PlantAnalysis.h"
#include "PlantGenerator.h"
#include "PlantWriter.h"
#include "planning/PlanningSchema.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NumberText.h"

namespace {

namespace fs = std::filesystem;

// A folder named after the run's random seed and the current test. It is emptied on creation and
// removed on destruction, so a test starts without leftovers from an earlier run.
class TTemporaryFolder {
  public:
    TTemporaryFolder() {
        path_ = fs::temp_directory_path() /
                ("mervane-gen-test-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
    }
    ~TTemporaryFolder() { fs::remove_all(path_); }
    std::string Path() const { return path_.string(); }

  private:
    fs::path path_;
};

// The session dataset names plus MervaneOptions: the table files these tests expect in a folder.
std::vector<std::string> TablesOfADataFolder() {
    std::vector<std::string> tables = SessionDatasetListNames();
    tables.push_back("MervaneOptions");
    return tables;
}

// Splits a record line at every ";" outside double quotes.
std::vector<std::string> SplitRecord(const std::string& line) {
    // Starts with one cell, so a line without ";" yields one value and an empty line one empty
    // value. Quotes stay in the cells for CellFault to check.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (const char c : line) {
        // The quote toggles before the ";" test, so a ";" inside quotes stays in its cell.
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

size_t Utf8Length(const std::string& text) {
    size_t length = 0;
    // The same count as the writer's: bytes that are not continuation bytes.
    for (const char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return length;
}

// The fault of one cell, or an empty text when it follows the writer rules.
std::string CellFault(const TFieldSchema& field, const std::string& cell, size_t recordNumber) {
    switch (field.Type) {
        case TSchemaFieldType::String:
        case TSchemaFieldType::FixedChar: {
            // The shortest quoted value, an empty one, is the two quote characters.
            if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"')
                return "text not quoted";
            const std::string text = cell.substr(1, cell.size() - 2);
            // Line breaks were already excluded when the file was split into lines.
            if (text.find_first_of("\"\\;") != std::string::npos) return "awkward character";
            if (Utf8Length(text) > static_cast<size_t>(field.Size)) return "longer than its field";
            if (field.Type == TSchemaFieldType::FixedChar &&
                Utf8Length(text) != static_cast<size_t>(field.Size)) {
                return "fixed text of another length";
            }
            return "";
        }
        case TSchemaFieldType::AutoInc:
            // recordNumber is the row's position after the header, so the first record must be 1,
            // as the writer numbers unset AutoInc fields.
            return cell == std::to_string(recordNumber) ? "" : "identifier out of sequence";
        case TSchemaFieldType::Integer:
            // Parsing and printing again must give the cell back, so only the writer's own
            // spelling of an integer passes.
            return StrToIntStrict(cell) && IntToStr(*StrToIntStrict(cell)) == cell
                       ? ""
                       : "not an integer";
        case TSchemaFieldType::Float: {
            // An empty Float is a null, which the writer leaves empty.
            if (cell.empty()) return "";
            const auto value = StrToFloatStrict(cell, '.');
            if (!value) return "not a float with \".\"";
            // The round trip through FloatToStr means 1/3 must appear as 0.333333333333333, with
            // no more digits.
            return FloatToStr(*value, '.') == cell ? "" : "not in the general 15-digit format";
        }
        case TSchemaFieldType::Boolean:
            return cell == "True" || cell == "False" ? "" : "not True or False";
        case TSchemaFieldType::DateTime:
            // Planning tables carry no DateTime, so such a field fails outright.
            return "date-time field in a planning table";
    }
    return "unknown type";
}

// Checks one table file against its dataset and returns its record count.
size_t ExpectValidTableFile(const TDatasetSchema& dataset, const std::string& contents) {
    SCOPED_TRACE(dataset.Name);
    std::vector<std::string> lines;
    // Splits at CR LF and checks the header against the field names, then each record's value
    // count and cells. The result is the line count minus the header.
    size_t start = 0;
    while (start < contents.size()) {
        const size_t end = contents.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line does not end with CR LF";
            return 0;
        }
        lines.push_back(contents.substr(start, end - start));
        start = end + 2;
    }
    // Equal only when the first CR or LF in the file starts a CR LF pair; a lone break earlier
    // would be found first.
    EXPECT_EQ(contents.find_first_of("\r\n"), contents.find("\r\n"));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "lone CR or LF";
    }
    if (lines.empty()) {
        ADD_FAILURE() << "no header line";
        return 0;
    }
    std::string header;
    for (const TFieldSchema& field : dataset.Fields)
        header += (header.empty() ? "" : ";") + field.Name;
    EXPECT_EQ(lines[0], header);
    int faults = 0;
    // Stops after 5 faults, so one broken table reports a handful of lines rather than every line.
    for (size_t row = 1; row < lines.size() && faults < 5; ++row) {
        const std::vector<std::string> cells = SplitRecord(lines[row]);
        if (cells.size() != dataset.Fields.size()) {
            ADD_FAILURE() << "line " << row + 1 << " has " << cells.size()
                          << " values: " << lines[row];
            ++faults;
            continue;
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            const std::string fault = CellFault(dataset.Fields[i], cells[i], row);
            if (!fault.empty()) {
                ADD_FAILURE() << "line " << row + 1 << ", " << dataset.Fields[i].Name << " = "
                              << cells[i] << ": " << fault;
                ++faults;
            }
        }
    }
    return lines.size() - 1;
}

// The rules a posted quantity constraint satisfies, so the generated rows
// load without a warning or a refusal.
void ExpectConstraintsPassRecordRules(const TPlant& plant) {
    // Product and part codes map to their description and units, so each rule can be checked
    // against the material it names.
    std::unordered_map<std::string, std::pair<std::string, std::string>> materials;
    for (const TPlantProduct& product : plant.Products) {
        materials[product.Code] = {product.Description, product.Units};
    }
    for (const TPlantPart& part : plant.PurchasedParts)
        materials[part.Code] = {part.Description, part.Units};
    std::set<std::string> seen;
    for (const TPlantConstraint& rule : plant.Constraints) {
        SCOPED_TRACE(rule.Material);
        EXPECT_TRUE(seen.insert(rule.Material).second) << "duplicate rule";
        ASSERT_EQ(materials.count(rule.Material), 1u);
        EXPECT_EQ(rule.MaterialDescription, materials[rule.Material].first);
        EXPECT_EQ(rule.MaterialUnits, materials[rule.Material].second);
        EXPECT_GE(rule.MinQuantity, 0);
        EXPECT_GE(rule.MaxQuantity, 0);
        // A rule is discrete exactly when it has a multiple, and each rule must limit something.
        EXPECT_EQ(rule.Discrete, rule.MultipleQuantity > 0);
        EXPECT_TRUE(rule.Discrete || rule.MinQuantity > 0 || rule.MaxQuantity > 0)
            << "rule without effect";
        if (rule.MaxQuantity > 0) {
            EXPECT_GE(rule.MaxQuantity, rule.MinQuantity);
        }
        if (rule.Discrete) {
            // Minimum and maximum must be whole numbers of lots: TYRE-57-622's 10 to 100 in tens
            // gives 1 and 10 lots. A positive maximum must allow at least one lot.
            const double maxLots = rule.MaxQuantity / rule.MultipleQuantity;
            const double minLots = rule.MinQuantity / rule.MultipleQuantity;
            if (rule.MaxQuantity > 0) {
                EXPECT_GE(maxLots, 1);
            }
            EXPECT_EQ(maxLots, std::round(maxLots));
            EXPECT_EQ(minLots, std::round(minLots));
        }
    }
}

struct TPlantCounts {
    std::map<std::string, int> BillLines;                 // per product
    std::map<std::string, std::set<std::string>> UsedBy;  // component -> products
    std::map<std::string, int> StockRows;                 // per material
    std::map<std::string, int> Orders;                    // per product
};

// Tallies bill lines per product, users per component, stock rows per material and orders per
// product. A material never named gets no entry, which the tests read with count.
TPlantCounts Count(const TPlant& plant) {
    TPlantCounts counts;
    for (const TPlantBomLine& line : plant.BomLines) {
        ++counts.BillLines[line.Product];
        counts.UsedBy[line.Component].insert(line.Product);
    }
    for (const TPlantStock& stock : plant.Stocks) ++counts.StockRows[stock.Material];
    for (const TPlantOrder& order : plant.Orders) ++counts.Orders[order.Product];
    return counts;
}

TEST(Generator, WritesEveryTableInTheDatasetFileFormat) {
    TTemporaryFolder folder;
    // Both sizes write into the same folder, so each pass checks files just replaced for its own
    // plant.
    for (const char* size : {"tiny", "small"}) {
        SCOPED_TRACE(size);
        const TPlant plant = GeneratePlant(PlantSizeNamed(size), 7);
        WritePlantTables(plant, folder.Path());
        const std::map<std::string, size_t> expected = {
            {"Products", plant.Products.size()},
            {"Boms", plant.BomLines.size()},
            {"Stocks", plant.Stocks.size()},
            {"Orders", plant.Orders.size()},
            {"QuantityConstraints", plant.Constraints.size()},
            {"MervaneOptions", 1}};
        // Tables missing from expected must hold only their header.
        for (const std::string& table : TablesOfADataFolder()) {
            const std::string contents = ReadWholeFile(JoinPath(folder.Path(), table + ".csv"));
            const size_t records = ExpectValidTableFile(*FindDatasetSchema(table), contents);
            const auto it = expected.find(table);
            EXPECT_EQ(records, it == expected.end() ? 0u : it->second) << table;
        }
    }
    const std::string options = ReadWholeFile(JoinPath(folder.Path(), "MervaneOptions.csv"));
    // The single options record must appear with exactly these values.
    EXPECT_NE(options.find("\r\n0;\"#,##0.###\";255;20;\".\";True\r\n"), std::string::npos)
        << options;
}

TEST(Generator, BuildsAnAcyclicMultiLevelPlantWithSharedParts) {
    const TPlant plant = GeneratePlant(PlantSizeNamed("small"), 3);
    // An empty text from FindBomCycle means no cycle was found.
    EXPECT_EQ(FindBomCycle(plant), "");
    const TPlantCounts counts = Count(plant);

    std::set<std::string> products, parts;
    for (const TPlantProduct& product : plant.Products) products.insert(product.Code);
    for (const TPlantPart& part : plant.PurchasedParts) parts.insert(part.Code);
    EXPECT_EQ(products.size(), plant.Products.size());
    EXPECT_EQ(parts.size(), plant.PurchasedParts.size());

    std::set<int> depths;
    for (const TPlantProduct& product : plant.Products) {
        SCOPED_TRACE(product.Code);
        EXPECT_GT(product.BaseQuantity, 0);
        const int lines =
            counts.BillLines.count(product.Code) ? counts.BillLines.at(product.Code) : 0;
        // Each product, finished or not, has 5 to 20 bill lines.
        EXPECT_GE(lines, 5);
        EXPECT_LE(lines, 20);
        // Finished goods are used by nothing and each sub-assembly by some product; count on
        // UsedBy tests presence, not the number of users.
        if (product.Level == 0) {
            depths.insert(BomDepth(plant, product.Code));
            EXPECT_EQ(counts.UsedBy.count(product.Code), 0u) << "finished good used as component";
        } else {
            EXPECT_EQ(counts.UsedBy.count(product.Code), 1u) << "sub-assembly used nowhere";
        }
    }
    // Finished goods reach a depth of 3 or 4, and both depths occur.
    EXPECT_EQ(depths, (std::set<int>{3, 4}));

    std::set<std::pair<std::string, std::string>> lineKeys;
    for (const TPlantBomLine& line : plant.BomLines) {
        EXPECT_TRUE(products.count(line.Product));
        EXPECT_TRUE(products.count(line.Component) || parts.count(line.Component))
            << line.Component;
        // A component appears at most once per bill.
        EXPECT_TRUE(lineKeys.insert({line.Product, line.Component}).second)
            << "component twice in a bill";
        EXPECT_GT(line.ComponentBaseQuantity, 0);
    }
    // At least 5 components have 5 or more users.
    int widelyShared = 0;
    for (const auto& [component, users] : counts.UsedBy) widelyShared += users.size() >= 5;
    EXPECT_GE(widelyShared, 5);
    // Every purchased part is used somewhere.
    for (const std::string& part : parts)
        EXPECT_EQ(counts.UsedBy.count(part), 1u) << part << " unused";

    int severalRows = 0, withStock = 0;
    for (const auto& [material, rows] : counts.StockRows) {
        EXPECT_TRUE(products.count(material) || parts.count(material));
        severalRows += rows > 1;
        ++withStock;
    }
    const size_t materials = products.size() + parts.size();
    EXPECT_GE(severalRows, 5);
    // Most materials have stock, but not all: with 400 materials, between 301 and 399 must have
    // stock rows.
    EXPECT_GT(withStock, static_cast<int>(materials * 3 / 4));
    EXPECT_LT(withStock, static_cast<int>(materials));

    std::set<std::string> orderNumbers;
    int repeated = 0, forAssemblies = 0;
    for (const auto& [product, orders] : counts.Orders) repeated += orders > 1;
    for (const TPlantOrder& order : plant.Orders) {
        EXPECT_TRUE(orderNumbers.insert(order.Order).second);
        EXPECT_TRUE(products.count(order.Product));
        EXPECT_GT(order.TargetQuantity, 0);
        // Orders whose product code does not start with FG- count as orders for assemblies.
        forAssemblies += order.Product.rfind("FG-", 0) != 0;
    }
    EXPECT_GE(repeated, 3);
    EXPECT_GE(forAssemblies, 3);

    ExpectConstraintsPassRecordRules(plant);
    int discrete = 0, minimum = 0, maximum = 0;
    for (const TPlantConstraint& rule : plant.Constraints) {
        discrete += rule.Discrete;
        minimum += rule.MinQuantity > 0;
        maximum += rule.MaxQuantity > 0;
    }
    // Each kind of rule occurs at least once.
    EXPECT_GT(discrete, 0);
    EXPECT_GT(minimum, 0);
    EXPECT_GT(maximum, 0);

    // Stock leaves some parts short and covers others.
    int shortParts = 0, coveredParts = 0;
    // Products are skipped; more than 10 purchased parts must be short and more than 10 covered.
    for (const TMaterialEstimate& material : EstimateRequirements(plant)) {
        if (material.IsProduct) continue;
        (material.Shortage > 0 ? shortParts : coveredParts) += 1;
    }
    EXPECT_GT(shortParts, 10);
    EXPECT_GT(coveredParts, 10);
}

TEST(Generator, SizesFollowTheirPresets) {
    const TPlant medium = GeneratePlant(PlantSizeNamed("medium"), 1);
    EXPECT_EQ(medium.Products.size(), 2000u);
    EXPECT_EQ(medium.Orders.size(), 1000u);
    // Bill lines and stock rows only need to be near their targets, within 10 percent.
    EXPECT_NEAR(static_cast<double>(medium.BomLines.size()), 25000, 2500);
    EXPECT_NEAR(static_cast<double>(medium.Stocks.size()), 5000, 500);
    EXPECT_EQ(FindBomCycle(medium), "");

    const TPlantSize large = PlantSizeNamed("large");
    EXPECT_EQ(large.Products, 20000);
    EXPECT_EQ(large.Orders, 10000);
    EXPECT_EQ(PlantSizeNamed("small").Products, 100);
    // A product count scales the rest: 500 products give 750 parts, and 3 is raised to the minimum
    // of 12.
    EXPECT_EQ(PlantSizeForProducts(500).PurchasedParts, 750);
    EXPECT_EQ(PlantSizeForProducts(3).Products, 12);
    EXPECT_THROW(PlantSizeNamed("huge"), EMervaneError);
}

TEST(Generator, SameSeedGivesTheSamePlant) {
    const TPlant first = GeneratePlant(PlantSizeNamed("small"), 42);
    const TPlant again = GeneratePlant(PlantSizeNamed("small"), 42);
    const TPlant other = GeneratePlant(PlantSizeNamed("small"), 43);
    for (const std::string& table : TablesOfADataFolder()) {
        // The same seed gives byte-identical tables, while another seed changes at least the bills
        // and the stock.
        EXPECT_EQ(PlantTableContents(first, table), PlantTableContents(again, table)) << table;
    }
    EXPECT_NE(PlantTableContents(first, "Boms"), PlantTableContents(other, "Boms"));
    EXPECT_NE(PlantTableContents(first, "Stocks"), PlantTableContents(other, "Stocks"));
}

TEST(CsvTableWriter, WritesNullsByTypeAndRefusesWhatTheFormatCannotCarry) {
    TCsvTableWriter products(*FindDatasetSchema("MultipleMRPProducts"));
    products.BeginRecord();
    products.EndRecord();
    products.BeginRecord();
    products.SetText("Product", "A1");
    products.SetFloat("ProductTargetQuantity", 1.0 / 3);
    products.SetBoolean("QuantityCanBeProduced", true);
    products.SetFloat("QuantityThatCanBeProduced", 1e20);
    products.EndRecord();
    // The first record is all null: AutoInc 1, empty quoted texts, empty floats and False for the
    // Boolean. The second shows 1/3 cut to 15 significant digits and 1e20 written as 1E20.
    EXPECT_EQ(products.Contents().substr(products.Contents().find("\r\n") + 2),
              "1;\"\";\"\";\"\";;;\"\";False;;\"\"\r\n"
              "2;\"\";\"A1\";\"\";;0.333333333333333;\"\";True;1E20;\"\"\r\n");

    TCsvTableWriter stocks(*FindDatasetSchema("Stocks"));
    stocks.BeginRecord();
    for (const char* awkward : {"a;b", "say \"hi\"", "back\\slash", "two\r\nlines", "tab\tbed"}) {
        EXPECT_THROW(stocks.SetText("Material", awkward), EMervaneError) << awkward;
    }
    // The Material field holds 20 characters: 21 fails here and 20 passes below.
    EXPECT_THROW(stocks.SetText("Material", std::string(21, 'x')), EMervaneError);
    TCsvTableWriter options(*FindDatasetSchema("MervaneOptions"));
    options.BeginRecord();
    EXPECT_THROW(options.SetText("DecimalSeparator", ""), EMervaneError);
    EXPECT_THROW(options.SetText("DecimalSeparator", ".,"), EMervaneError);
    EXPECT_NO_THROW(options.SetText("DecimalSeparator", ","));
    EXPECT_NO_THROW(stocks.SetText("Material", std::string(20, 'x')));
    // A type mismatch in either direction throws, and so does an unknown field name.
    EXPECT_THROW(stocks.SetFloat("Material", 1), EMervaneError);
    EXPECT_THROW(stocks.SetText("Stock", "1"), EMervaneError);
    EXPECT_THROW(stocks.SetText("Quantity", "1"), EMervaneError);
    // The constructor throws only for a dataset without a table name or without fields.
    EXPECT_THROW(TCsvTableWriter(*FindDatasetSchema("NimbQueryDataSetQryStocks1")), EMervaneError);
}

TEST(BicycleWorkshop, IsAThreeLevelPlantThatRunsShortAndBuys) {
    const TPlant plant = BicycleWorkshopPlant();
    EXPECT_EQ(FindBomCycle(plant), "");
    const TPlantCounts counts = Count(plant);
    for (const TPlantProduct& product : plant.Products) {
        SCOPED_TRACE(product.Code);
        // Bikes reach depth 3 through their wheelsets and frames, which have depth 2.
        EXPECT_EQ(BomDepth(plant, product.Code), product.Level == 0 ? 3 : 2);
    }
    int shared = 0, severalRows = 0;
    for (const auto& [component, users] : counts.UsedBy) shared += users.size() >= 2;
    for (const auto& [material, rows] : counts.StockRows) severalRows += rows > 1;
    EXPECT_GE(shared, 10);
    EXPECT_GE(severalRows, 3);
    EXPECT_EQ(counts.StockRows.count("BELL"), 0u);
    EXPECT_EQ(counts.StockRows.count("FRAME-MTB"), 0u);
    // BIKE-CITY has two orders, SO-24001 and SO-24004.
    EXPECT_EQ(counts.Orders.at("BIKE-CITY"), 2);
    EXPECT_EQ(counts.Orders.at("WHEELSET-29"), 1);
    ExpectConstraintsPassRecordRules(plant);

    std::vector<std::string> shortAssemblies, purchases, exactlyCovered;
    for (const TMaterialEstimate& material : EstimateRequirements(plant)) {
        if (material.Shortage > 0) {
            (material.IsProduct ? shortAssemblies : purchases).push_back(material.Material);
        } else if (material.Requirement > 0 && material.Requirement == material.Stock) {
            exactlyCovered.push_back(material.Material);
        }
    }
    // The four short sub-assemblies in the order the estimate lists them; the kids wheelset and
    // frame are not among them.
    EXPECT_EQ(shortAssemblies,
              (std::vector<std::string>{"FRAME-CITY", "WHEELSET-28", "FRAME-MTB", "WHEELSET-29"}));
    EXPECT_GE(purchases.size(), 8u);
    EXPECT_LE(purchases.size(), 20u);
    // The data holds such a case in the kids frames: 8 kids bikes on order against 8 frames in
    // stock.
    EXPECT_FALSE(exactlyCovered.empty());
}

TEST(BicycleWorkshop, ExampleFolderHoldsTheScenarioTables) {
    // The committed example is the generator's output; regenerate it with
    // mervane-gen --out examples/bicycle-workshop --scenario bicycle.
    const TPlant plant = BicycleWorkshopPlant();
    // MERVANE_EXAMPLES_DIR comes from the build. Each table file there must equal the writer's
    // output byte for byte, so changes to the scenario or the writer need the example regenerated.
    const std::string folder = std::string(MERVANE_EXAMPLES_DIR) + "/bicycle-workshop";
    for (const std::string& table : TablesOfADataFolder()) {
        SCOPED_TRACE(table);
        const std::string path = JoinPath(folder, table + ".csv");
        ASSERT_TRUE(FileExists(path));
        EXPECT_EQ(ReadWholeFile(path), PlantTableContents(plant, table));
    }
}

TEST(GeneratorCommandLine, AcceptsTheDocumentedFormsOnly) {
    // Each case gives the arguments and either a piece of the expected error or the product count,
    // seed and scenario of the accepted request.
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Error;  // part of the message, or nullptr when accepted
        int Products;
        uint64_t Seed;
        bool Bicycle;
    } cases[] = {
        {{"--out", "d"}, nullptr, 100, 1, false},
        {{"--out", "d", "--size", "medium", "--seed", "9"}, nullptr, 2000, 9, false},
        {{"--size", "tiny", "--products", "500", "--out", "d"}, nullptr, 500, 1, false},
        {{"--out", "d", "--scenario", "bicycle"}, nullptr, 100, 1, true},
        {{"--size", "small"}, "--out DIR is required", 0, 0, false},
        {{"--out"}, "needs a value", 0, 0, false},
        {{"--out", "d", "--size", "huge"}, "Unknown plant size", 0, 0, false},
        {{"--out", "d", "--products", "11"}, "from 12", 0, 0, false},
        {{"--out", "d", "--products", "ten"}, "from 12", 0, 0, false},
        {{"--out", "d", "--products", "200001"}, "from 12", 0, 0, false},
        {{"--out", "d", "--seed", "-1"}, "--seed", 0, 0, false},
        {{"--out", "d", "--scenario", "garage"}, "Unknown scenario", 0, 0, false},
        {{"--out", "d", "--scenario", "bicycle", "--seed", "2"}, "takes no", 0, 0, false},
        {{"--out", "d", "--verbose"}, "Unknown argument", 0, 0, false},
    };
    for (const TCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.Arguments) line += argument + " ";
        SCOPED_TRACE(line);
        // A rejected case must throw EMervaneError with the expected words; a case that parses
        // fails the test.
        if (c.Error != nullptr) {
            try {
                ParseGeneratorArguments(c.Arguments);
                ADD_FAILURE() << "accepted";
            } catch (const EMervaneError& error) {
                EXPECT_NE(std::string(error.what()).find(c.Error), std::string::npos)
                    << error.what();
            }
            continue;
        }
        const TGeneratorRequest request = ParseGeneratorArguments(c.Arguments);
        EXPECT_EQ(request.OutputFolder, "d");
        // Without --size or --products the small preset's 100 products apply, and --products after
        // --size wins.
        EXPECT_EQ(request.Size.Products, c.Products);
        EXPECT_EQ(request.Seed, c.Seed);
        EXPECT_EQ(request.BicycleWorkshop, c.Bicycle);
    }
    // --help alone needs no --out.
    EXPECT_TRUE(ParseGeneratorArguments({"--help"}).Help);
}

}  // namespace
