// SELECT: splitting the statement into clauses, the output columns, the
// result table, the single-table loop and the join (nested loop, or a hash of
// one side when the condition requires equal keys of the two tables).

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/FileSystem.h"
#include "platform/NumberFormat.h"
#include "platform/TextCompare.h"
#include "sql/internal/qelSQLFunctions.h"
#include "sql/internal/qelSQLStatements.h"
#include "sql/internal/qelStatementState.h"
#include "sql/qelTableText.h"

namespace {

struct TSelectParts {
    std::string SelectList;
    std::string TableList;
    bool HasWhere = false;
    int WhereFirst = 0;
    int WhereLast = -1;
    std::string GroupBy;
    bool HasHaving = false;
    int HavingFirst = 0;
    int HavingLast = -1;
    std::string OrderBy;
};

// The current record of the table the last field column read: columns of
// one table usually stand together, so each row looks up each table's
// current record about once, not once per column. Cursors and records stay
// as they are while a row is made (evaluating an expression only reads
// them; subqueries ran when the statement was read).
class TCurrentRecord {
  public:
    const TqelRecord* Of(const TqelRecordSet* table) {
        if (table != table_) {
            table_ = table;
            record_ = table->Record(table->Cursor);
        }
        return record_;
    }

  private:
    const TqelRecordSet* table_ = nullptr;
    const TqelRecord* record_ = nullptr;
};

// One output column: read straight from a field (a "*" column, or an
// expression that is a lone field name), one constant text for every row,
// ASNUMBER of a field, or an expression evaluated per row.
struct TqelSQLCalcField {
    std::unique_ptr<TqelSQLExpression2> Expression;
    std::string ExpressionText;
    std::string ColumnName;
    int FieldIndex = -1;
    TTokenOperator Kind = toNone;
    const TqelRecordSet* DirectTable = nullptr;
    enum class TSource {
        Field,
        Constant,
        Name,
        NumberOfName,
        NumberOfField,
        Expression
    } Source = TSource::Expression;
    bool ConstantReady = false;
    TqelCellText ConstantCell;  // in place, or borrowed from the result's blocks

    // Looks at the compiled expression once: an expression without names has
    // one value for all rows, and a lone name is read as a field (Prepare).
    void Classify() {
        const std::vector<int>& postfix = Expression->Postfix();
        bool names = false;
        for (const int index : postfix)
            names =
                names || Expression->Tokens()[static_cast<size_t>(index)].Operator == toVariable;
        if (!names)
            Source = TSource::Constant;
        else if (postfix.size() == 1)
            Source = TSource::Name;
        else if (Expression->NumberOfNamePosition() >= 0)
            Source = TSource::NumberOfName;
    }

    // Resolves a lone name once the statement's tables are in place (they do
    // not change while its rows are made): a field is read straight, a name
    // that is no field stands for its own text in every row.
    void Prepare(TqelTextBlocks& texts) {
        if (Source == TSource::NumberOfName) {
            const TqelVariableBinding binding =
                Expression->BindingOf(static_cast<size_t>(Expression->NumberOfNamePosition()));
            // A name that is no field: evaluated as it is written.
            Source = binding.Table != nullptr ? TSource::NumberOfField : TSource::Expression;
            DirectTable = binding.Table;
            FieldIndex = binding.FieldIndex;
            return;
        }
        if (Source != TSource::Name) return;
        const TqelVariableBinding binding = Expression->BindingOf(0);
        if (binding.Table != nullptr) {
            Source = TSource::Field;
            DirectTable = binding.Table;
            FieldIndex = binding.FieldIndex;
            return;
        }
        Source = TSource::Constant;
        ConstantCell.Borrow(
            texts.Keep(Expression->Tokens()[static_cast<size_t>(Expression->Postfix()[0])].Name));
        ConstantReady = true;
    }

