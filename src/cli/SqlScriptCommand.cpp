// The `sql` command of the command-line front end: one engine, the result
// code, the message and the result table.

#include <ostream>

#include "cli/SqlCommand.h"
#include "platform/Error.h"
#include "sql/qelSQL.h"
#include "sql/qelTableText.h"

namespace {

std::string ConnectStatement(const std::string& folder) {
    return "connect to " + QuoteLiteral(folder);
}

}  // namespace

int RunSqlScriptCommand(const std::string& dataFolder, const std::string& scriptText,
                        std::ostream& out, std::ostream& err) {
    TqelSQL engine;
    try {
        const int connected = engine.ExecuteSQL(ConnectStatement(dataFolder));
        if (connected == 0) {
            out << "result: 0\n"
                << "message: " << ErrorText() << "\n";
            return 1;
        }
        const int result = engine.ExecuteSQL(scriptText);
        out << "result: " << result << "\n"
            << "message: " << ErrorText() << "\n";
        if (result > 0) {
            if (const TqelRecordSet* table = engine.RecordSet(result))
                out << table->SaveToText("\n");
        }
        // Result 0 is the engine's failure (unknown table, parse error, ...).
        return result == 0 ? 1 : 0;
    } catch (const std::exception& error) {
        err << "error: " << error.what() << "\n"
            << "message: " << ErrorText() << "\n";
        return 1;
    }
}
