// Any text tokenizes or fails cleanly; IN sub-queries go through a callback
// that answers from the text itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sql/internal/qelSQLTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TToken> tokens;
    TqelSQLTokenizer tokenizer([](const std::string& query, std::vector<std::string>& items) {
        if (query.size() % 3 == 0) return false;
        items.assign(query.size() % 5, query.substr(0, 8));
        return true;
    });
    tokenizer.Tokenize(text, tokens);
    return 0;
}
