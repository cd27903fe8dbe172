// CONNECT TO, CREATE TABLE, DROP TABLE, ALTER TABLE, ASSIGN TO, COMMIT,
// ROLLBACK, SAVE TABLE and RELEASE TABLE. Statements are checked by token
// position; a statement without the required shape fails with the message
// the dispatcher set before it ("No tokens").

#include "platform/FileSystem.h"
#include "sql/internal/qelSQLStatements.h"

// Each check presets its message, so a 0 return names the first missing part; the folder is token
// 1's text, and Connect's -1 or 0 becomes the statement's result.
int SQLConnect(TqelSQLQuery& query) {
    SetErrorText("Expected 2 statement parts");
    if (query.Tokens.size() < 2) return 0;
    SetErrorText("CONNECT TO expected");
    if (!TokenIs(query, 0, tosqlCONNECT)) return 0;
    return query.Engine.Connect(TokenText(query, 1));
}

// "CREATE TABLE T (A, B)" writes the file T.csv with the text "A;B": each comma becomes ";" and
// the token names between commas are joined as they stand. The table is not added to the catalog.
int SQLCreate(TqelSQLQuery& query) {
    const size_t count = query.Tokens.size();
    if (count < 6 || !TokenIs(query, 0, tosqlCREATE) || !TokenIs(query, 1, tosqlTABLE) ||
        query.Tokens[3].Kind != tkOpen || query.Tokens[count - 1].Kind != tkClose) {
        return 0;
    }
    const std::string& name = TokenText(query, 2);
    std::string fields;
    for (size_t index = 4; index + 1 < count; ++index) {
        fields += query.Tokens[index].Kind == tkComma ? std::string(";") : query.Tokens[index].Name;
    }
    if (name.empty() || fields.empty()) return 0;
    const std::string path = query.Engine.TableFilePath(name);
    if (path.empty()) return 0;
    // An existing file is never replaced.
    if (FileExists(path)) {
        SetErrorText("Table already exist");
        return 0;
    }
    ReplaceFileAtomically(path, fields);
    return -1;
}

int SQLDrop(TqelSQLQuery& query) {
    if (query.Tokens.size() < 3 || !TokenIs(query, 0, tosqlDROP) || !TokenIs(query, 1, tosqlTABLE))
        return 0;
    const std::string& name = TokenText(query, 2);
    if (name.empty()) {
        SetErrorText("DROP TABLE: table name missing");
        return 0;
    }
    const std::string path = query.Engine.TableFilePath(name);
    if (path.empty() || !FileExists(path)) {
        SetErrorText("DROP TABLE: can not find file " + path);
        return 0;
    }
    // The file goes first; a table already loaded is then removed, so the catalog no longer holds
    // it.
    DeleteFileIfExists(path);
    const int index = query.Engine.IndexOfTable(name);
    if (index > 0) query.Engine.RemoveTable(index);
    return -1;
}

int SQLAlter(TqelSQLQuery& query) {
    const size_t count = query.Tokens.size();
    if (count < 6 || !TokenIs(query, 0, tosqlALTER) || !TokenIs(query, 1, tosqlTABLE) ||
        !TokenIs(query, 4, tosqlCOLUMN)) {
        return 0;
    }
    // FindTable opens the table from its file when needed; an optional seventh token goes to
    // AddField as its second argument.
    const int index = query.Engine.FindTable(TokenText(query, 2));
    if (index < 0) return 0;
    TqelRecordSet* table = query.Engine.RecordSet(index);
    if (TokenIs(query, 3, tosqlADD)) {
        return table->AddField(TokenText(query, 5),
                               count >= 7 ? TokenText(query, 6) : std::string())
                   ? -1
                   : 0;
    }
    if (TokenIs(query, 3, tosqlDROP)) return table->DeleteField(TokenText(query, 5)) ? -1 : 0;
    return 0;
}

int SQLAssign(TqelSQLQuery& query) {
    SetErrorText("SELECT: Need at least 4 token");
    if (query.Tokens.size() < 4) return 0;
    SetErrorText("SELECT: missing SELECT");
    if (!TokenIs(query, 2, tosqlSELECT)) return 0;
    const std::string target = TokenText(query, 1);
    // The first two tokens go, so SQLSelect sees a statement that starts at SELECT and puts its
    // result under target; a result table counts as -1 here.
    query.Tokens.erase(query.Tokens.begin(), query.Tokens.begin() + 2);
    return SQLSelect(query, &target) > 0 ? -1 : 0;
}

// A bare COMMIT writes the tables; with any more tokens the statement returns -1 at once.
int SQLCommit(TqelSQLQuery& query) {
    return query.Tokens.size() == 1 ? query.Engine.CommitTables() : -1;
}

int SQLRollback(TqelSQLQuery& query) {
    return query.Tokens.size() == 1 ? query.Engine.RollbackTables() : -1;
}

int SQLSaveTable(TqelSQLQuery& query) {
    // The name is token 1, and an empty one fails before the engine is asked.
    if (query.Tokens.size() < 2 || TokenText(query, 1).empty()) {
        SetErrorText("SAVE TABLE: missing tablename");
        return 0;
    }
    return query.Engine.SaveTableAs(TokenText(query, 1));
}

int SQLReleaseTable(TqelSQLQuery& query) {
    if (query.Tokens.size() < 2 || TokenText(query, 1).empty()) {
        SetErrorText("RELEASE TABLE: table name missing");
        return 0;
    }
    return query.Engine.ReleaseTable(TokenText(query, 1));
}