    // Sets cell (new and empty) to the column's value in the current rows; a
    // text too long for the cell goes to texts (the result's blocks). rows
    // gives the current record of the table a field column reads.
    void ValueInto(TqelCellText& cell, TqelTextBlocks& texts, TCurrentRecord& rows) {
        switch (Source) {
            case TSource::Field:
                if (const TqelCellText* source = FieldCell(rows.Of(DirectTable), FieldIndex))
                    cell.SetCopyIn(*source, texts);
                return;
            case TSource::Constant:
                if (!ConstantReady) {
                    ConstantCell.Borrow(texts.Keep(SQLValueToText(Expression->Evaluate())));
                    ConstantReady = true;
                }
                cell.SetSameAs(ConstantCell);  // every row shares the kept text
                return;
            case TSource::NumberOfField:
                if (const TqelCellText* source = FieldCell(rows.Of(DirectTable), FieldIndex))
                    SetNumberOf(cell, *source, texts);
                return;
            case TSource::Name:  // not prepared: resolved on the spot
            case TSource::NumberOfName:
                Prepare(texts);
                ValueInto(cell, texts, rows);
                return;
            case TSource::Expression:
                SetValue(cell, Expression->Evaluate(), texts);
                return;
        }
    }

  private:
    // A text value is copied as it is; other kinds are written as their text
    // form through the column's scratch buffer.
    void SetValue(TqelCellText& cell, const TqelSQLValue& value, TqelTextBlocks& texts) {
        if (value.Kind == TqelValueKind::Text) {
            SetText(cell, value.Text, texts);
            return;
        }
        scratch_.clear();
        AppendSQLValueText(scratch_, value);
        SetText(cell, scratch_, texts);
    }

    // ASNUMBER of the source cell, written as a number's text. Most cells
    // already hold a number in that form, which is then copied as it is.
    void SetNumberOf(TqelCellText& cell, const TqelCellText& source, TqelTextBlocks& texts) {
        if (IsSQLNumberTextForm(source.view(), ProgramNumberFormat().DecimalSeparator)) {
            cell.SetCopyIn(source, texts);
            return;
        }
        scratch_.clear();
        AppendSQLNumberText(scratch_, StrictNumberOrZero(source.view()));
        SetText(cell, scratch_, texts);
    }

    static void SetText(TqelCellText& cell, std::string_view text, TqelTextBlocks& texts) {
        cell.Borrow(text.size() <= 15 ? text : texts.Keep(text));
    }

    // The cell of field in record; nullptr without one.
    static const TqelCellText* FieldCell(const TqelRecord* record, int field) {
        if (record == nullptr || field >= record->FieldCount()) return nullptr;
        return &record->Fields[static_cast<size_t>(field)].value;
    }

