// INSERT INTO ... VALUES, INSERT INTO ... SELECT, UPDATE and DELETE.

#include <optional>

#include "platform/TextCompare.h"
#include "sql/internal/qelSQLStatements.h"
#include "sql/internal/qelStatementState.h"
#include "sql/qelTableText.h"

namespace {

// Reads the value text of VALUES (...): quoted values end at the next single
// quote that is not doubled; others end before the next ",". Returns
// nothing with the message set when the text is malformed.
std::optional<std::vector<std::string>> ReadInsertValues(const std::string& valueText) {
    // Parsing stops at the first malformed value, and a successful parse gives at least one value.
    std::vector<std::string> values;
    std::string rest(TrimView(valueText));
    // Each message is set just before the check it describes, so a failing return leaves the
    // matching text in place; later checks overwrite it.
    SetErrorText("INSERT INTO parsing values:empty");
    if (rest.empty()) return std::nullopt;
    // At the top of each pass rest is never empty, because the checks below break when it becomes
    // empty, so reading rest[0] is in range.
    for (;;) {
        std::string value;
        // A quoted value keeps its inner spaces and commas, and a doubled quote stands for one
        // quote: 'it''s', 2 gives it's, with rest left as , 2.
        if (rest[0] == '\'') {
            size_t index = 1;
            for (;;) {
                if (index >= rest.size()) {
                    SetErrorText("INSERT INTO parsing values: missing ' delimiter");
                    return std::nullopt;
                }
                if (rest[index] == '\'') {
                    if (index + 1 < rest.size() && rest[index + 1] == '\'') {
                        value.push_back('\'');
                        index += 2;
                        continue;
                    }
                    break;
                }
                value.push_back(rest[index++]);
            }
            // Here index is at the closing quote, so the text after it is trimmed. Anything other
            // than a comma or the end then fails: 'a' b is an error.
            rest = Trim(std::string_view(rest).substr(index + 1));
            if (!rest.empty() && rest[0] != ',') {
                SetErrorText("INSERT INTO parsing values:missing ,");
                return std::nullopt;
            }
        } else {
            // An unquoted value runs up to the next comma and is trimmed. rest keeps that comma so
            // the shared step below drops it; with no comma this is the last value.
            const size_t comma = rest.find(',');
            value = Trim(std::string_view(rest).substr(0, comma));
            rest = comma == std::string::npos ? std::string() : rest.substr(comma);
        }
        values.push_back(std::move(value));
        if (rest.empty()) break;
        // This drops the separating comma. A trailing comma gives one more empty value: 1, reads
        // as the values 1 and an empty text.
        rest = Trim(std::string_view(rest).substr(1));
        if (rest.empty()) {
            values.emplace_back();
            break;
        }
    }
    return values;
}

// Returns -1 when a row was added and 0 on any failure, with the error text set for that failure.
int InsertValues(TqelSQL& engine, const std::string& name, const std::string& columnText,
                 const std::string& valueText) {
    SetErrorText("Missing table name in INSERT INTO component");
    if (name.empty()) return 0;
    SetErrorText("Missing values in VALUES component");
    if (valueText.empty()) return 0;
    SetErrorText("Table " + name + " not open");
    const int index = engine.FindTable(name);
    if (index < 0) return 0;
    TqelRecordSet* table = engine.RecordSet(index);
    const std::optional<std::vector<std::string>> values = ReadInsertValues(valueText);
    if (!values) return 0;
    SetErrorText("INSERT INTO: number of columns and values is different");
    std::vector<int> targets;
    // columnText holds the column names joined by ';'. Each name must be a field of the table, and
    // there must be exactly one value per name.
    if (!columnText.empty()) {
        for (const std::string& column : SplitStatementText(columnText, ';')) {
            const int field = table->IndexOfField(column);
            if (field < 0) return 0;
            targets.push_back(field);
        }
        if (targets.size() != values->size()) return 0;
    } else {
        // Without a column list the values fill the first fields in order. More values than fields
        // fails; with fewer, the remaining fields keep what AddRecord gave them.
        if (static_cast<int>(values->size()) > table->FieldCount()) return 0;
        for (size_t field = 0; field < values->size(); ++field)
            targets.push_back(static_cast<int>(field));
    }
    // The row is added only after every check has passed, so a failed insert leaves the table
    // unchanged.
    const int row = table->AddRecord();
    TqelRecord& record = table->Records[static_cast<size_t>(row)];
    for (size_t value = 0; value < values->size(); ++value) {
        record.Field(targets[value]).value = (*values)[value];
    }
    table->Modified = true;
    return -1;
}

// Gives Tokens.size() when no token from from onward has operator op; callers compare the result
// with the token count.
size_t FindToken(const TqelSQLQuery& query, size_t from, TTokenOperator op) {
    for (size_t index = from; index < query.Tokens.size(); ++index) {
        if (query.Tokens[index].Operator == op) return index;
    }
    return query.Tokens.size();
}

}  // namespace

