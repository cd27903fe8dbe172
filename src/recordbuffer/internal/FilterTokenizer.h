#pragma once
// The tokenizer of the filter language (FilterParser.h): one token at a time,
// on demand, so that a text fails at the first place the parser reaches.

#include <string>
#include <string_view>

namespace recordbuffer_internal {

enum class TFilterTokenKind {
    End,
    Number,
    Text,
    Name,
    Boolean,
    LeftBracket,
    RightBracket,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
    Not,
};

struct TFilterToken {
    TFilterTokenKind Kind = TFilterTokenKind::End;
    std::string Text;
    bool IsFloat = false;
};

// Reads the tokens of text in order; text must outlive the lexer.
class TFilterLexer {
  public:
    explicit TFilterLexer(std::string_view text) : text_(text) {}

    // The next token, or one of kind End after the last. Raises the parse
    // errors of characters and texts that cannot start or end a token.
    TFilterToken Next();

  private:
    bool Peek(char expected);
    TFilterToken ReadNumber();
    TFilterToken ReadText(char quote);
    // dBase spellings: .AND. .OR. .NOT. .T. .F.
    TFilterToken ReadDotWord();

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace recordbuffer_internal