    std::string scratch_;
};

using TqelSQLOutput = std::vector<TqelSQLCalcField>;

size_t FindFrom(const TqelSQLQuery& query, size_t from, std::initializer_list<TTokenOperator> ops) {
    for (size_t index = from; index < query.Tokens.size(); ++index) {
        for (const TTokenOperator op : ops) {
            if (query.Tokens[index].Operator == op && query.Tokens[index].Kind == tkKeyword)
                return index;
        }
    }
    return query.Tokens.size();
}

bool SplitSelect(const TqelSQLQuery& query, TSelectParts& parts) {
    const size_t count = query.Tokens.size();
    SetErrorText("SELECT: Need at least 4 token");
    if (count < 4) return false;
    SetErrorText("SELECT: missing SELECT");
    if (!TokenIs(query, 0, tosqlSELECT)) return false;
    SetErrorText("SELECT: missing FROM");
    const size_t from = FindFrom(query, 1, {tosqlFROM});
    if (from >= count) return false;
    SetErrorText("SELECT: missing selected field list");
    if (from < 2) return false;

    int depth = 0;
    for (size_t index = 1; index < from; ++index) {
        const TToken& token = query.Tokens[index];
        if (token.Kind == tkComma) {
            parts.SelectList += depth > 0 ? "," : ";";
        } else if (token.Kind == tkOpen) {
            parts.SelectList += "(";
            ++depth;
        } else if (token.Kind == tkClose) {
            parts.SelectList += ")";
            --depth;
        } else if (token.Operator == tosqlAS && token.Kind == tkKeyword) {
            parts.SelectList += "|";
        } else {
            AppendTokenText(parts.SelectList, token);
        }
    }

    size_t position = from + 1;
    bool newItem = true;
    while (position < count &&
           (query.Tokens[position].Kind == tkOperand || query.Tokens[position].Kind == tkComma)) {
        const TToken& token = query.Tokens[position];
        if (token.Kind == tkComma) {
            parts.TableList += ";";
            newItem = true;
        } else {
            if (!newItem) parts.TableList += "|";
            parts.TableList += token.Name;
            newItem = false;
        }
        ++position;
    }

    // Clauses; tokens that start none of them are skipped.
    while (position < count) {
        const TToken& token = query.Tokens[position];
        const bool keyword = token.Kind == tkKeyword;
        if (keyword && token.Operator == tosqlWHERE && !parts.HasWhere) {
            SetErrorText("SELECT: missing expression after WHERE");
            if (count - position - 1 < 2) return false;
            // The condition ends before ORDER BY, GROUP BY or HAVING.
            const size_t end = FindFrom(query, position + 1, {tosqlORDER, tosqlGROUP, tosqlHAVING});
            parts.HasWhere = true;
            parts.WhereFirst = static_cast<int>(position) + 1;
            parts.WhereLast = static_cast<int>(end) - 1;
            position = end;
        } else if (keyword && token.Operator == tosqlGROUP && position + 1 < count) {
            const size_t end = FindFrom(query, position + 1, {tosqlORDER, tosqlHAVING});
            std::string text;
            for (size_t index = position + 1; index < end; ++index)
                text += query.Tokens[index].Name;
            std::replace(text.begin(), text.end(), ',', ';');
            parts.GroupBy = text;
            position = end;
        } else if (keyword && token.Operator == tosqlHAVING && position + 1 < count) {
            const size_t end = FindFrom(query, position + 1, {tosqlORDER});
            parts.HasHaving = true;
            parts.HavingFirst = static_cast<int>(position) + 1;
            parts.HavingLast = static_cast<int>(end) - 1;
            position = end;
        } else if (keyword && token.Operator == tosqlORDER && position + 1 < count) {
            std::string text;
            for (size_t index = position + 1; index < count; ++index) {
                const TToken& key = query.Tokens[index];
                if (key.Operator == tosqlASC && key.Kind == tkKeyword)
                    text += "+";
                else if (key.Operator == tosqlDESC && key.Kind == tkKeyword)
                    text += "-";
                else
                    text += key.Name;
            }
            std::replace(text.begin(), text.end(), ',', ';');
            parts.OrderBy = text;
            position = count;
        } else {
            ++position;
        }
    }
    return true;
}

// Position of the bracket closing the one at open, skipping literals.
size_t MatchingBracket(const std::string& text, size_t open) {
    int depth = 0;
    char quote = 0;
    for (size_t index = open; index < text.size(); ++index) {
        const char ch = text[index];
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')' && --depth == 0) {
            return index;
        }
    }
    return std::string::npos;
}

TTokenOperator AggregateKind(const std::string& word) {
    if (word == "count") return tosqlCount;
    if (word == "sum") return tosqlSum;
    if (word == "avg") return tosqlAvg;
    if (word == "max") return tosqlMAX;
    if (word == "min") return tosqlMIN;
    if (word == "stddev") return tosqlStdDev;
    return toNone;
}

// Builds the output columns; raises what compiling a column raises.
void BuildOutput(TqelSQL& engine, const std::string& selectList, TqelSQLOutput& output) {
    for (const std::string& item : SplitStatementText(selectList, ';')) {
        TqelSQLCalcField column;
        const size_t bar = FindOutsideQuotes(item, '|');
        const std::string expressionPart = bar == std::string::npos ? item : item.substr(0, bar);
        std::string inner = expressionPart;
        const size_t open = FindOutsideQuotes(expressionPart, '(');
        if (open != std::string::npos) {
            const TTokenOperator kind = AggregateKind(
                LowerCaseAscii(Trim(std::string_view(expressionPart).substr(0, open))));
            if (kind != toNone) {
                column.Kind = kind;
                const size_t close = MatchingBracket(expressionPart, open);
                inner = close == std::string::npos
                            ? expressionPart.substr(open + 1)
                            : expressionPart.substr(open + 1, close - open - 1);
            }
        }
        column.ExpressionText = inner;
        column.ColumnName = bar == std::string::npos ? inner : item.substr(bar + 1);
        column.Expression =
            std::make_unique<TqelSQLExpression2>(&engine, engine.SubQueryCallback());
        column.Expression->SetExpression(inner);
        column.Classify();
        output.push_back(std::move(column));
    }
}