int SQLInsertValues(TqelSQLQuery& query) {
    const size_t count = query.Tokens.size();
    if (!TokenIs(query, 0, tosqlINSERT) || !TokenIs(query, 1, tosqlINTO)) return 0;
    const std::string name = TokenText(query, 2);
    size_t position = 3;
    std::string columnText;
    // This handles an optional column list: the tokens between ( and the first close are joined,
    // and each comma becomes ';'. INSERT INTO t (a, b) VALUES (1, 'x') gives a;b, and position
    // moves to the VALUES token.
    if (position < count && query.Tokens[position].Kind == tkOpen) {
        const size_t close = FindToken(query, position + 1, toClose);
        if (close >= count || close == position + 1) return 0;
        for (size_t index = position + 1; index < close; ++index) {
            columnText +=
                query.Tokens[index].Kind == tkComma ? std::string(";") : query.Tokens[index].Name;
        }
        position = close + 1;
    }
    SetErrorText("SQLInsert: missing VALUES");
    // The check count < position + 3 makes sure that VALUES, the ( after it and at least one more
    // token exist before Tokens[position + 1] is read.
    if (count < position + 3 || !TokenIs(query, position, tosqlVALUES)) return 0;
    SetErrorText("SQLInsert: missing ( after VALUES");
    if (query.Tokens[position + 1].Kind != tkOpen) return 0;
    SetErrorText("SQLInsert: missing ) after VALUES");
    const size_t close = FindToken(query, position + 2, toClose);
    if (close >= count) return 0;
    SetErrorText("SQLInsert: no values after VALUES");
    if (close == position + 2) return 0;
    std::string valueText;
    // The value text is built from the tokens between ( and the first ) after it, so
    // ReadInsertValues parses source text rather than tokens.
    for (size_t index = position + 2; index < close; ++index)
        AppendTokenText(valueText, query.Tokens[index]);
    return InsertValues(query.Engine, name, columnText, valueText);
}

