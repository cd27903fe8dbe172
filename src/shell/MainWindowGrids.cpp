/*
 * Describes every data grid of the main window as data: its name, data source, dataset, title,
 * columns (caption, field, design width, shaded or hidden), navigator buttons, flags, use-indexes
 * box and handler words. It also holds the cell highlight rules, the dialog button texts and the
 * use-indexes hints. BuildGrids assembles the list once, and SetDialogWords then adds the
 * Filter/Find/Export words by grid name. MainWindowGrids keeps the result in a function-local
 * static, so every lookup shares one vector, and MainWindowGrid searches that vector by name.
 * MainWindowStyleRule returns a closure built by MakeRule for five named grids and a default rule
 * for every other grid.
 */
#include "shell/MainWindowGrids.h"

#include "platform/Error.h"

namespace {

// Col maps Shaded and Hidden to two separate flags, so a column is never both shaded and hidden;
// Plain sets neither.
enum TShade { Plain, Shaded, Hidden };

// Design widths that show the sample plant's codes and descriptions whole.
int DesignWidth(const std::string& field) {
    const auto endsWith = [&field](const std::string& tail) {
        return field.size() >= tail.size() &&
               field.compare(field.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The rules are tried in order and the first match wins. For example, "ProductsId" gives 50
    // before any other test, "ComponentDescription" gives 260, "ProductUnits" gives 60,
    // "DestinationTable" gives 170, and "SourceTableDelimiter", which matches none, gives 0. The
    // tests are case sensitive.
    if (endsWith("Id")) return 50;
    if (field.find("Description") != std::string::npos) return 260;
    if (field == "Comment") return 220;
    if (field == "Product" || field == "Component" || field == "Material" || field == "Order") {
        return 150;
    }
    if (endsWith("Units")) return 60;
    // The import page: table and field names, file names and folders.
    if (field == "SourceTablePath") return 260;
    if (field == "Name" || endsWith("Table") || endsWith("Field")) return 170;
    return 0;
}

// The width comes from the field name, not the caption, so two columns over the same field get the
// same design width unless the caller overwrites it, as BackupsGrid does.
TGridColumn Col(const char* caption, const char* field, TShade shade = Plain) {
    TGridColumn column;
    column.Width = DesignWidth(field);
    column.Caption = caption;
    column.Field = field;
    column.Shaded = shade == Shaded;
    column.Hidden = shade == Hidden;
    return column;
}

// A column whose caption is its field name.
TGridColumn Col(const char* field, TShade shade = Plain) { return Col(field, field, shade); }

// Shared by DBGridOrders and DBGridOrders1, so both grids over the Orders dataset show the same
// columns in the same order.
std::vector<TGridColumn> OrdersColumns() {
    return {Col("Id", "OrdersId", Shaded),
            Col("Order"),
            Col("Product"),
            Col("Product Description", "ProductDescription"),
            Col("Quantity", "ProductTargetQuantity"),
            Col("Units", "ProductUnits"),
            Col("Comment")};
}

// Every navigator button except insert. It is used by the backups grid, both single-MRP grids and
// both unique-components grids.
constexpr TNavigateButtons kWithoutInsert = kNavigateAll & ~nbInsert;

// The grids with Filter, Find and Export buttons and the word of their
// handlers; the grids on "MRP Preparation" that share a dataset with an
// earlier page have only Filter and Find.
struct TDialogWord {
    const char* Grid;
    const char* Word;
    // Defaults to true; only the entries that pass false lose the Export button.
    bool Export = true;
};

// Matched by grid name. Several names map to one word (DBGridProducts and DBGridProducts1 both use
// "Products"), so one set of handlers serves grids that share a dataset. A grid that has no entry
// keeps the word it was built with.
constexpr TDialogWord kDialogWords[] = {
    {"DBGridProducts", "Products"},
    {"DBGridBoms", "Boms"},
    {"DBGridStocks", "Stocks"},
    {"DBGridOrders", "Orders"},
    {"DBGridQuantityConstraints", "QuantityConstraints"},
    {"DBGridSingleMRPProducts", "SingleMRPProducts"},
    {"DBGridSingleMRPComponents", "SingleMRPComponents"},
    {"DBGridProducts1", "Products", false},
    {"DBGridOrders1", "Orders", false},
    {"DBGridMultipleMRPProducts", "MultipleMRPProducts"},
    {"DBGridMultipleMRPProducts1", "MultipleMRPProducts"},
    {"DBGridMultipleMRPComponents1", "MultipleMRPComponents"},
    {"DBGridMultipleMRPComponentsSummary", "MultipleMRPFooter"},
    {"DBGridMultipleMRPProductsSummary", "MultipleMRPProductsSummary"},
    {"DBGridPurchaseList", "PurchaseList"},
    {"DBGridUniqueComponents", "UniqueComponents"},
    {"DBGridUniqueComponentsProducts", "ComponentsProducts"},
};

// Every entry is checked for each grid, with no early stop; if a grid name appeared twice in the
// table, the later entry would win.
void SetDialogWords(std::vector<TGridSpec>& grids) {
    for (TGridSpec& grid : grids) {
        for (const TDialogWord& entry : kDialogWords) {
            if (grid.Name != entry.Grid) continue;
            grid.DialogWord = entry.Word;
            grid.DialogExport = entry.Export;
        }
    }
}

// The five grids of the import page. One "Use Indexes" box switches them
// all; it sits on the first.
void AddImportGrids(std::vector<TGridSpec>& grids) {
    // Derives the grid and data source names from the dataset name; for example, "ImportVariants"
    // gives "DBGridImportVariants" and "DatasourceImportVariants". All five grids get the same
    // use-indexes box, and the dataset name becomes their generic word.
    const auto grid = [&grids](const char* dataset, const char* title,
                               std::vector<TGridColumn> columns) {
        TGridSpec spec;
        spec.Name = std::string("DBGrid") + dataset;
        spec.DataSource = std::string("Datasource") + dataset;
        spec.Dataset = dataset;
        spec.Title = title;
        spec.Columns = std::move(columns);
        spec.UseIndexesBox = "CheckBoxUseIndexesImportVariants";
        spec.GenericWord = dataset;
        grids.push_back(std::move(spec));
    };
    grid("ImportVariants", "Import variants",
         {Col("Id", "ImportVariantsId", Shaded), Col("Import Variant Name", "Name"),
          Col("Comment")});
    // Each grid after the first carries the Id field of the table above it (here ImportVariantsId)
    // as a hidden column ahead of its own shaded Id.
    grid("ImportToTables", "Destination tables",
         {Col("ImportVariantsId", Hidden), Col("Id", "ImportToTablesId", Shaded),
          Col("Table", "DestinationTable", Shaded), Col("To Be Imported", "ToBeImported"),
          Col("Source Table", "SourceTable"), Col("Source Table Path", "SourceTablePath"),
          Col("Delimiter", "SourceTableDelimiter")});
    grid("ImportFromTables", "Source CSV (Comma Separated Values) tables",
         {Col("ImportVariantsId", Hidden), Col("Id", "ImportFromTablesId", Shaded),
          Col("Source Table", "SourceTable"), Col("Path", "SourceTablePath"),
          Col("Delimiter", "SourceTableDelimiter")});
    grid("ImportToFields", "Destination fields",
         {Col("ImportToTablesId", Hidden), Col("Id", "ImportToFieldsId", Shaded),
          Col("Field", "DestinationField", Shaded), Col("Source Field", "SourceField")});
    // Unlike the other four import grids, the Id column here is not shaded; only the source field
    // is.
    grid("ImportFromFields", "Source fields",
         {Col("ImportFromTablesId", Hidden), Col("Id", "ImportFromFieldsId"),
          Col("Source Field", "SourceField", Shaded)});
}

// The saved backups on "Session Backup And Restore": identifier and time
// stamp read-only, name and comment editable; no insert (the backup command
// makes the records).
TGridSpec BackupsGrid() {
    TGridSpec spec;
    spec.Name = "DBGridBackups";
    spec.DataSource = "DataSourceBackups";
    spec.Dataset = "Backups";
    spec.Title = " Saved persistent backups";
    spec.Columns = {Col("BACKUPSID", Shaded), Col("BACKUPNAME"), Col("TIMESTAMP", Shaded),
                    Col("COMMENT")};
    // These widths replace the design widths column by column. The array must have at least as
    // many entries as spec.Columns (four), because the loop indexes it by the column count. The
    // upper-case field names would get 0 from DesignWidth anyway, since its tests are case
    // sensitive.
    const int widths[] = {80, 280, 150, 360};
    for (size_t column = 0; column < spec.Columns.size(); ++column) {
        spec.Columns[column].Width = widths[column];
    }
    spec.Navigator = kWithoutInsert;
    return spec;
}

// Backups come first, then the import grids, then the page grids. The braced entries fill
// TGridSpec in member order: name, data source, dataset, title, columns, navigator buttons, two
// flags, use-indexes box and generic word. These are the same members AddImportGrids sets by name.
std::vector<TGridSpec> BuildGrids() {
    std::vector<TGridSpec> grids;
    grids.push_back(BackupsGrid());
    AddImportGrids(grids);
    grids.push_back({"DBGridProducts",
                     "DatasourceProducts",
                     "Products",
                     "Products",
                     {Col("Id", "ProductsId", Shaded), Col("Product"),
                      Col("Product Description", "ProductDescription"),
                      Col("Base Quantity", "ProductBaseQuantity"), Col("Units", "ProductUnits"),
                      Col("Comment")},
                     kNavigateAll,
                     false,
                     true,
                     "CheckBoxUseIndexesProducts",
                     "Products"});
    grids.push_back({"DBGridBoms",
                     "DatasourceBoms",
                     "Boms",
                     "Bill Of Materials",
                     {Col("Id", "BomsId", Shaded), Col("Component"),
                      Col("Component Description", "ComponentDescription"),
                      Col("Base Quantity", "ComponentBaseQuantity"), Col("Units", "ComponentUnits"),
                      Col("Comment")},
                     kNavigateAll,
                     false,
                     true,
                     "CheckBoxUseIndexesBoms",
                     "Boms"});
    grids.push_back({"DBGridStocks",
                     "DatasourceStocks",
                     "Stocks",
                     "Stocks",
                     {Col("Id", "StocksId", Shaded), Col("Material"),
                      Col("Material Description", "MaterialDescription"), Col("Stock"),
                      Col("Units", "StockUnits")},
                     kNavigateAll,
                     false,
                     true,
                     "CheckBoxUseIndexesStocks",
                     "Stocks"});
    grids.push_back({"DBGridOrders", "DatasourceOrders", "Orders", "Orders", OrdersColumns(),
                     kNavigateAll, false, true, "CheckBoxUseIndexesOrders", "Orders"});
    grids.push_back(
        {"DBGridQuantityConstraints",
         "DatasourceQuantityConstraints",
         "QuantityConstraints",
         "Materials Quantity Constraints",
         {Col("Id", "QuantityConstraintsId", Shaded), Col("Material"),
          Col("Material Description", "MaterialDescription"), Col("Units", "MaterialUnits"),
          Col("Discrete"), Col("Minimum Quantity", "MinQuantity"),
          Col("Maximum Quantity", "MaxQuantity"), Col("Multiple Quantity", "MultipleQuantity"),
          Col("Comment")},
         kNavigateAll,
         false,
         true,
         "CheckBoxUseIndexesQuantityConstraints",
         "QuantityConstraints"});
    grids.push_back(
        {"DBGridSingleMRPProducts",
         "DatasourceSingleMRPProducts",
         "SingleMRPProducts",
         "Product, Quantity To Be Produced",
         {Col("Id", "SingleMRPProductsId", Shaded), Col("Product", Shaded),
          Col("Product Description", "ProductDescription", Shaded),
          Col("Quantity", "ProductTargetQuantity"), Col("Units", "ProductUnits", Shaded)},
         kWithoutInsert,
         false,
         true,
         "CheckBoxUseIndexesSingleMRPProducts",
         "SingleMRPProducts"});
    grids.push_back({"DBGridSingleMRPComponents",
                     "DatasourceSingleMRPComponents",
                     "SingleMRPComponents",
                     "Requirements And Availability Of Components",
                     {Col("Id", "SingleMRPComponentsId", Shaded), Col("Component", Shaded),
                      Col("Component Description", "ComponentDescription", Shaded),
                      Col("Required Quantity", "ComponentRequiredQuantity"),
                      Col("Available Quantity", "ComponentAvailableQuantity", Shaded),
                      Col("Shortage Quantity", "ComponentShortageQuantity", Shaded),
                      Col("Units", "ComponentUnits", Shaded), Col("Enough", Shaded)},
                     kWithoutInsert,
                     false,
                     true,
                     "CheckBoxUseIndexesSingleMRPComponents",
                     "SingleMRPComponents"});
    // This grid has no entry in kDialogWords, so SetDialogWords leaves its handler words as built
    // here.
    grids.push_back({"DBGridSingleMRPFooter",
                     "DatasourceSingleMRPFooter",
                     "SingleMRPFooter",
                     "Summary For The Product",
                     {Col("Can Be Produced", "QuantityCanBeProduced"),
                      Col("Quantity That Can Be Produced", "QuantityThatCanBeProduced"),
                      Col("Units", "ProductUnits")},
                     kNavigateAll,
                     true,
                     false,
                     "",
                     ""});
    // DBGridProducts1 shares its data source and dataset with DBGridProducts. Its navigator adds
    // only post, cancel and refresh to kNavigateMoves, and its Id column is not shaded.
    grids.push_back(
        {"DBGridProducts1",
         "DatasourceProducts",
         "Products",
         "List Of Products That Can Be Included In The Calculation",
         {Col("Id", "ProductsId"), Col("Product"), Col("Product Description", "ProductDescription"),
          Col("Base Quantity", "ProductBaseQuantity"), Col("Units", "ProductUnits")},
         kNavigateMoves | nbPost | nbCancel | nbRefresh,
         true,
         true,
         "",
         ""});
    // A second view of the Orders data source that reuses OrdersColumns. Its kDialogWords entry
    // turns Export off.
    grids.push_back({"DBGridOrders1", "DatasourceOrders", "Orders",
                     "List Of Orders That Can Be Included In The Calculation", OrdersColumns(),
                     kNavigateAll, false, true, "", ""});
    grids.push_back(
        {"DBGridMultipleMRPProducts",
         "DatasourceMultipleMRPProducts",
         "MultipleMRPProducts",
         "LIST OF ACTIVE PRODUCTION ORDERS (List Of Products And Quantities To Be "
         "Included in MRP Calculation)",
         {Col("Id", "MultipleMRPProductsId", Shaded), Col("Order"), Col("Product"),
          Col("Product Description", "ProductDescription"),
          Col("Quantity", "ProductTargetQuantity"), Col("Units", "ProductUnits"), Col("Comment")},
         kNavigateAll,
         false,
         true,
         "CheckBoxUseIndexesMultipleMRPProducts",
         "MultipleMRPProducts"});
    // Same dataset as DBGridMultipleMRPProducts, but with more shaded columns, the two "can be
    // produced" columns and its own use-indexes box. MainWindowStyleRule highlights the rows whose
    // product cannot be made.
    grids.push_back(
        {"DBGridMultipleMRPProducts1",
         "DatasourceMultipleMRPProducts",
         "MultipleMRPProducts",
         "List Of Products And Quantities To Be Produced",
         {Col("Id", "MultipleMRPProductsId", Shaded), Col("Order"), Col("Product", Shaded),
          Col("Product Description", "ProductDescription", Shaded),
          Col("Quantity", "ProductTargetQuantity"), Col("Units", "ProductUnits", Shaded),
          Col("Can Be Produced", "QuantityCanBeProduced", Shaded),
          Col("Quantity That Can Be Produced", "QuantityThatCanBeProduced", Shaded),
          Col("Comment")},
         kNavigateAll,
         false,
         true,
         "CheckBoxUseIndexesMultipleMRPProducts1",
         "MultipleMRPProducts"});
    // Every column here except Required Quantity is shaded. The style rule below keeps that one
    // column in the window colour.
    grids.push_back({"DBGridMultipleMRPComponents1",
                     "DatasourceMultipleMRPComponents",
                     "MultipleMRPComponents",
                     "Requirements And Availability",
                     {Col("Id", "MultipleMRPComponentsId", Shaded), Col("Component", Shaded),
                      Col("Component Description", "ComponentDescription", Shaded),
                      Col("Enough", Shaded), Col("Enough Total", "EnoughTotal", Shaded),
                      Col("Required Quantity", "ComponentRequiredQuantity"),
                      Col("Required Total Quantity", "ComponentRequiredTotalQuantity", Shaded),
                      Col("Available Quantity", "ComponentAvailableQuantity", Shaded),
                      Col("Available Total Quantity", "ComponentAvailableTotalQuantity", Shaded),
                      Col("Shortage Quantity", "ComponentShortageQuantity", Shaded),
                      Col("Shortage Total Quantity", "ComponentShortageTotalQuantity", Shaded),
                      Col("Units", "ComponentUnits", Shaded)},
                     kNavigateAll,
                     false,
                     true,
                     "CheckBoxUseIndexesMultipleMRPComponents",
                     "MultipleMRPComponents"});
    grids.push_back(
        {"DBGridMultipleMRPComponentsSummary",
         "DatasourceMultipleMRPComponentsSummary",
         "MultipleMRPComponentsSummary",
         "Summary Requirements And Availability For Components",
         {Col("Id", "MultipleMRPComponentsSummaryId"), Col("Component"),
          Col("Component Description", "ComponentDescription"), Col("Enough Total", "EnoughTotal"),
          Col("Required Total Quantity", "ComponentRequiredTotalQuantity"),
          Col("Available Total Quantity", "ComponentAvailableTotalQuantity"),
          Col("Shortage Total Quantity", "ComponentShortageTotalQuantity"),
          Col("Units", "ComponentUnits")},
         kNavigateMoves | nbRefresh,
         true,
         true,
         "CheckBoxUseIndexesMultipleMRPComponentsSummary",
         "MultipleMRPFooter"});
    grids.push_back({"DBGridMultipleMRPProductsSummary",
                     "DatasourceMultipleMRPProductsSummary",
                     "MultipleMRPProductsSummary",
                     "List Of Products And Quantities To Be Produced",
                     {Col("Id", "MultipleMRPProductsSummaryId"), Col("Order"), Col("Product"),
                      Col("Product Description", "ProductDescription"),
                      Col("Quantity", "ProductTargetQuantity"), Col("Units", "ProductUnits"),
                      Col("Can Be Produced", "QuantityCanBeProduced"),
                      Col("Quantity That Can Be Produced", "QuantityThatCanBeProduced"),
                      Col("Component Required", "ComponentRequiredQuantity"),
                      Col("Component Available", "ComponentAvailableQuantity"),
                      Col("Component Shortage", "ComponentShortageQuantity"),
                      Col("Component Units", "ComponentUnits"), Col("Component Enough", "Enough")},
                     kNavigateMoves | nbRefresh,
                     true,
                     true,
                     "CheckBoxUseIndexesMultipleMRPProductsSummary",
                     "MultipleMRPProductsSummary"});
    // The navigator offers edit, post and cancel but no insert, and Comment is the only column
    // that is not shaded.
    grids.push_back({"DBGridPurchaseList",
                     "DataSourcePurchaseList",
                     "PurchaseList",
                     "PURCHASE ORDERS (List of materials and quantities to be purchased)",
                     {Col("Id", "PurchaseListId", Shaded), Col("Component", Shaded),
                      Col("Component Description", "ComponentDescription", Shaded),
                      Col("Total Shortage Quantity", "ComponentShortageTotalQuantity", Shaded),
                      Col("Purchase Quantity", "ComponentPurchaseQuantity", Shaded),
                      Col("Units", "ComponentUnits", Shaded), Col("Comment")},
                     kNavigateMoves | nbEdit | nbPost | nbCancel | nbRefresh,
                     false,
                     true,
                     "CheckBoxUseIndexesPurchaseList",
                     "PurchaseList"});
    grids.push_back({"DBGridUniqueComponents",
                     "DatasourceUniqueComponents",
                     "UniqueComponents",
                     "Component Materials",
                     {Col("Id", "UniqueComponentsId"), Col("Component"),
                      Col("Component Description", "ComponentDescription"), Col("Stock"),
                      Col("Units", "ComponentUnits")},
                     kWithoutInsert,
                     true,
                     true,
                     "CheckBoxUseIndexesUniqueComponents",
                     "UniqueComponents"});
    grids.push_back(
        {"DBGridUniqueComponentsProducts",
         "DatasourceUniqueComponentsProducts",
         "UniqueComponentsProducts",
         "Materials Usage In Products",
         {Col("Id", "UniqueComponentsProductsId"), Col("Component", Hidden), Col("Product"),
          Col("Product Description", "ProductDescription"),
          Col("Product Base Quantity", "ProductBaseQuantity"), Col("Product Units", "ProductUnits"),
          Col("Component Required Quantity", "ComponentRequiredQuantity"),
          Col("Units", "ComponentUnits")},
         kWithoutInsert,
         true,
         true,
         "CheckBoxUseIndexesUniqueComponentsProducts",
         "UniqueComponentsProducts"});
    // Built as a named variable so that AppendAllowed, which is not among the positional members,
    // can be set before the spec is pushed. The navigator has edit, post, cancel and refresh, but
    // not kNavigateMoves.
    TGridSpec options{"DBGridGlobaOptions",
                      "DatasourceMervaneOptions",
                      "MervaneOptions",
                      "Global Options",
                      {Col("Precision Of Float Fields. (0 is default)", "FloatPrecision"),
                       Col("Display Format For Float Fields", "FloatDisplayFormat"),
                       Col("Maximum String Size", "MaxStringSize"),
                       Col("Default String Size", "DefaultStringSize"),
                       Col("Decimal Separator", "DecimalSeparator"),
                       Col("Refresh Calculated Datasets On Startup", "RefreshCalculatedDatasets")},
                      nbEdit | nbPost | nbCancel | nbRefresh,
                      false,
                      false,
                      "",
                      ""};
    options.AppendAllowed = true;
    grids.push_back(options);
    // Has to run after the last push, because it matches the finished list against kDialogWords by
    // name.
    SetDialogWords(grids);
    return grids;
}

// Null, zero and negative values all count as not positive, so an empty quantity never triggers a
// highlight.
bool Positive(const TVariant& value) { return !value.IsNull() && value.ToDouble() > 0; }

// Highlight: the whole row yellow; every field of emphasised yellow with red
// bold text when positive; the window-colour fields keep the cell background.
struct TRowRule {
    std::vector<const char*> RowWhenPositive;  // the row turns yellow when one is > 0
    std::vector<const char*> Emphasised;       // red bold (and yellow) when > 0
    std::vector<const char*> WindowColour;     // keep the window colour
    bool RowWhenNotProduced = false;           // yellow when QuantityCanBeProduced is false
};

// The rule is captured by value, so the closure outlives the call. The style is applied in three
// steps: row background, then emphasis of the cell, then window colour. Each later step overrides
// the earlier ones, so a WindowColour field keeps the window background even on a yellow row.
TCellStyleRule MakeRule(TRowRule rule) {
    return [rule](const TDataGridModel& model, int row, int column, TCellStyle& style) {
        bool highlighted = false;
        for (const char* field : rule.RowWhenPositive) {
            if (Positive(model.ValueOfField(row, field))) highlighted = true;
        }
        // This replaces the result of the RowWhenPositive loop instead of adding to it. The row is
        // yellow when QuantityCanBeProduced is null or exactly 0. Only DBGridMultipleMRPProducts1
        // sets this flag, and its RowWhenPositive list is empty.
        if (rule.RowWhenNotProduced) {
            const TVariant produced = model.ValueOfField(row, "QuantityCanBeProduced");
            highlighted = produced.IsNull() || produced.ToDouble() == 0;
        }
        // column must be a valid index into the model's columns; the rule tests field names, not
        // column positions.
        const std::string& field = model.Columns()[column].Field;
        if (highlighted) style.Background = YellowColor();
        for (const char* emphasised : rule.Emphasised) {
            // Emphasis tests this cell's own value, not the row's. For example, in
            // DBGridMultipleMRPComponents1 a row with shortage 3 and total shortage 0 turns
            // yellow, but only the Shortage Quantity cell gets red bold text.
            if (field == emphasised && Positive(model.Value(row, column))) {
                style.Background = YellowColor();
                style.Foreground = QColor(Qt::red);
                style.Bold = true;
            }
        }
        for (const char* window : rule.WindowColour) {
            if (field == window) style.Background = WindowColor();
        }
    };
}

}  // namespace

// Built on the first call; C++ initialises a function-local static only once, even when several
// threads make that first call. Later calls return the same vector, so references into it stay
// valid for the rest of the program.
const std::vector<TGridSpec>& MainWindowGrids() {
    static const std::vector<TGridSpec> grids = BuildGrids();
    return grids;
}

// A linear search by name. An unknown name raises EMervaneError instead of returning a default, so
// callers must pass one of the names built above.
const TGridSpec& MainWindowGrid(const std::string& name) {
    for (const TGridSpec& grid : MainWindowGrids()) {
        if (grid.Name == name) return grid;
    }
    throw EMervaneError("Unknown grid: " + name);
}

// Only the five grids named below get highlighting; any other name gets a default-constructed
// rule.
TCellStyleRule MainWindowStyleRule(const std::string& gridName) {
    if (gridName == "DBGridSingleMRPComponents") {
        // The four values are RowWhenPositive, Emphasised, WindowColour and RowWhenNotProduced.
        // Here a row with a shortage above 0 turns yellow, its shortage cell is red bold, and its
        // required quantity cell keeps the window colour.
        return MakeRule({{"ComponentShortageQuantity"},
                         {"ComponentShortageQuantity"},
                         {"ComponentRequiredQuantity"},
                         false});
    }
    if (gridName == "DBGridMultipleMRPComponents1") {
        return MakeRule({{"ComponentShortageQuantity", "ComponentShortageTotalQuantity"},
                         {"ComponentShortageQuantity", "ComponentShortageTotalQuantity"},
                         {"ComponentRequiredQuantity"},
                         false});
    }
    if (gridName == "DBGridMultipleMRPComponentsSummary") {
        // Highlights the row and emphasises the cell on the total shortage only. With no
        // WindowColour field, the whole row turns yellow.
        return MakeRule(
            {{"ComponentShortageTotalQuantity"}, {"ComponentShortageTotalQuantity"}, {}, false});
    }
    if (gridName == "DBGridMultipleMRPProductsSummary") {
        return MakeRule({{"ComponentShortageQuantity"}, {"ComponentShortageQuantity"}, {}, false});
    }
    if (gridName == "DBGridMultipleMRPProducts1") {
        // For example, a row whose QuantityCanBeProduced is null or 0 turns yellow except its
        // quantity, order and comment cells.
        return MakeRule({{}, {}, {"ProductTargetQuantity", "Order", "Comment"}, true});
    }
    return TCellStyleRule();
}

const std::vector<TDialogButtonText>& DialogButtonTexts() {
    // Each pair joins a dialog button's caption with its longer text; the list is built once and
    // shared.
    static const std::vector<TDialogButtonText> texts = {
        {"Filter", "Filter records with some criteria"},
        {"Find", "Find a record"},
        {"Export", "Export the dataset into a .csv table"},
    };
    return texts;
}

// The import-variants box gets its own text because the one box switches all five import grids.
// Every other name, including an unknown one, gets the general text.
const char* UseIndexesHint(const std::string& boxName) {
    if (boxName == "CheckBoxUseIndexesImportVariants") {
        return "If checked, the datasets involved in defining import scheme will be sorted by "
               "indexes fields. \n-->Practical consequence is that new record is appended to the "
               "end of a dataset.\nIf unchecked, indexes will be removed and datasets involved in "
               "defining import scheme won't be sorted by any column. \n-->Practical consequence "
               "is that new record is inserted at cursor position.";
    }
    return "If checked, the dataset will be sorted by indexes fields. \n-->Practical consequence "
           "is that new record is appended to the end of dataset.\nIf unchecked, indexes will be "
           "removed and dataset won't be sorted by any column. \n-->Practical consequence is that "
           "new record is inserted at cursor position.";
}