// "*": one column per field of each table, read straight from the field.
void BuildStarOutput(const std::vector<std::pair<std::string, TqelRecordSet*>>& tables,
                     bool qualified, TqelSQLOutput& output) {
    for (const auto& [qualifier, table] : tables) {
        for (int field = 0; field < table->FieldCount(); ++field) {
            TqelSQLCalcField column;
            column.ColumnName =
                qualified ? qualifier + "." + table->FieldNames[static_cast<size_t>(field)]
                          : table->FieldNames[static_cast<size_t>(field)];
            column.ExpressionText = column.ColumnName;
            column.Source = TqelSQLCalcField::TSource::Field;
            column.DirectTable = table;
            column.FieldIndex = field;
            output.push_back(std::move(column));
        }
    }
}

// Creates the result table: a new "$$$n" table, or for ASSIGN TO the
// variable table of that name (an older variable of the name is released
// when the statement ends, after its rows may have been read).
TqelRecordSet* CreateResult(TqelSQL& engine, const std::string* targetName,
                            const TqelSQLOutput& output, TqelRecordSet*& replacedVariable) {
    std::string name;
    if (targetName != nullptr) {
        name = *targetName;
        SetErrorText("SELECT INTO: table " + name + " allready exists.");
        const std::string path = engine.TableFilePath(name);
        if (!engine.MemoryCatalog() && !path.empty() && FileExists(path)) return nullptr;
        const int existing = engine.IndexOfTable(name);
        if (existing > 0) {
            TqelRecordSet* table = engine.RecordSet(existing);
            if (!table->IsVariable) {
                SetErrorText("ASSIGN: table " + name + " is not a variable");
                return nullptr;
            }
            replacedVariable = table;
        }
    } else {
        name = engine.NextResultName();
    }
    TqelRecordSet* result = engine.RecordSet(engine.AddRecordSet(name));
    result->IsVariable = targetName != nullptr;
    for (const TqelSQLCalcField& column : output) {
        result->FieldNames.push_back(column.ColumnName);
        result->AggregateKinds.push_back(column.Kind);
    }
    return result;
}

// Adds the output row; false (adding nothing) when the result already holds
// the most rows a result may have.
bool AppendResultRow(TqelRecordSet& result, TqelSQLOutput& output, size_t maxRows) {
    if (result.Records.size() >= maxRows) return false;
    TqelRecord& record = result.Records.emplace_back();
    record.Fields.UseRoom(result.Texts, output.size());
    TCurrentRecord rows;
    try {
        for (TqelSQLCalcField& column : output)
            column.ValueInto(record.Fields.emplace_back().value, result.Texts, rows);
    } catch (...) {
        result.Records.pop_back();  // no half-made row stays behind
        throw;
    }
    return true;
}

