// Figures of the query dataset library, each measured in one run:
//   - LoadTable and SaveTable of a 10-field table at n and 10n rows (rows per
//     second; linear when the 10n time is about ten times the n time);
//   - walking every master of a Products/Boms pair and reading each master's
//     detail rows (25 per master), with the detail sorted by its link field
//     so that the key-range walk applies, against the plain walk that tests
//     every detail record for every master (forced by a filter handler);
//     the key-range walk also at 10x the masters;
//   - the stock allocation's walk: filter a dataset sorted by order with
//     "Component='X'" once per component and edit every row shown, narrowed
//     through the value map against testing every record, and at 10n;
//   - the update cascade of one master rename, at n and 10n slave records.
// Usage: bench_querydataset [rows [section]]   (default rows = 10000, so
// 10n = 100000; section: load, detail, filter or cascade, default all)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "querydataset/NimbConnection.h"
#include "querydataset/NimbQueryDataSet.h"
#include "querydataset/NimbReferentialKey.h"

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Code(const char* prefix, int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%06d", prefix, number);
    return buffer;
}

void DefineWide(TNimbQueryDataSet& dataSet, TNimbConnection& connection) {
    dataSet.SetName("Wide");
    dataSet.SetNimbConnection(&connection);
    dataSet.SetTableName("Wide");
    dataSet.FieldDefs().Add("WideId", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Product", TFieldType::String, 20);
    dataSet.FieldDefs().Add("Component", TFieldType::String, 20);
    dataSet.FieldDefs().Add("Description", TFieldType::String, 60);
    dataSet.FieldDefs().Add("Quantity", TFieldType::Float);
    dataSet.FieldDefs().Add("Stock", TFieldType::Float);
    dataSet.FieldDefs().Add("Level", TFieldType::Integer);
    dataSet.FieldDefs().Add("Lot", TFieldType::Integer);
    dataSet.FieldDefs().Add("Active", TFieldType::Boolean);
    dataSet.FieldDefs().Add("Comment", TFieldType::String, 80);
}

void LoadSaveFigures(TNimbConnection& connection, int rows) {
    std::printf("LoadTable / SaveTable, 10 fields\n");
    double saveSeconds[2] = {0, 0};
    double loadSeconds[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const int count = step == 0 ? rows : rows * 10;
        TNimbQueryDataSet wide;
        DefineWide(wide, connection);
        wide.OpenEmpty();
        for (int row = 0; row < count; ++row) {
            wide.Append();
            wide.Fields(1).SetAsString(Code("P", row % 997));
            wide.Fields(2).SetAsString(Code("C", row));
            std::string description = "Component \"";
            description += std::to_string(row);
            description += "\"; second line";
            wide.Fields(3).SetAsString(description);
            wide.Fields(4).SetAsFloat(row * 0.25);
            wide.Fields(5).SetAsFloat(1.0 / (row + 1));
            wide.Fields(6).SetAsInteger(row % 7);
            wide.Fields(7).SetAsInteger(row);
            wide.Fields(8).SetAsBoolean(row % 2 == 0);
            wide.Fields(9).SetAsString(row % 3 == 0 ? "" : "note");
            wide.Post();
        }
        saveSeconds[step] = Seconds([&] { wide.SaveTable(); });
        TNimbQueryDataSet loaded;
        DefineWide(loaded, connection);
        loadSeconds[step] = Seconds([&] {
            if (!loaded.LoadTable())
                std::printf("  load failed: %s\n", loaded.LastErrorText().c_str());
        });
        if (loaded.RecordCount() != count)
            std::printf("  wrong record count %d\n", loaded.RecordCount());
        std::printf("  %7d rows: save %.3f s (%.0f rows/s), load %.3f s (%.0f rows/s)\n", count,
                    saveSeconds[step], count / saveSeconds[step], loadSeconds[step],
                    count / loadSeconds[step]);
    }
    std::printf("  10n/n time ratio: save %.1f, load %.1f (10 = linear)\n",
                saveSeconds[1] / saveSeconds[0], loadSeconds[1] / loadSeconds[0]);
}

struct TPair {
    TNimbQueryDataSet Products;
    TNimbQueryDataSet Boms;
    TDataSource Source;
    TNimbReferentialKey Key;
};

// masters products, perMaster detail records each, appended interleaved so
// that insertion order is not grouped by product.
void BuildPair(TPair& pair, TNimbConnection& connection, int masters, int perMaster) {
    pair.Products.SetName("Products");
    pair.Products.SetNimbConnection(&connection);
    pair.Products.FieldDefs().Add("ProductsId", TFieldType::AutoInc);
    pair.Products.FieldDefs().Add("Product", TFieldType::String, 20);
    pair.Products.OpenEmpty();
    for (int master = 0; master < masters; ++master) {
        pair.Products.Append();
        pair.Products.Fields(1).SetAsString(Code("P", master));
        pair.Products.Post();
    }
    pair.Boms.SetName("Boms");
    pair.Boms.SetNimbConnection(&connection);
    pair.Boms.FieldDefs().Add("BomsId", TFieldType::AutoInc);
    pair.Boms.FieldDefs().Add("Product", TFieldType::String, 20);
    pair.Boms.FieldDefs().Add("Component", TFieldType::String, 20);
    pair.Boms.FieldDefs().Add("Quantity", TFieldType::Float);
    pair.Boms.OpenEmpty();
    for (int line = 0; line < perMaster; ++line) {
        for (int master = 0; master < masters; ++master) {
            pair.Boms.Append();
            pair.Boms.Fields(1).SetAsString(Code("P", master));
            pair.Boms.Fields(2).SetAsString(Code("C", line));
            pair.Boms.Fields(3).SetAsFloat(line + 1);
            pair.Boms.Post();
        }
    }
    pair.Boms.SetIndexFieldNames("Product;BomsId");
    pair.Source.SetDataSet(&pair.Products);
    pair.Boms.SetMasterFields({"Product"});
    pair.Boms.SetMasterSource(&pair.Source);
    pair.Boms.SetMasterDetailFiltration(true);
    pair.Products.SetMasterDetailFiltration(true);
    pair.Key.SetMasterDataSet(&pair.Products);
    pair.Key.SetSlaveDataSet(&pair.Boms);
    pair.Key.SetJoinedFields({"Product=Product"});
    pair.Key.SetReferentialKind(rkUpdate | rkDelete | rkInsert);
    pair.Key.SetEnabled(true);
}

// Every master, and every detail row of it; returns the rows read.
long WalkMasterDetail(TPair& pair, double& checksum) {
    long rows = 0;
    TField& quantity = pair.Boms.FieldByName("Quantity");
    for (pair.Products.First(); !pair.Products.Eof(); pair.Products.Next()) {
        for (pair.Boms.First(); !pair.Boms.Eof(); pair.Boms.Next()) {
            checksum += quantity.AsFloat();
            ++rows;
        }
    }
    return rows;
}

void MasterDetailFigures(TNimbConnection& connection) {
    std::printf("Master/detail walk, 25 detail rows per master\n");
    double rangeSeconds[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const int masters = step == 0 ? 1000 : 10000;
        TPair pair;
        BuildPair(pair, connection, masters, 25);
        double checksum = 0;
        long rows = 0;
        rangeSeconds[step] = Seconds([&] { rows = WalkMasterDetail(pair, checksum); });
        std::printf(
            "  key range: %5d masters, %6d detail records: %.3f s, %ld rows read (checksum %.0f)\n",
            masters, masters * 25, rangeSeconds[step], rows, checksum);
    }
    std::printf("  key range 10n/n time ratio %.1f (10 = linear)\n",
                rangeSeconds[1] / rangeSeconds[0]);
    TPair plain;
    BuildPair(plain, connection, 1000, 25);
    plain.Boms.OnFilterRecord = [](TDataSet&, bool&) {};  // every record is tested again
    double checksum = 0;
    long rows = 0;
    const double plainSeconds = Seconds([&] { rows = WalkMasterDetail(plain, checksum); });
    std::printf(
        "  plain walk: 1000 masters, 25000 detail records: %.3f s, %ld rows read (checksum %.0f)\n",
        plainSeconds, rows, checksum);
    std::printf("  plain / key range at 1000 masters: %.0fx\n", plainSeconds / rangeSeconds[0]);
}

// orders x 25 rows, components drawn from orders distinct codes; returns the
// rows edited while filtering once per component.
long AllocationWalk(TNimbQueryDataSet& rows, int components) {
    long edited = 0;
    TField& component = rows.FieldByName("Component");
    TField& quantity = rows.FieldByName("Quantity");
    for (int code = 0; code < components; ++code) {
        const std::string wanted = Code("C", code);
        std::string filter = "Component='";
        filter += wanted;
        filter += "'";
        rows.SetFilter(filter);
        rows.SetFiltered(true);
        for (rows.First(); !rows.Eof() && component.AsString() == wanted; rows.Next()) {
            rows.Edit();
            quantity.SetAsFloat(quantity.AsFloat() + 1);
            rows.Post();
            ++edited;
        }
    }
    rows.SetFiltered(false);
    return edited;
}

void BuildRows(TNimbQueryDataSet& rows, TNimbConnection& connection, int orders) {
    rows.SetName("Rows");
    rows.SetNimbConnection(&connection);
    rows.FieldDefs().Add("RowsId", TFieldType::AutoInc);
    rows.FieldDefs().Add("OrderId", TFieldType::Integer);
    rows.FieldDefs().Add("Component", TFieldType::String, 20);
    rows.FieldDefs().Add("Quantity", TFieldType::Float);
    rows.OpenEmpty();
    for (int order = 0; order < orders; ++order) {
        for (int line = 0; line < 25; ++line) {
            rows.Append();
            rows.Fields(1).SetAsInteger(order);
            rows.Fields(2).SetAsString(Code("C", (order * 7 + line * 131) % orders));
            rows.Fields(3).SetAsFloat(1);
            rows.Post();
        }
    }
    rows.SetIndexFieldNames("OrderId;RowsId");
}

void FilterFigures(TNimbConnection& connection) {
    std::printf(
        "Filter by \"Component='X'\" once per component, editing the rows shown (25 rows per "
        "order)\n");
    double narrowed[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const int orders = step == 0 ? 1000 : 10000;
        TNimbQueryDataSet rows;
        BuildRows(rows, connection, orders);
        long edited = 0;
        narrowed[step] = Seconds([&] { edited = AllocationWalk(rows, orders); });
        std::printf("  value map: %6d rows, %5d components: %.3f s, %ld rows edited\n", orders * 25,
                    orders, narrowed[step], edited);
    }
    std::printf("  value map 10n/n time ratio %.1f (10 = linear)\n", narrowed[1] / narrowed[0]);
    TNimbQueryDataSet plain;
    BuildRows(plain, connection, 1000);
    plain.OnFilterRecord = [](TDataSet&, bool&) {};  // every record is tested again
    long edited = 0;
    const double plainSeconds = Seconds([&] { edited = AllocationWalk(plain, 1000); });
    std::printf("  plain walk: %6d rows, %5d components: %.3f s, %ld rows edited\n", 25000, 1000,
                plainSeconds, edited);
    std::printf("  plain / value map at 25000 rows: %.0fx\n", plainSeconds / narrowed[0]);
}

void CascadeFigures(TNimbConnection& connection) {
    std::printf("Update cascade of one master rename (25 slave records follow)\n");
    double seconds[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const int masters = step == 0 ? 1000 : 10000;
        TPair pair;
        BuildPair(pair, connection, masters, 25);
        pair.Products.First();
        const int renames = 20;
        // The new name sorts next to the old one, so the renamed slave
        // records keep their place in the slave's sorted index.
        seconds[step] = Seconds([&] {
            for (int rename = 0; rename < renames; ++rename) {
                pair.Products.Edit();
                pair.Products.Fields(1).SetAsString(Code("P", 0) + (rename % 2 == 0 ? "a" : ""));
                pair.Products.Post();
            }
        });
        // A name that sorts at the far end moves every renamed record
        // across the slave's sorted index, one linked step at a time.
        const double farSeconds = Seconds([&] {
            for (int rename = 0; rename < renames; ++rename) {
                pair.Products.Edit();
                pair.Products.Fields(1).SetAsString(Code(rename % 2 == 0 ? "Q" : "P", 0));
                pair.Products.Post();
            }
        });
        std::printf(
            "  %6d slave records: %.2f ms per rename (%.2f ms when the records move to the far "
            "end)\n",
            masters * 25, seconds[step] * 1000 / renames, farSeconds * 1000 / renames);
    }
    std::printf("  10n/n time ratio %.1f (one walk of the slave per master change: 10)\n",
                seconds[1] / seconds[0]);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "mervane-bench-qd";
    std::filesystem::create_directories(folder);
    TNimbConnection connection;
    connection.SetDatabasePath(folder.string());
    connection.SetConnected(true);
    const std::string section = argc > 2 ? argv[2] : "all";
    if (section == "all" || section == "load") LoadSaveFigures(connection, rows);
    if (section == "all" || section == "detail") MasterDetailFigures(connection);
    if (section == "all" || section == "filter") FilterFigures(connection);
    if (section == "all" || section == "cascade") CascadeFigures(connection);
    std::filesystem::remove_all(folder);
    return 0;
}