int SQLInsertSelect(TqelSQLQuery& query) {
    TqelSQL& engine = query.Engine;
    const std::string name = TokenText(query, 2);
    SetErrorText("INSERT INTO: can not find table " + name);
    const int targetIndex = engine.FindTable(name);
    if (targetIndex < 0) return 0;
    TqelRecordSet* target = engine.RecordSet(targetIndex);
    // The first three tokens are dropped, the third being the target name, so that SQLSelect sees
    // only the rest of the statement.
    query.Tokens.erase(query.Tokens.begin(), query.Tokens.begin() + 3);
    const int resultIndex = SQLSelect(query, nullptr);
    if (resultIndex <= 0) return 0;
    TqelRecordSet* result = engine.RecordSet(resultIndex);
    SetErrorText("No result records");
    if (result->RecordCount() == 0) return 0;
    SetErrorText("No result fields");
    if (result->FieldCount() == 0) return 0;
    SetErrorText("INSERT INTO..SELECT: no mathing fields");
    // Result columns are matched to target fields by name. A column with no field of that name is
    // dropped, and at least one must match.
    std::vector<std::pair<int, int>> copies;  // result column -> target field
    for (int column = 0; column < result->FieldCount(); ++column) {
        const int field = target->IndexOfField(result->FieldNames[static_cast<size_t>(column)]);
        if (field >= 0) copies.emplace_back(column, field);
    }
    if (copies.empty()) return 0;
    target->Records.reserve(target->Records.size() + result->Records.size());
    target->Texts.Adopt(result->Texts);  // the long texts and room of the moved rows
    // Columns that are the target's fields in their order: the rows move
    // over whole (the long texts their cells borrow were adopted above).
    bool sameFields = static_cast<int>(copies.size()) == target->FieldCount() &&
                      result->FieldCount() == target->FieldCount();
    for (size_t index = 0; sameFields && index < copies.size(); ++index)
        sameFields = copies[index].first == static_cast<int>(index) &&
                     copies[index].second == static_cast<int>(index);
    for (size_t row = 0; sameFields && row < result->Records.size(); ++row)
        sameFields = result->Records[row].Fields.size() == copies.size();
    if (sameFields) {
        for (TqelRecord& row : result->Records) {
            // The moved rows clear the grouping state that SELECT left in them.
            row.Marked = false;
            row.GroupRows = 0;
            target->Records.push_back(std::move(row));
        }
        target->Modified = true;
        // The result table is released once its rows or cell values have been moved out of it.
        engine.ReleaseResult(engine.IndexOfTable(result));
        return -1;
    }
    // Otherwise each result row becomes a new target row, and only the matched cells are moved
    // over.
    for (TqelRecord& row : result->Records) {
        const int added = target->AddRecord();
        TqelRecord& record = target->Records[static_cast<size_t>(added)];
        for (const auto& [column, field] : copies)
            record.Field(field).value = std::move(row.Field(column).value);
    }
    target->Modified = true;
    engine.ReleaseResult(engine.IndexOfTable(result));
    return -1;
}