// Finds, at the top level of the condition (alone or under AND), an equality
// of a field of outer with a field of inner. Evaluation is simulated on the
// postfix list so that the tree is exactly the one the evaluator computes.
bool FindJoinKeys(TqelSQLExpression2& condition, const TqelRecordSet* outer,
                  const TqelRecordSet* inner, int& outerField, int& innerField) {
    struct TNode {
        int Postfix;
        int Left = -1;
        int Right = -1;
    };
    const std::vector<TToken>& tokens = condition.Tokens();
    const std::vector<int>& postfix = condition.Postfix();
    std::vector<TNode> nodes;
    std::vector<int> stack;
    auto pop = [&stack]() {
        if (stack.empty()) return -1;
        const int node = stack.back();
        stack.pop_back();
        return node;
    };
    for (size_t index = 0; index < postfix.size(); ++index) {
        const TToken& token = tokens[static_cast<size_t>(postfix[index])];
        TNode node{static_cast<int>(index)};
        const int operands = OperandCount(token.Operator);
        if (operands < 0) continue;
        if (operands == 2) {
            node.Right = pop();
            node.Left = pop();
        } else {
            for (int operand = 0; operand < operands; ++operand) pop();
        }
        if (stack.size() >= static_cast<size_t>(TqelSQLExpression2::kStackSize)) return false;
        nodes.push_back(node);
        stack.push_back(static_cast<int>(nodes.size()) - 1);
    }
    if (stack.empty()) return false;
    std::vector<int> pending{stack.back()};
    while (!pending.empty()) {
        const int nodeIndex = pending.back();
        pending.pop_back();
        if (nodeIndex < 0) continue;
        const TNode& node = nodes[static_cast<size_t>(nodeIndex)];
        const TTokenOperator op =
            tokens[static_cast<size_t>(postfix[static_cast<size_t>(node.Postfix)])].Operator;
        if (op == toAnd) {
            pending.push_back(node.Right);
            pending.push_back(node.Left);
            continue;
        }
        if (op != toEq || node.Left < 0 || node.Right < 0) continue;
        const TNode& left = nodes[static_cast<size_t>(node.Left)];
        const TNode& right = nodes[static_cast<size_t>(node.Right)];
        const auto isVariable = [&](const TNode& operand) {
            return tokens[static_cast<size_t>(postfix[static_cast<size_t>(operand.Postfix)])]
                       .Operator == toVariable;
        };
        if (!isVariable(left) || !isVariable(right)) continue;
        const TqelVariableBinding a = condition.BindingOf(static_cast<size_t>(left.Postfix));
        const TqelVariableBinding b = condition.BindingOf(static_cast<size_t>(right.Postfix));
        if (a.Table == outer && b.Table == inner) {
            outerField = a.FieldIndex;
            innerField = b.FieldIndex;
            return true;
        }
        if (a.Table == inner && b.Table == outer) {
            outerField = b.FieldIndex;
            innerField = a.FieldIndex;
            return true;
        }
    }
    return false;
}

// The inner table's rows by key: a flat chained hash (a head row per slot, a
// next row per row) whose chains list rows in ascending order.
class TJoinIndex {
  public:
    TJoinIndex(const TqelRecordSet& table, int field) : table_(table), field_(field) {
        const size_t rows = table.Records.size();
        size_t slots = 16;
        while (slots < 2 * rows) slots *= 2;
        mask_ = slots - 1;
        heads_.assign(slots, -1);
        next_.assign(rows, -1);
        hashes_.assign(rows, 0);
        for (size_t row = rows; row-- > 0;) {
            const TqelRecord& record = table.Records[row];
            if (field >= record.FieldCount()) continue;  // no key: the equality fails
            const size_t hash = Hash(record.Fields[static_cast<size_t>(field)].value);
            hashes_[row] = hash;
            next_[row] = heads_[hash & mask_];
            heads_[hash & mask_] = static_cast<int>(row);
        }
    }

    // Calls visit(row) for every row whose key equals key, in row order,
    // until visit returns false.
    template <typename Visit>
    void ForEachMatch(std::string_view key, Visit visit) const {
        const size_t hash = Hash(key);
        for (int row = heads_[hash & mask_]; row >= 0; row = next_[static_cast<size_t>(row)]) {
            if (hashes_[static_cast<size_t>(row)] != hash) continue;
            const TqelRecord& record = table_.Records[static_cast<size_t>(row)];
            if (record.Fields[static_cast<size_t>(field_)].value == key && !visit(row)) return;
        }
    }

  private:
    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    const TqelRecordSet& table_;
    int field_;
    size_t mask_ = 0;
    std::vector<int> heads_;
    std::vector<int> next_;
    std::vector<size_t> hashes_;
};

