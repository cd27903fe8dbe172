#pragma once
// The tokenizer: turns one statement or expression into tokens. One character
// class switch; keywords with their look-ahead words, the built-in function
// names, the constants pi, date and time, and the list after IN, which may be
// a sub-query run through a callback.

#include <functional>
#include <string>
#include <vector>

#include "sql/internal/qelSQLToken.h"

// A keyword of the statement language and the words it takes along
// (qelSQLTokenizer.cpp holds the table).
enum class TKeywordFollow {
    Nothing,          // the word alone
    RequiredWord,     // Following must come next; without it the word is no keyword
    OptionalWord,     // Following may come next and gives WithFollowing
    JoinOrOuterJoin,  // JOIN or OUTER JOIN must come next
};
struct TKeyword {
    const char* Word;  // upper case
    TTokenOperator Operator;
    TKeywordFollow Follow = TKeywordFollow::Nothing;
    const char* Following = "";
    TTokenOperator WithFollowing = toNone;
};

// Runs an IN sub-query (text starting with "select "). Returns true when it
// produced a result table and fills items with its first column, in order.
using TqelSubQueryCallback =
    std::function<bool(const std::string& text, std::vector<std::string>& items)>;

class TqelSQLTokenizer {
  public:
    explicit TqelSQLTokenizer(TqelSubQueryCallback subQuery = {});

    // Appends one token per token of text to list. False when text cannot be
    // tokenized completely; the tokens found before the failure stay in list.
    bool Tokenize(const std::string& text, std::vector<TToken>& list);

    // True when the last failure came from a sub-query that did not run.
    bool SubQueryFailed() const { return subQueryFailed_; }

  private:
    enum class TScan { Token, End, Fail };
    TScan ScanToken(TToken& token);
    void ScanWord(TToken& token);
    bool ScanText(TToken& token);
    bool ScanNumber(TToken& token);
    bool ScanOperator(TToken& token);
    bool ScanInList(TToken& token);
    bool TryKeyword(const std::string& word, TToken& token);
    TTokenOperator KeywordOperator(const TKeyword& keyword, size_t& after) const;
    // The next word (letters only, followed by a blank or the end), upper
    // case, and the position after it; empty when there is none.
    std::string NextWord(size_t from, size_t& after) const;

    TqelSubQueryCallback subQuery_;
    std::string source_;
    size_t position_ = 0;  // 0-based
    bool subQueryFailed_ = false;
};

// Maximum nesting of IN sub-queries; a deeper one fails the statement.
constexpr int kMaxSubQueryDepth = 32;