int SQLUpdate(TqelSQLQuery& query) {
    TqelSQL& engine = query.Engine;
    const size_t count = query.Tokens.size();
    // The shortest accepted form is UPDATE name SET a = b, which is six tokens.
    if (count < 6 || !TokenIs(query, 0, tosqlUPDATE) || !TokenIs(query, 2, tosqlSET)) return 0;
    const std::string name = TokenText(query, 1);
    // where equals the token count when there is no WHERE, so the assignments run to the end.
    const size_t where = FindToken(query, 3, tosqlWHERE);
    std::string assignments;
    int depth = 0;
    // The assignments are rebuilt as text. Commas at depth 0 become ';' separators, while commas
    // inside parentheses stay, so in SET a = f(x, y), b = 1 only the comma before b splits.
    for (size_t index = 3; index < where; ++index) {
        const TToken& token = query.Tokens[index];
        if (token.Kind == tkOpen || token.Kind == tkClose) {
            depth += token.Kind == tkOpen ? 1 : -1;
            assignments += token.Name;
        } else if (token.Kind == tkComma) {
            assignments += depth > 0 ? "," : ";";
        } else {
            assignments += TokenSourceText(token) + " ";
        }
    }
    SetErrorText("UPDATE: missing tablename");
    if (name.empty()) return 0;
    SetErrorText("UPDATE: missing update fields");
    if (assignments.empty()) return 0;
    SetErrorText("UPDATE: cannot find table " + name);
    const int index = engine.FindTable(name);
    if (index < 0) return 0;
    TqelRecordSet* table = engine.RecordSet(index);

    SetErrorText("SELECT dev: can not set output fields");
    struct TAssignment {
        int Field;
        std::unique_ptr<TqelSQLExpression2> Expression;
    };
    std::vector<TAssignment> parts;
    // Every assignment is parsed before any row is touched. A missing '=', an unknown field or a
    // parse exception returns 0 and leaves the table unchanged.
    try {
        for (const std::string& assignment : SplitStatementText(assignments, ';')) {
            // The first '=' outside quotes splits the field name from the expression, so the
            // expression may itself contain '='.
            const size_t equals = FindOutsideQuotes(assignment, '=');
            if (equals == std::string::npos) return 0;
            const int field =
                table->IndexOfField(Trim(std::string_view(assignment).substr(0, equals)));
            if (field < 0) return 0;
            auto expression =
                std::make_unique<TqelSQLExpression2>(&engine, engine.SubQueryCallback());
            expression->SetExpression(Trim(std::string_view(assignment).substr(equals + 1)));
            parts.push_back({field, std::move(expression)});
        }
    } catch (const std::exception&) {
        SetErrorText("SELECT dev: can not set output fields");
        return 0;
    }
    if (table->RecordCount() > 0) {
        engine.Statement().SetCurrentTable(table);
        const bool hasCondition = where < count;
        if (hasCondition)
            query.Condition.SetTokens(query.Tokens, static_cast<int>(where) + 1,
                                      static_cast<int>(count) - 1);
        for (int row = 0; row < table->RecordCount(); ++row) {
            table->Cursor = row;
            if (hasCondition && !query.Condition.EvaluateCondition()) continue;
            // Rows that fail the condition are skipped. For each row, the assignments are
            // evaluated and stored one after another in the order they were written.
            for (TAssignment& part : parts) {
                std::string text = SQLValueToText(part.Expression->Evaluate());
                table->Records[static_cast<size_t>(row)].Field(part.Field).value = std::move(text);
            }
        }
        // Modified is set whenever the table has rows, even when no row matched the condition.
        table->Modified = true;
    }
    return -1;
}

int SQLDelete(TqelSQLQuery& query) {
    TqelSQL& engine = query.Engine;
    const size_t count = query.Tokens.size();
    // DELETE FROM name is exactly three tokens; with WHERE, at least one more token must follow
    // the condition's start.
    if (count < 3 || !TokenIs(query, 0, tosqlDELETE) || !TokenIs(query, 1, tosqlFROM)) return 0;
    const std::string name = TokenText(query, 2);
    bool hasCondition = false;
    if (count > 5 && TokenIs(query, 3, tosqlWHERE)) {
        hasCondition = true;
    } else if (count != 3) {
        SetErrorText("`WHERE` expected but `" + TokenText(query, 3) + "` found.");
        return 0;
    }
    const int index = engine.FindTable(name);
    if (index < 0) return 0;
    TqelRecordSet* table = engine.RecordSet(index);
    // On an empty table the call succeeds, and Modified is left as it was.
    if (table->RecordCount() == 0) return -1;
    engine.Statement().SetCurrentTable(table);
    // The condition covers the tokens from just after WHERE up to the last token.
    if (hasCondition) query.Condition.SetTokens(query.Tokens, 4, static_cast<int>(count) - 1);
    for (TqelRecord& record : table->Records) record.Marked = false;
    // Rows are visited from the last to the first; the marked ones are removed
    // in one pass at the end, also when a condition raises part-way.
    struct TRemoveMarked {
        TqelRecordSet* table;
        // Running in the destructor means that rows already marked are removed even if the loop is
        // left by an exception. Modified is set even when nothing was marked.
        ~TRemoveMarked() {
            table->DeleteMarkedRecords();
            table->Modified = true;
        }
    } remover{table};
    for (int row = table->RecordCount() - 1; row >= 0; --row) {
        table->Cursor = row;
        if (!hasCondition || query.Condition.EvaluateCondition())
            table->Records[static_cast<size_t>(row)].Marked = true;
    }
    return -1;
}