// Whether the join condition has one value for all matches of an outer row:
// each of its names is a field of the outer table, the inner table's key
// field (its cell equals the outer key in every match) or no field at all
// (its own text). Everything else the evaluator reads is fixed once the
// statement's tokens are read.
bool DependsOnOuterRowOnly(TqelSQLExpression2& condition, const TqelRecordSet* outer,
                           const TqelRecordSet* inner, int innerField) {
    const std::vector<int>& postfix = condition.Postfix();
    for (size_t position = 0; position < postfix.size(); ++position) {
        if (condition.Tokens()[static_cast<size_t>(postfix[position])].Operator != toVariable)
            continue;
        const TqelVariableBinding binding = condition.BindingOf(position);
        if (binding.Table == inner && binding.FieldIndex != innerField) return false;
        if (binding.Table != nullptr && binding.Table != outer && binding.Table != inner)
            return false;
    }
    return true;
}

// Two-table join through a hash of the inner table's key: the rows, values
// and order are those of the nested loop, because a combination whose keys
// differ makes the equality, and so the whole condition, false.
// Both joins return false when the result grew beyond the row limit.
bool HashJoin(TqelSQLQuery& query, TqelRecordSet* outer, TqelRecordSet* inner, int outerField,
              int innerField, TqelRecordSet& result, TqelSQLOutput& output) {
    const TJoinIndex index(*inner, innerField);
    // A condition that is only the equality of the two keys holds for every
    // match: both cells are texts, which compare byte by byte, as the index
    // matched them.
    const std::vector<int>& postfix = query.Condition.Postfix();
    const auto operatorAt = [&](size_t position) {
        return query.Condition.Tokens()[static_cast<size_t>(postfix[position])].Operator;
    };
    const bool onlyKeys = postfix.size() == 3 && operatorAt(0) == toVariable &&
                          operatorAt(1) == toVariable && operatorAt(2) == toEq;
    // Otherwise the condition is evaluated at the first match of each outer
    // row, and again at each further match only when it reads other fields
    // of the inner table.
    const bool oncePerOuterRow =
        !onlyKeys && DependsOnOuterRowOnly(query.Condition, outer, inner, innerField);
    const size_t maxRows = query.Engine.MaxResultRows();
    bool complete = true;
    for (int row = 0; complete && row < outer->RecordCount(); ++row) {
        const TqelRecord& record = outer->Records[static_cast<size_t>(row)];
        if (outerField >= record.FieldCount()) continue;
        bool evaluated = false;
        bool holds = onlyKeys;
        index.ForEachMatch(record.Fields[static_cast<size_t>(outerField)].value, [&](int innerRow) {
            outer->Cursor = row;
            inner->Cursor = innerRow;
            if (!onlyKeys && !(oncePerOuterRow && evaluated)) {
                holds = query.Condition.EvaluateCondition();
                evaluated = true;
            }
            if (holds) complete = AppendResultRow(result, output, maxRows);
            // A condition that fails for the outer row alone fails for its
            // further matches too: they need not be read.
            return complete && (holds || !oncePerOuterRow);
        });
    }
    outer->Cursor = outer->RecordCount() - 1;
    inner->Cursor = inner->RecordCount() - 1;
    return complete;
}

bool NestedLoop(TqelSQLQuery& query, bool hasWhere, const std::vector<TqelRecordSet*>& tables,
                TqelRecordSet& result, TqelSQLOutput& output) {
    const size_t maxRows = query.Engine.MaxResultRows();
    std::vector<int> rows(tables.size(), 0);
    for (;;) {
        for (size_t table = 0; table < tables.size(); ++table) tables[table]->Cursor = rows[table];
        if ((!hasWhere || query.Condition.EvaluateCondition()) &&
            !AppendResultRow(result, output, maxRows)) {
            return false;
        }
        // Next combination; the last table runs fastest.
        size_t table = tables.size();
        while (table > 0) {
            --table;
            if (++rows[table] < tables[table]->RecordCount()) break;
            rows[table] = 0;
            if (table == 0) return true;
        }
    }
}

struct TReleaseReplaced {
    TqelSQL& engine;
    TqelRecordSet* table = nullptr;
    ~TReleaseReplaced() {
        if (table != nullptr) engine.RemoveTable(engine.IndexOfTable(table));
    }
};

