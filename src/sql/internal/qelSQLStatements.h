#pragma once
// Statement implementations of the engine (internal). Each receives the
// engine and the statement's query object and returns -1 (success), 0
// (failure, message in ErrorText) or, for SELECT, the result table's index.

#include <string>
#include <vector>

#include "sql/internal/qelSQLExpression2.h"
#include "sql/internal/qelSQLFunctions.h"
#include "sql/internal/qelSQLToken.h"
#include "sql/qelSQL.h"

// One running statement: its tokens and its condition evaluator.
struct TqelSQLQuery {
    explicit TqelSQLQuery(TqelSQL& engine)
        : Engine(engine), Condition(&engine, engine.SubQueryCallback()) {}
    TqelSQL& Engine;
    std::vector<TToken> Tokens;
    TqelSQLExpression2 Condition;
};

// Text of token i (a literal without its quotes); empty when i is outside.
const std::string& TokenText(const TqelSQLQuery& query, size_t index);
bool TokenIs(const TqelSQLQuery& query, size_t index, TTokenOperator op);
// Appends a token to statement text being rebuilt: literals re-quoted with
// doubled quotes, IN lists written back in brackets, and a blank where two
// word-like tokens would otherwise merge.
void AppendTokenText(std::string& text, const TToken& token);

// SELECT; targetName non-null for ASSIGN TO.
int SQLSelect(TqelSQLQuery& query, const std::string* targetName);
int SQLInsertValues(TqelSQLQuery& query);
int SQLInsertSelect(TqelSQLQuery& query);
int SQLUpdate(TqelSQLQuery& query);
int SQLDelete(TqelSQLQuery& query);
int SQLCreate(TqelSQLQuery& query);
int SQLDrop(TqelSQLQuery& query);
int SQLAlter(TqelSQLQuery& query);
int SQLConnect(TqelSQLQuery& query);
int SQLAssign(TqelSQLQuery& query);
int SQLCommit(TqelSQLQuery& query);
int SQLRollback(TqelSQLQuery& query);
int SQLSaveTable(TqelSQLQuery& query);
int SQLReleaseTable(TqelSQLQuery& query);

// Grouping, HAVING and ordering of a result table.
void GroupResult(TqelRecordSet& result, const std::string& groupBy);
void HavingResult(TqelSQLQuery& query, TqelRecordSet& result, int first, int last);
void SortResult(TqelRecordSet& result, const std::string& orderBy);

// The token as it would be written in statement text (literal re-quoted, IN
// list in brackets).
std::string TokenSourceText(const TToken& token);
