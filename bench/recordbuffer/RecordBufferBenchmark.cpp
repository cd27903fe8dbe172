// Scaling figures of the record buffer, each measured at n and 10n in one run:
//   - appending records in ascending key order while the field-list index is
//     current (expected linear: ratio about 10),
//   - appending in random key order (unsorted tail, then one merge),
//   - building an index over all records (n log n: ratio a little above 10),
//   - Locate on the field the current index orders (calls per second should
//     barely change between n and 10n),
//   - walking a filtered dataset (linear in the records walked),
//   - the look-up-then-edit-or-append loop of the consolidations (each append
//     moves the kept order vector in memory: quadratic with a tiny constant).
// Usage: bench_recordbuffer [n]   (default n = 100000, so 10n = 1,000,000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "recordbuffer/NimbBufDataset.h"

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Code(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "M%08d", number);
    return buffer;
}

void Define(TNimbBufDataset& dataSet) {
    dataSet.FieldDefs().Add("Id", TFieldType::AutoInc);
    dataSet.FieldDefs().Add("Material", TFieldType::String, 20);
    dataSet.FieldDefs().Add("Stock", TFieldType::Float);
    dataSet.FieldDefs().Add("Kind", TFieldType::Integer);
    dataSet.SetMaxIndexesCount(4);
    dataSet.CreateDataset();
}

// Appends n records; keys ascending or shuffled.
void Fill(TNimbBufDataset& dataSet, int count, bool ascending, unsigned seed = 1) {
    std::vector<int> keys(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) keys[static_cast<size_t>(index)] = index;
    if (!ascending) std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    TField& material = dataSet.FieldByName("Material");
    TField& stock = dataSet.FieldByName("Stock");
    TField& kind = dataSet.FieldByName("Kind");
    for (int key : keys) {
        dataSet.Append();
        material.SetAsString(Code(key));
        stock.SetAsFloat(key % 97);
        kind.SetAsInteger(key % 10);
        dataSet.Post();
    }
}

void Report(const char* what, double small, double large, int n) {
    std::printf("%-52s n=%8d: %8.3f s   10n: %8.3f s   ratio %5.1f\n", what, n, small, large,
                large / small);
}

double AppendTime(int count, bool ascending) {
    TNimbBufDataset dataSet;
    Define(dataSet);
    dataSet.SetIndexFieldNames("Material");
    // First reads the order, so an unsorted tail is merged inside the timing.
    return Seconds([&] {
        Fill(dataSet, count, ascending);
        dataSet.First();
    });
}

double BuildTime(int count) {
    TNimbBufDataset dataSet;
    Define(dataSet);
    Fill(dataSet, count, false);
    return Seconds([&] { dataSet.SetIndexFieldNames("Material"); });
}

double LocatesPerSecond(int count) {
    TNimbBufDataset dataSet;
    Define(dataSet);
    Fill(dataSet, count, false);
    dataSet.SetIndexFieldNames("Material");
    std::mt19937 random(3);
    const int calls = 200000;
    int found = 0;
    const double seconds = Seconds([&] {
        for (int call = 0; call < calls; ++call) {
            found += dataSet.Locate("Material", TVariant(Code(static_cast<int>(random() % count))));
        }
    });
    if (found != calls) std::printf("  (unexpected: %d of %d found)\n", found, calls);
    return calls / seconds;
}

double FilteredWalkTime(int count) {
    TNimbBufDataset dataSet;
    Define(dataSet);
    Fill(dataSet, count, true);
    dataSet.SetFilter("Kind = 3 AND Stock > 10");
    dataSet.SetFiltered(true);
    long visible = 0;
    const double seconds = Seconds([&] {
        dataSet.First();
        while (!dataSet.Eof()) {
            ++visible;
            dataSet.Next();
        }
    });
    if (visible == 0) std::printf("  (unexpected: nothing visible)\n");
    return seconds;
}

// The consolidation pattern: look a key up, edit the record when found,
// append one when not; keys in random order, index on the key current.
double LocateOrAppendTime(int count) {
    TNimbBufDataset dataSet;
    Define(dataSet);
    dataSet.SetIndexFieldNames("Material");
    std::mt19937 random(9);
    TField& material = dataSet.FieldByName("Material");
    TField& stock = dataSet.FieldByName("Stock");
    return Seconds([&] {
        for (int step = 0; step < count; ++step) {
            const std::string key = Code(static_cast<int>(random() % count));
            if (dataSet.Locate("Material", TVariant(key))) {
                dataSet.Edit();
                stock.SetAsFloat(stock.AsFloat() + 1);
            } else {
                dataSet.Append();
                material.SetAsString(key);
                stock.SetAsFloat(1);
            }
            dataSet.Post();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (n <= 0) {
        std::fprintf(stderr, "usage: bench_recordbuffer [n]\n");
        return 2;
    }
    std::printf("Record buffer scaling, n = %d and 10n = %d\n", n, 10 * n);
    Report("append ascending, field-list index current", AppendTime(n, true),
           AppendTime(10 * n, true), n);
    Report("append random order, field-list index current", AppendTime(n, false),
           AppendTime(10 * n, false), n);
    Report("build field-list index (stable merge sort)", BuildTime(n), BuildTime(10 * n), n);
    Report("walk filtered dataset (First/Next to Eof)", FilteredWalkTime(n),
           FilteredWalkTime(10 * n), n);
    Report("locate, then edit or append (random keys)", LocateOrAppendTime(n / 10),
           LocateOrAppendTime(n), n / 10);
    const int locateSmall = n / 10;
    const double small = LocatesPerSecond(locateSmall);
    const double large = LocatesPerSecond(n);
    std::printf("%-52s %8d records: %10.0f /s   %8d records: %10.0f /s\n",
                "Locate on the indexed field", locateSmall, small, n, large);
    return 0;
}