int FinishResult(TqelSQLQuery& query, TqelRecordSet* result, const TSelectParts& parts,
                 bool groupFirst) {
    TqelSQL& engine = query.Engine;
    if (groupFirst) GroupResult(*result, parts.GroupBy);
    engine.Statement().SetCurrentTable(result);
    if (!groupFirst) GroupResult(*result, parts.GroupBy);
    if (parts.HasHaving) HavingResult(query, *result, parts.HavingFirst, parts.HavingLast);
    SortResult(*result, parts.OrderBy);
    engine.Statement().SetOutputPhase(true);
    return engine.IndexOfTable(result);
}

// A condition that is a field of table compared for equality with a quoted
// text holds exactly for the rows that have the field and whose cell equals
// the text byte for byte: two texts compare by bytes, and a row without the
// cell is an evaluation error, which makes the condition false.
struct TFieldEqualsText {
    int Field = -1;
    std::string_view Text;  // the literal held by the condition's token
};

std::optional<TFieldEqualsText> FieldEqualsText(TqelSQLExpression2& condition,
                                                const TqelRecordSet* table) {
    const std::vector<int>& postfix = condition.Postfix();
    if (postfix.size() != 3) return std::nullopt;
    const auto tokenAt = [&](size_t position) -> const TToken& {
        return condition.Tokens()[static_cast<size_t>(postfix[position])];
    };
    if (tokenAt(2).Operator != toEq) return std::nullopt;
    for (size_t name = 0; name < 2; ++name) {
        const TToken& literal = tokenAt(1 - name);
        if (tokenAt(name).Operator != toVariable || literal.Operator != toAString) continue;
        const TqelVariableBinding binding = condition.BindingOf(name);
        if (binding.Table != table || binding.FieldIndex < 0) continue;
        return TFieldEqualsText{binding.FieldIndex, literal.Value.Text};
    }
    return std::nullopt;
}

int SingleTableSelect(TqelSQLQuery& query, const TSelectParts& parts,
                      const std::string* targetName) {
    TqelSQL& engine = query.Engine;
    engine.Statement().SetOutputPhase(false);
    const size_t bar = parts.TableList.find('|');
    const std::string name = parts.TableList.substr(0, bar);
    SetErrorText("SELECT: can not find table " + name);
    const int sourceIndex = engine.FindTable(name);
    if (sourceIndex < 0) return 0;
    TqelRecordSet* source = engine.RecordSet(sourceIndex);
    engine.Statement().MapTableName(name, source);
    if (bar != std::string::npos)
        engine.Statement().MapTableName(parts.TableList.substr(bar + 1), source);
    SetErrorText("SELECT: no selected fields");
    if (parts.SelectList.empty()) return 0;

    SetErrorText("SELECT dev: can not set output fields");
    TqelSQLOutput output;
    try {
        if (parts.SelectList == "*") {
            BuildStarOutput({{name, source}}, false, output);
        } else {
            BuildOutput(engine, parts.SelectList, output);
        }
    } catch (const std::exception&) {
        SetErrorText("SELECT dev: can not set output fields");
        return 0;
    }
    TReleaseReplaced replaced{engine};
    TqelRecordSet* result = CreateResult(engine, targetName, output, replaced.table);
    if (result == nullptr) return 0;

    engine.Statement().SetCurrentTable(source);
    for (TqelSQLCalcField& column : output) column.Prepare(result->Texts);
    std::optional<TFieldEqualsText> equality;
    if (parts.HasWhere) {
        query.Condition.SetTokens(query.Tokens, parts.WhereFirst, parts.WhereLast);
        equality = FieldEqualsText(query.Condition, source);
    }
    // Without a condition every row is in the result: its room is taken at
    // once instead of growing by doubling (which moves the rows made so far).
    if (!parts.HasWhere) result->Records.reserve(source->Records.size());
    for (int row = 0; row < source->RecordCount(); ++row) {
        source->Cursor = row;
        if (equality) {
            const TqelRecord& record = source->Records[static_cast<size_t>(row)];
            if (equality->Field >= record.FieldCount() ||
                record.Fields[static_cast<size_t>(equality->Field)].value.view() != equality->Text)
                continue;
        } else if (parts.HasWhere && !query.Condition.EvaluateCondition()) {
            continue;
        }
        // One table's result never has more rows than the table.
        AppendResultRow(*result, output, std::numeric_limits<size_t>::max());
    }
    return FinishResult(query, result, parts, false);
}

