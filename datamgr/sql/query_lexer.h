// The lexer of the search-specification language. One lexer reads one text for one parse; its
// mode comes from the query's current field: text mode for a text-like field (every byte but
// blanks, "=<>(),~", quotes and "[" belongs to a word, so abc* or a+b are single words, and words
// follow the field's text case), expression mode otherwise. Keywords are the local texts of the
// loaded language; numbers, dates and times are read in canonical form, and in locale mode in
// display form first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class COVQuery;
class COVQueryNode;

enum class QueryToken {
    End,
    Error,
    Name,    // a bare word (COVNameNode) or a field reference (COVFieldNode)
    Number,  // COVConstNode of type number
    String,  // COVConstNode of type text, date-time, date or time
    And,
    Or,
    Not,
    Like,
    SoundsLike,
    Exists,
    Is,
    Null,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Tilde,
    TildeS,
};

class COVQueryLexer {
public:
    // Sets the lexer up on text for query. localeMode: literals are read in display form first.
    COVQueryLexer(COVQuery& query, std::string_view text, int localeMode);
    COVQueryLexer(const COVQueryLexer&) = delete;
    COVQueryLexer& operator=(const COVQueryLexer&) = delete;

    // Reads the next token. The node of a Name, Number or String token waits in the query's
    // pending nodes until the parser takes it.
    QueryToken Next();
    COVQueryNode* GetValue() const { return m_pValue; }
    // The bytes of the last token as read.
    const std::string& GetTokenText() const { return m_strToken; }
    int IsTextMode() const { return m_bTextMode; }

private:
    enum ByteClass : uint8_t { kWord, kDigit, kNumberStart, kQuote, kOperator, kFieldRef };
    enum LiteralKind { kLitNumber, kLitDateTime, kLitDate, kLitTime };

    QueryToken ReadWord();
    QueryToken ReadDigitStart();
    QueryToken ReadNumber();
    QueryToken ReadQuoted();
    QueryToken ReadFieldRef();
    QueryToken ReadOperator();
    QueryToken MakeConst(int constType, std::string text, QueryToken token);

    // The piece tried as a date: the text from the current position up to a blank or an
    // operator other than "-" and "/", at most as long as the longest date.
    std::string_view DatePiece() const;
    // A time piece: blanks allowed, ended also before a blank-separated keyword.
    std::string_view TimePiece() const;
    std::string_view NumberPiece() const;
    int IsKeyword(std::string_view word, QueryToken* token) const;
    // Reads a literal from the beginning of piece; the bytes it takes (0: not a literal of that
    // kind) and its canonical text. usedDecimal: the decimal separator the reading went by.
    size_t ReadLiteral(LiteralKind kind, std::string_view piece, std::string& canonical,
                       std::string* usedDecimal = nullptr) const;
    void ApplyCase(std::string& text) const;

    COVQuery& m_query;
    // The text up to a byte 0 or 127 (m_chStop), which is read as an error token after it.
    std::string m_text;
    char m_chStop = 0;
    bool m_bStopped = false;
    size_t m_pos = 0;
    int m_bLocaleMode;
    int m_bTextMode = 0;
    int m_bMonthNameDates = 0;
    int m_nCaseRule = 0;
    char m_cDecimal = '.';
    ByteClass m_classes[256];
    std::string m_strToken;
    COVQueryNode* m_pValue = nullptr;
};
