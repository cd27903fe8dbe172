#pragma once
// Tokens of the engine's SQL dialect: the operator enumeration (its order is
// fixed), the token kinds and the token record.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "sql/internal/qelSQLValue.h"

enum TTokenOperator : uint8_t {
    toNone,
    toAString,
    toNumber,
    toVariable,
    toComma,
    toOpen,
    toClose,
    toHash,
    tosqlCount,
    tosqlSum,
    tosqlAvg,
    tosqlMAX,
    tosqlMIN,
    tosqlStdDev,
    toEq,
    toNe,
    toGt,
    toGe,
    toLt,
    toLe,
    toLOJ,
    toROJ,
    toAdd,
    toSubtract,
    toMultiply,
    toDivide,
    toAnd,
    toOr,
    toNot,
    toLike,
    tosqlALTER,
    tosqlTABLE,
    tosqlCOLUMN,
    tosqlADD,
    tosqlDROP,
    tosqlCOMMIT,
    tosqlCREATE,
    tosqlDELETE,
    tosqlFROM,
    tosqlWHERE,
    tosqlINSERT,
    tosqlINTO,
    tosqlVALUES,
    tosqlSELECT,
    tosqlAS,
    tosqlORDER,
    tosqlUPDATE,
    tosqlSELECTDISTINCT,
    tosqlINNERJOIN,
    tosqlLEFTOUTERJOIN,
    tosqlRIGHTOUTERJOIN,
    tosqlFULLOUTERJOIN,
    tosqlCROSSJOIN,
    tosqlON,
    tosqlUSING,
    tosqlSET,
    tosqlCONNECT,
    tosqlASSIGN,
    tosqlSAVETABLE,
    tosqlRELEASETABLE,
    tosqlGROUP,
    tosqlASC,
    tosqlDESC,
    tosqlHAVING,
    tosqlIN,
    toLOWER,
    toUPPER,
    toTRIM,
    toSoundex,
    toSin,
    toCos,
    toSqr,
    toSqrt,
    toAsNumber,
    toLeft,
    toRight,
    toMid,
    tosubstr_after,
    tosubstr_before,
    toFormat,
    toDateAdd,
    toYear,
    toMonth,
    toDay,
    toEaster,
    toWeekNumber,
    toLen,
    toFix,
    toCeil,
    toFloor,
    toIsNumeric,
    toIsDate,
    toReplace,
    tosqlROLLBACK
};

// Token kinds; parsers test these values.
enum TTokenKind : uint8_t {
    tkKeyword = 0,
    tkOperator = 1,
    tkOperand = 2,
    tkOpen = 3,
    tkClose = 4,
    tkComma = 5,
    tkHash = 6
};

// The captured list of an IN token: its items in order, and a set for the
// membership test.
struct TqelInList {
    std::vector<std::string> Items;
    std::unordered_set<std::string> ItemSet;
};

// The value of a literal operand: a number (toNumber) or a text (toAString),
// owned by its token so that evaluations can view it.
struct TqelLiteral {
    double Number = 0.0;
    std::string Text;
};

struct TToken {
    std::string Name;  // as written; a text literal without its quotes
    TTokenKind Kind = tkOperand;
    TTokenOperator Operator = toNone;
    TqelLiteral Value;
    int32_t Priority = 0;
    // A quoted text literal; the constants date and time are text operands
    // too, but written back as their word so that they stay constants.
    bool QuotedText = false;
    std::string Expression;                    // IN: the list written as [a][b]...[z]
    std::shared_ptr<const TqelInList> InList;  // IN: the captured items
    std::string InSource;                      // IN: the text between the brackets as written
};