int JoinSelect(TqelSQLQuery& query, const TSelectParts& parts, const std::string* targetName) {
    TqelSQL& engine = query.Engine;
    engine.Statement().SetOutputPhase(false);
    std::vector<TqelRecordSet*> tables;
    std::vector<std::pair<std::string, TqelRecordSet*>> named;
    for (const std::string& item : SplitStatementText(parts.TableList, ';')) {
        const size_t bar = item.find('|');
        const std::string name = item.substr(0, bar);
        const std::string alias = bar == std::string::npos ? name : item.substr(bar + 1);
        SetErrorText("SELECT: can not find table " + name);
        const int index = engine.FindTable(name);
        if (index < 0) return 0;
        TqelRecordSet* table = engine.RecordSet(index);
        SetErrorText("SELECT: table " + name + " has no records");
        if (table->RecordCount() == 0) return 0;
        table->Alias = alias;
        engine.Statement().MapTableName(name, table);
        engine.Statement().MapTableName(alias, table);
        tables.push_back(table);
        named.emplace_back(name, table);
    }
    SetErrorText("SELECT: missing field list");
    if (parts.SelectList.empty()) return 0;

    SetErrorText("SELECT dev: can not set output fields");
    TqelSQLOutput output;
    try {
        if (parts.SelectList == "*") {
            BuildStarOutput(named, true, output);
        } else {
            BuildOutput(engine, parts.SelectList, output);
        }
    } catch (const std::exception&) {
        SetErrorText("SELECT dev: can not set output fields");
        return 0;
    }
    TReleaseReplaced replaced{engine};
    TqelRecordSet* result = CreateResult(engine, targetName, output, replaced.table);
    if (result == nullptr) return 0;

    // Names without a table qualifier are fields of the first table.
    engine.Statement().SetCurrentTable(tables.front());
    for (TqelSQLCalcField& column : output) column.Prepare(result->Texts);
    if (parts.HasWhere) query.Condition.SetTokens(query.Tokens, parts.WhereFirst, parts.WhereLast);
    int outerField = -1;
    int innerField = -1;
    bool complete = true;
    if (engine.HashJoinEnabled() && parts.HasWhere && tables.size() == 2 &&
        tables[0] != tables[1] &&
        FindJoinKeys(query.Condition, tables[0], tables[1], outerField, innerField)) {
        engine.Statement().SetLastJoinUsedHash(true);
        complete = HashJoin(query, tables[0], tables[1], outerField, innerField, *result, output);
    } else {
        engine.Statement().SetLastJoinUsedHash(false);
        double combinations = 1;
        for (const TqelRecordSet* table : tables) combinations *= table->RecordCount();
        if (combinations > engine.MaxJoinCombinations()) {
            SetErrorText("SELECT: too many row combinations");
            return 0;
        }
        // Without a condition every combination is a row: refused before
        // any is made.
        complete =
            (parts.HasWhere || combinations <= static_cast<double>(engine.MaxResultRows())) &&
            NestedLoop(query, parts.HasWhere, tables, *result, output);
    }
    if (!complete) {
        result->Records = std::vector<TqelRecord>();
        SetErrorText("SELECT: the result has more than " + std::to_string(engine.MaxResultRows()) +
                     " rows");
        return 0;
    }
    return FinishResult(query, result, parts, true);
}

}  // namespace

int SQLSelect(TqelSQLQuery& query, const std::string* targetName) {
    TSelectParts parts;
    if (!SplitSelect(query, parts)) return 0;
    if (parts.TableList.find(';') == std::string::npos)
        return SingleTableSelect(query, parts, targetName);
    return JoinSelect(query, parts, targetName);
}
