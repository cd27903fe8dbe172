// Benchmarks of the SQL engine, printed as figures of one run:
//   join   the multiple-MRP component statement (two tables joined on the
//          product) through the hash join and through the nested loop, and
//          the hash join at n against 10n rows
//   file   table file reading and writing speed for a 50 MB table
//   group  GROUP BY + ORDER BY at n against 10n rows
// Times are process CPU seconds, each the best of a few repetitions.
// Usage: bench_sql [join|file|group]... (default: all three)

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/FileSystem.h"
#include "sql/qelSQL.h"

namespace fs = std::filesystem;

namespace {

// Process CPU time: the machine is shared, and waiting for a core would
// otherwise make the ratios meaningless. (Waiting for the disk, as fsync
// does, is not counted.)
double Seconds(const std::function<void()>& work) {
    // Seconds and nanoseconds are subtracted separately, so a negative nanosecond difference is
    // absorbed: a start of 1.9 s and an end of 2.1 s give (2-1) + 1e-9·(100e6-900e6) = 0.2 s.
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
}

// The machine is shared: each figure is the best of a few repetitions.
double Best(int repetitions, const std::function<double()>& measure) {
    // Starts far above any real time, so the first measurement always replaces it; with zero
    // repetitions 1e300 is returned.
    double best = 1e300;
    for (int index = 0; index < repetitions; ++index) best = std::min(best, measure());
    return best;
}

class TBenchFolder {
  public:
    // The folder name carries the part name and the process id, so each part and each concurrent
    // run gets its own folder; anything left at that path is removed before it is created again,
    // and the destructor removes it with its contents.
    explicit TBenchFolder(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("mervane-bench-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TBenchFolder() { fs::remove_all(path_); }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// Header-only file for the join target: it names the same fifteen columns, in the same order, as
// the aliases of the SELECT in kAppendComponents.
const char* kComponentsHeader =
    "MultipleMRPProductsId;Product;MultipleMRPComponentsId;Component;ComponentDescription;Enough;"
    "EnoughTotal;"
    "ComponentRequiredQuantity;ComponentRequiredTotalQuantity;ComponentAvailableQuantity;"
    "ComponentAvailableTotalQuantity;ComponentShortageQuantity;ComponentShortageTotalQuantity;"
    "ComponentUnits;"
    "ComponentBaseQuantity\r\n";

// Produces one row per order and bill line of the same product; the required quantity is bill
// quantity × target ÷ product base, so 3 × 5 ÷ 1 gives 15; the statement ends with a COMMIT.
const char* kAppendComponents =
    "INSERT INTO MultipleMRPComponents SELECT MultipleMRPProducts.MultipleMRPProductsId AS "
    "MultipleMRPProductsId, "
    "MultipleMRPProducts.Product AS Product, ASNUMBER(0) AS MultipleMRPComponentsId, "
    "Boms.Component AS Component, Boms.ComponentDescription AS ComponentDescription, "
    "ASNUMBER(0) AS Enough,ASNUMBER(0) AS EnoughTotal, "
    "(ASNUMBER(Boms.ComponentBaseQuantity)* "
    "ASNUMBER(MultipleMRPProducts.ProductTargetQuantity)/"
    "ASNUMBER(MultipleMRPProducts.ProductBaseQuantity)) AS "
    "ComponentRequiredQuantity, ASNUMBER(0) AS ComponentRequiredTotalQuantity, "
    "ASNUMBER(0) AS ComponentAvailableQuantity, ASNUMBER(0) AS ComponentAvailableTotalQuantity, "
    "ASNUMBER(0) AS ComponentShortageQuantity, ASNUMBER(0) AS ComponentShortageTotalQuantity, "
    "Boms.ComponentUnits AS ComponentUnits, Boms.ComponentBaseQuantity AS ComponentBaseQuantity "
    "FROM MultipleMRPProducts, Boms WHERE MultipleMRPProducts.Product=Boms.Product "
    "ORDER BY MultipleMRPProductsId, Product, Component; COMMIT;";

// Orders for `orders` products and a bill of materials of about bomRows
// lines, 4 to 20 per product, in the dataset library's file format.
void WritePlant(const TBenchFolder& folder, int orders, int bomRows) {
    // Fixed seeds make every run write the same plant, so figures from separate runs compare.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> lines(4, 20);
    std::uniform_int_distribution<int> quantity(1, 9);
    std::string boms =
        "Product;Component;ComponentDescription;ComponentBaseQuantity;ComponentUnits\r\n";
    int products = 0;
    // Each pass of the outer loop starts a product and gives it 4 to 20 lines; the last product is
    // cut short at bomRows, so exactly bomRows lines are written, e.g. 50,000 lines give about
    // 4,200 products at the mean of 12.
    for (int row = 0; row < bomRows; ++products) {
        const int count = lines(random);
        for (int line = 0; line < count && row < bomRows; ++line, ++row) {
            // Components are drawn from 20,000 codes, so a component can appear under several
            // products.
            boms += "\"P" + std::to_string(products) + "\";\"C" + std::to_string(random() % 20000) +
                    "\";\"Component part\";" + std::to_string(quantity(random)) + ";\"pcs\"\r\n";
        }
    }
    std::string orderText =
        "MultipleMRPProductsId;Order;Product;ProductDescription;ProductBaseQuantity;"
        "ProductTargetQuantity;"
        "ProductUnits\r\n";
    // Orders pick only products the bill names, each with base quantity 1 and a target of 1 to 9,
    // so every order has bill lines to join with.
    std::uniform_int_distribution<int> product(0, products - 1);
    for (int order = 1; order <= orders; ++order) {
        orderText += std::to_string(order) + ";\"O" + std::to_string(order) + "\";\"P" +
                     std::to_string(product(random)) + "\";\"Product\";1;" +
                     std::to_string(quantity(random)) + ";\"pcs\"\r\n";
    }
    ReplaceFileAtomically(folder.File("Boms.csv"), boms);
    ReplaceFileAtomically(folder.File("MultipleMRPProducts.csv"), orderText);
}

double RunAppend(const TBenchFolder& folder, bool hash, int& rows) {
    // The target is reset to its header before each run, so every repetition inserts into an empty
    // table and the row counts compare.
    ReplaceFileAtomically(folder.File("MultipleMRPComponents.csv"), kComponentsHeader);
    TqelSQL engine;
    engine.ExecuteSQL("connect to '" + folder.Path() + "'");
    engine.SetHashJoinEnabled(hash);
    int result = 0;
    const double seconds = Seconds([&] { result = engine.ExecuteSQL(kAppendComponents); });
    // A result other than -1 is reported as a failure with the engine's error text; the time is
    // still returned.
    if (result != -1) std::printf("  statement failed: %s\n", ErrorText().c_str());
    // The row count is read back from the engine's record set of the target after the COMMIT.
    rows = engine.RecordSet(engine.FindTable("MultipleMRPComponents"))->RecordCount();
    return seconds;
}

void BenchJoin() {
    std::printf(
        "join: INSERT INTO MultipleMRPComponents SELECT ... FROM MultipleMRPProducts, Boms ... "
        "COMMIT\n");
    TBenchFolder small("join-n");
    WritePlant(small, 1000, 50000);
    int hashRows = 0, loopRows = 0;
    // Hash gets five repetitions and nested loop two; both read the same folder, and the printout
    // marks whether their row counts agree.
    const double hash = Best(5, [&] { return RunAppend(small, true, hashRows); });
    const double loop = Best(2, [&] { return RunAppend(small, false, loopRows); });
    std::printf(
        "  1,000 orders x 50,000 bill lines: hash join %.3f s, nested loop %.3f s, ratio %.0fx "
        "(%d rows each: %s)\n",
        hash, loop, loop / hash, hashRows, hashRows == loopRows ? "same" : "DIFFERENT");
    // The join alone: the same SELECT on tables already read.
    {
        TqelSQL engine;
        engine.ExecuteSQL("connect to '" + small.Path() + "'");
        engine.FindTable("MultipleMRPProducts");
        engine.FindTable("Boms");
        // Strips the INSERT prefix and everything from ORDER BY on, which also drops the COMMIT,
        // leaving a SELECT over tables that FindTable has already loaded.
        std::string select = kAppendComponents;
        select = select.substr(std::string("INSERT INTO MultipleMRPComponents ").size());
        select = select.substr(0, select.find(" ORDER BY"));
        auto timeSelect = [&](bool useHash) {
            engine.SetHashJoinEnabled(useHash);
            int result = 0;
            const double seconds = Seconds([&] { result = engine.ExecuteSQL(select); });
            // Each result is released after timing, so repetitions do not pile up result sets.
            engine.ReleaseResult(result);
            return seconds;
        };
        const double selectHash = Best(5, [&] { return timeSelect(true); });
        const double selectLoop = Best(2, [&] { return timeSelect(false); });
        std::printf(
            "  the SELECT alone (tables in memory): hash join %.4f s, nested loop %.3f s, ratio "
            "%.0fx\n",
            selectHash, selectLoop, selectLoop / selectHash);
    }
    TBenchFolder large("join-10n");
    // Ten times the orders and bill lines of the n case; the last figure divides this time by the
    // n hash time.
    WritePlant(large, 10000, 500000);
    int largeRows = 0;
    const double hashLarge = Best(3, [&] { return RunAppend(large, true, largeRows); });
    std::printf("  hash join at 10n (10,000 x 500,000): %.3f s, %d rows; 10n / n = %.1fx\n",
                hashLarge, largeRows, hashLarge / hash);
}

void BenchFile() {
    TBenchFolder folder("file");
    std::mt19937 random(7);
    std::string text = "Product;Component;ComponentDescription;Quantity;Units;Note\r\n";
    // Rows are appended until the text reaches 50,000,000 bytes; every tenth note holds a
    // semicolon, quotes and a backslash inside quotes, so the quoted-field path is exercised.
    for (int row = 0; text.size() < 50u * 1000 * 1000; ++row) {
        text += "\"P" + std::to_string(row % 5000) + "\";\"C" + std::to_string(random() % 100000) +
                "\";\"Description of the component\";" + std::to_string(random() % 1000) +
                ".25;\"pcs\";" +
                (row % 10 == 0 ? "\"a;b \\\"quoted\\\" \\\\ it's\"" : "\"plain note\"") + "\r\n";
    }
    const std::string path = folder.File("Big.csv");
    ReplaceFileAtomically(path, text);
    // Megabytes are 10^6 bytes, so MB/s is bytes ÷ 1e6 ÷ seconds.
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    TqelRecordSet table;
    // The same table object is loaded three times and then written three times to Copy.csv; the
    // row count printed is that of this table after those runs.
    const double read = Best(3, [&] { return Seconds([&] { table.LoadFromFile(path); }); });
    const double write =
        Best(3, [&] { return Seconds([&] { table.SaveToFile(folder.File("Copy.csv")); }); });
    std::printf("file: %.1f MB, %d rows: read %.3f s (%.0f MB/s), write %.3f s (%.0f MB/s)\n",
                megabytes, table.RecordCount(), read, megabytes / read, write, megabytes / write);
}

double RunGroup(int rows, int materials) {
    TBenchFolder folder("group");
    std::mt19937 random(11);
    std::string text = "Material;Stock\r\n";
    // Material codes are drawn from `materials` values, so there are at most that many groups;
    // 50,000 rows over 5,000 materials give about 10 rows per group.
    for (int row = 0; row < rows; ++row) {
        text += "\"M" + std::to_string(random() % materials) + "\";" +
                std::to_string(random() % 100) + ".5\r\n";
    }
    ReplaceFileAtomically(folder.File("Stocks.csv"), text);
    TqelSQL engine;
    engine.ExecuteSQL("connect to '" + folder.Path() + "'");
    engine.FindTable("Stocks");  // read the file outside the timing
    int result = 0;
    const double seconds = Best(3, [&] {
        // Releases the previous repetition's result before the next run; the last one is kept for
        // the group count printed below.
        if (result > 0) engine.ReleaseResult(result);
        return Seconds([&] {
            result = engine.ExecuteSQL(
                "SELECT Min(Material) AS Material, Sum(Stock) AS Stock FROM Stocks GROUP BY "
                "Material ORDER BY "
                "Material");
        });
    });
    std::printf("  %d rows: %.3f s, %d groups\n", rows, seconds,
                engine.RecordSet(result)->RecordCount());
    return seconds;
}

void BenchGroup() {
    std::printf(
        "group: SELECT Min(Material), Sum(Stock) FROM Stocks GROUP BY Material ORDER BY "
        "Material\n");
    std::printf(" one material per 10 rows (the groups grow with the table):\n");
    // Ten rows per material at each size, so the number of groups grows with the rows; each step
    // has ten times the rows of the one before.
    const double small = RunGroup(50000, 5000);
    const double medium = RunGroup(500000, 50000);
    const double large = RunGroup(5000000, 500000);
    std::printf("  500,000 / 50,000 rows = %.1fx, 5,000,000 / 500,000 rows = %.1fx\n",
                medium / small, large / medium);
    std::printf(" 5,000 materials at every size:\n");
    // Here the materials stay at 5,000, so only the size of each group grows with the rows.
    const double fixedSmall = RunGroup(50000, 5000);
    const double fixedMedium = RunGroup(500000, 5000);
    const double fixedLarge = RunGroup(5000000, 5000);
    std::printf("  500,000 / 50,000 rows = %.1fx, 5,000,000 / 500,000 rows = %.1fx\n",
                fixedMedium / fixedSmall, fixedLarge / fixedMedium);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> parts(argv + 1, argv + argc);
    // With no arguments all three parts run; a name may repeat and then runs again, and an unknown
    // name is printed and skipped without changing the exit status.
    if (parts.empty()) parts = {"join", "file", "group"};
    for (const std::string& part : parts) {
        if (part == "join")
            BenchJoin();
        else if (part == "file")
            BenchFile();
        else if (part == "group")
            BenchGroup();
        else
            std::printf("unknown part %s\n", part.c_str());
    }
    return 0;
}
