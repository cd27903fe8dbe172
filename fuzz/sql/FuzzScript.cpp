// Whole scripts run against a small fixed catalog in a memory folder copy:
// every run starts from the same tables; no input may crash or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "sql/qelSQL.h"

namespace {

// The folder of this process, removed when the fuzzer exits.
struct TFuzzFolder {
    // Named by process id, so parallel fuzzer processes use separate folders.
    TFuzzFolder()
        : Path((std::filesystem::temp_directory_path() /
                ("mervane-fuzz-sql-" + std::to_string(::getpid())))
                   .string()) {
        std::filesystem::create_directories(Path);
    }
    ~TFuzzFolder() { std::filesystem::remove_all(Path); }
    std::string Path;
};

const std::string& Folder() {
    static const TFuzzFolder folder;
    return folder.Path;
}

// Deletes everything in the folder and writes three tables anew, so every input starts from the
// same files whatever the last script did.
void ResetCatalog() {
    const std::string folder = Folder();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    ReplaceFileAtomically(folder + "/Products.csv",
                          "Product;ProductDescription;ProductBaseQuantity\r\n\"P1\";\"Bike\";"
                          "1\r\n\"P2\";\"Car\";2\r\n");
    // Boms has an empty line and a line with only a product. Stocks has a non-numeric stock and a
    // duplicate material.
    ReplaceFileAtomically(
        folder + "/Boms.csv",
        "Product;Component;ComponentBaseQuantity\r\n\"P1\";\"C1\";2\r\n\"P1\";\"C2\";3\r\n"
        "\"P2\";\"C1\";1\r\n\r\n\"P3\"\r\n");
    ReplaceFileAtomically(folder + "/Stocks.csv", "Material;Stock\r\nC1;5\r\nC2;x\r\nC1;2.5\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 4096 bytes are skipped to bound the run time.
    if (size > 4096) return 0;
    ResetCatalog();
    const std::string script(reinterpret_cast<const char*>(data), size);
    TqelSQL engine;
    engine.ExecuteSQL("connect to '" + Folder() + "'");
    // Limits join combinations to 100000.
    engine.SetMaxJoinCombinations(1e5);
    // The same script runs with hash join on, then off. Both runs share the engine and the folder,
    // so the second run sees the first run's changes.
    for (const bool hash : {true, false}) {
        engine.SetHashJoinEnabled(hash);
        try {
            const int result = engine.ExecuteSQL(script);
            // A positive result is taken as a record set number, and its text is built to exercise
            // the formatting.
            if (result > 0 && engine.RecordSet(result) != nullptr)
                (void)engine.RecordSet(result)->SaveToText("\n");
        } catch (const EMervaneError&) {
        }
    }
    return 0;
}
