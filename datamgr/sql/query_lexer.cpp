/*
 * Turns the text of a search specification into tokens, one for each call of Next, and builds
 * nodes for words, field references and literals. The constructor copies the text and fills a
 * table giving a class to each of the 256 byte values; Next skips blanks and lets the class of the
 * byte at m_pos choose the reader. A reader moves m_pos past what it took and leaves the bytes in
 * m_strToken and its node, if it made one, in m_pValue. Mode and case rule are fixed at
 * construction, while ReadLiteral asks the query for its current field again, so that field should
 * stay the same while one text is read.
 */
#include "datamgr/sql/query_lexer.h"

#include <memory>

#include "common/date_value.h"
#include "common/locale.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_shared.h"
#include "platform/core/text.h"

namespace {

using dmquery::IsTextLike;
using dmquery::IsDateLike;

// The two sets differ only in the blank: a date piece ends at one, while a time piece may run on
// over it.
constexpr std::string_view kDateStops = " +~*=<>(),";
constexpr std::string_view kTimeStops = "+~*=<>(),";
// No date or time is longer than this, which keeps reading a long text linear.
constexpr size_t kMaxLiteralPiece = 64;

// Case rules of the lexer, in the field's order of preference.
constexpr int kCaseFirstUpper = 1;
constexpr int kCaseLower = 2;
constexpr int kCaseUpper = 3;

// Pairs the id of a local text with the token that a word equal to that text yields.
struct Keyword {
    uint16_t id;
    QueryToken token;
};
// IsKeyword takes the first entry that matches, so should two local texts be equal, the earlier
// entry wins.
constexpr Keyword kKeywords[] = {
    {OVSTR_QUERY_AND, QueryToken::And},       {OVSTR_QUERY_OR, QueryToken::Or},
    {OVSTR_QUERY_NOT, QueryToken::Not},       {OVSTR_QUERY_LIKE, QueryToken::Like},
    {OVSTR_QUERY_SOUNDSLIKE, QueryToken::SoundsLike}, {OVSTR_QUERY_EXISTS, QueryToken::Exists},
    {OVSTR_QUERY_IS, QueryToken::Is},         {OVSTR_QUERY_NULL, QueryToken::Null},
};

// Every character of the canonical forms of dates, times and date-times.
constexpr std::string_view kCanonicalChars = "0123456789/: ";

// The beginning of piece that the canonical reader of kind could take: the canonical forms are
// made of digits with "/" (dates), ":" (times) or both and one blank (date-times).

std::string CanonicalPrefix(std::string_view piece, std::string_view allowed) {
    // Stops at the first byte outside allowed. For a date-time, "1/2/2024 AM" gives "1/2/2024 ",
    // and the trailing blank is then dropped so that the reader gets "1/2/2024".
    size_t end = 0;
    while (end < piece.size() && allowed.find(piece[end]) != std::string_view::npos) ++end;
    std::string prefix(piece.substr(0, end));
    while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
    return prefix;
}

// Reads in the locale's display form without a picture. ReadLiteral uses it to find pieces that
// could be a date or time but also a plain number.
int ReadsAsNumber(const std::string& text) {
    COVNumber number;
    return number.SetAsFormattedString(text.c_str()) == 0 && !number.IsNull();
}

// The numbers follow the order of LiteralKind: 0 number, 1 date-time, 2 date, 3 time. The
// parameter is an int because that enum is private to the lexer; a change in its order must be
// made here too.
std::unique_ptr<COVDatum> MakeValue(int kind) {
    switch (kind) {
        case 1: return std::make_unique<COVDateTime>();
        case 2: return std::make_unique<COVDate>();
        case 3: return std::make_unique<COVTime>();
        default: return std::make_unique<COVNumber>();
    }
}

}  // namespace

COVQueryLexer::COVQueryLexer(COVQuery& query, std::string_view text, int localeMode)
    : m_query(query), m_bLocaleMode(localeMode) {
    // Tab and line feed read as blanks. A byte 0 or 127 ends the input with an error token, so
    // that nothing after it is silently lost (a quoted text holding one would end there).
    size_t stop = 0;
    while (stop < text.size() && text[stop] != '\0' && text[stop] != '\x7f') ++stop;
    if (stop < text.size()) {
        m_chStop = text[stop];
        m_bStopped = true;
    }
    m_text.assign(text.data(), stop);
    // Done before any token is read, so a tab or line feed inside quotes or brackets becomes a
    // blank as well. Lengths do not change.
    for (char& c : m_text)
        if (c == '\t' || c == '\n') c = ' ';

    // The field is looked at once here for mode, case rule and date format. A later change of the
    // query's current field does not rebuild the class table.
    COVQueryField* field = query.GetCurrentField();
    m_bTextMode = field && IsTextLike(field->GetDataType());
    // Only the first byte of the separator counts, and an empty separator leaves the default ".".
    const std::string& decimal = COVDatum::GetLocale()->GetDecimalSeparator()->GetText();
    if (!decimal.empty()) m_cDecimal = decimal[0];

    // In text mode digits, ".", "+", "-", "*" and "/" are word bytes, so 12.5 is read by ReadWord
    // and not as a number. The blank is listed as an operator only to end words: Next skips blanks
    // before it looks up a class.
    if (m_bTextMode) {
        for (auto& c : m_classes) c = kWord;
        for (unsigned char c : std::string_view(" =><(),~")) m_classes[c] = kOperator;
    } else {
        // Whatever gets no other class below stays an operator. ReadOperator answers Error for a
        // byte it does not know, so stray control bytes and bytes above 127 end up there.
        for (auto& c : m_classes) c = kOperator;
        for (int c = 'a'; c <= 'z'; ++c) m_classes[c] = m_classes[c - 'a' + 'A'] = kWord;
        // With "?" as a word byte a?b is one word in this mode, while a*b is a word, a Star and a
        // word.
        m_classes[static_cast<unsigned char>('_')] = m_classes[static_cast<unsigned char>('?')] = kWord;
        m_classes[static_cast<unsigned char>('\\')] = kWord;
        for (int c = '0'; c <= '9'; ++c) m_classes[c] = kDigit;
        m_classes[static_cast<unsigned char>('.')] = kNumberStart;
        // Only a separator that is still an operator changes class. With "." nothing is left to
        // do; with "," both "." and "," start numbers, and Next tells a decimal comma from a
        // separating one.
        if (m_classes[static_cast<unsigned char>(m_cDecimal)] == kOperator)
            m_classes[static_cast<unsigned char>(m_cDecimal)] = kNumberStart;
    }
    // Set last and in both modes, so quotes and "[" override whatever the tables above gave them.
    m_classes[static_cast<unsigned char>('\'')] = m_classes[static_cast<unsigned char>('"')] = kQuote;
    m_classes[static_cast<unsigned char>('[')] = kFieldRef;

    if (field) {
        if (m_bTextMode) {
            if (field->IsFirstUpperCase()) {
                m_nCaseRule = kCaseFirstUpper;
            } else if (field->IsLowerCase()) {
                m_nCaseRule = kCaseLower;
            } else if (field->IsUpperCase()) {
                m_nCaseRule = kCaseUpper;
            }
        }
        // Only a date field's own format counts here; for other types, or when that format is
        // empty, the locale's default date format decides.
        std::string dateFormat = field->GetDataType() == DTYPE_DATE ? field->GetFormatString() : std::string();
        if (dateFormat.empty()) dateFormat = COVDatum::GetLocale()->GetDefaultFormat(OVFMT_DATE);
        // With such a format a date may begin with a letter, which is why ReadWord then tries a
        // date before it reads a word.
        m_bMonthNameDates = ov::StartsWithNoCase(dateFormat, "MMM");
    }
}

// Clears the last token first, so GetValue answers null after operators, keywords, End and Error.
// At the end of the text the position no longer moves, and further calls keep answering End.
QueryToken COVQueryLexer::Next() {
    m_pValue = nullptr;
    m_strToken.clear();
    while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
    if (m_pos >= m_text.size()) {
        if (!m_bStopped) return QueryToken::End;
        // Once, like the error token of any other byte.
        m_bStopped = false;
        m_strToken.assign(1, m_chStop);
        return QueryToken::Error;
    }
    const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
    switch (m_classes[c]) {
        case kWord: return ReadWord();
        case kDigit: return ReadDigitStart();
        case kNumberStart:
            // A comma that is the decimal separator starts a number only before a digit in
            // locale mode; otherwise it is the comma.
            if (c == ',' && !(m_bLocaleMode && m_pos + 1 < m_text.size() && ov::IsAsciiDigit(m_text[m_pos + 1]))) {
                m_strToken = ",";
                ++m_pos;
                return QueryToken::Comma;
            }
            // Also reached by a lone ".", which NumberPiece takes as a piece of one byte, so the
            // position moves on.
            return ReadNumber();
        case kQuote: return ReadQuoted();
        case kFieldRef: return ReadFieldRef();
        case kOperator: return ReadOperator();
    }
    return QueryToken::Error;
}

std::string_view COVQueryLexer::DatePiece() const {
    // The limit cuts the view before the search for a stop, so a long run without stops costs no
    // more than 64 bytes per try.
    std::string_view rest = std::string_view(m_text).substr(m_pos, kMaxLiteralPiece);
    size_t end = rest.find_first_of(kDateStops);
    return rest.substr(0, end == std::string_view::npos ? rest.size() : end);
}

std::string_view COVQueryLexer::TimePiece() const {
    // A time may hold blanks ("10:00 AM"), but a keyword after a blank is no part of it.
    const std::string_view rest = std::string_view(m_text).substr(m_pos, kMaxLiteralPiece);
    // With AND as a keyword, "10:00 AM AND x" goes on over the first blank, since AM is no
    // keyword, and breaks at the second, which leaves "10:00 AM".
    size_t end = 0;
    while (end < rest.size() && kTimeStops.find(rest[end]) == std::string_view::npos) {
        if (rest[end] == ' ') {
            const size_t start = end + 1;
            size_t stop = start;
            while (stop < rest.size() && rest[stop] != ' ' && kTimeStops.find(rest[stop]) == std::string_view::npos)
                ++stop;
            // With two blanks in a row the word is empty; it is not tested, and the scan goes on
            // to the next blank.
            if (stop > start && IsKeyword(rest.substr(start, stop - start), nullptr)) break;
        }
        ++end;
    }
    std::string_view piece = rest.substr(0, end);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    return piece;
}

// Ends at blanks, operators and separating commas but not at letters, so 1e999 is one piece.
// Unlike dates and times, numbers have no length limit.
std::string_view COVQueryLexer::NumberPiece() const {
    size_t end = m_pos;
    while (end < m_text.size()) {
        char c = m_text[end];
        // In locale mode "1,234" is one piece, while "1, 234" ends after the 1 because a blank
        // follows the comma. Outside locale mode a comma ends the number at once.
        if (c == ',') {
            // In locale mode a comma before a digit, or at the end, groups digits.
            if (m_bLocaleMode && (end + 1 == m_text.size() || ov::IsAsciiDigit(m_text[end + 1]))) {
                ++end;
                continue;
            }
            break;
        }
        if (std::string_view(" +-~*/=<>()").find(c) != std::string_view::npos) break;
        ++end;
    }
    return std::string_view(m_text).substr(m_pos, end - m_pos);
}

// Makes a copy because the comparison wants a zero-terminated text. token may be null when only
// the answer matters, and it is left alone when nothing matches.
int COVQueryLexer::IsKeyword(std::string_view word, QueryToken* token) const {
    std::string text(word);
    for (const Keyword& k : kKeywords) {
        if (m_query.IsLocalString(text.c_str(), k.id)) {
            if (token) *token = k.token;
            return 1;
        }
    }
    return 0;
}

// The rule is 0 outside text mode, and the text then stays as written. Used for bare words and for
// quoted texts that stay texts, not for literals or field references.
void COVQueryLexer::ApplyCase(std::string& text) const {
    switch (m_nCaseRule) {
        case kCaseFirstUpper: COVString::MakeFirstUpper(text); break;
        case kCaseLower: text = ov::ToLower(text); break;
        case kCaseUpper: text = ov::ToUpper(text); break;
        default: break;
    }
}

size_t COVQueryLexer::ReadLiteral(LiteralKind kind, std::string_view piece, std::string& canonical,
                                  std::string* usedDecimal) const {
    // An empty piece is no literal of any kind. canonical may be written even when the result is
    // 0, so callers must use it only after a result above 0.
    if (piece.empty()) return 0;
    const std::string text(piece);
    COVQueryField* field = m_query.GetCurrentField();
    const uint16_t fieldType = field ? field->GetDataType() : 0;

    if (m_bLocaleMode) {
        // Indexed by LiteralKind. The number slot is not used for the test, since three field
        // types count as numeric.
        static constexpr uint16_t kTypes[] = {DTYPE_NUMBER, DTYPE_DATETIME, DTYPE_DATE, DTYPE_TIME};
        const bool ownType = kind == kLitNumber ? (fieldType == DTYPE_NUMBER || fieldType == DTYPE_CURRENCY ||
                                                   fieldType == DTYPE_INTEGER)
                                                : fieldType == kTypes[kind];
        // The field's format applies only when the literal is of the field's own type; otherwise
        // the null picture asks for the default form.
        const std::string format = ownType ? field->GetFormatString() : std::string();
        const char* picture = format.empty() ? nullptr : format.c_str();
        std::unique_ptr<COVDatum> value = MakeValue(kind);
        if (value->SetAsFormattedString(text.c_str(), picture) == 0 && !value->IsNull()) {
            value->GetAsString(canonical);
            if (kind == kLitNumber) {
                if (usedDecimal) *usedDecimal = COVDatum::GetLocale()->GetDecimalSeparator()->GetText();
                return piece.size();
            }
            // On a date-like field a piece that does not also read as a number is taken whole. In
            // other cases the value must write back as the beginning of the piece, and only those
            // bytes are taken: if it writes back as "10:00 AM", 8 bytes go and the rest is left
            // for the next token.
            if (IsDateLike(fieldType) && !ReadsAsNumber(text)) return piece.size();
            std::string back;
            value->GetAsFormattedString(back, picture);
            if (!back.empty() && back.size() <= piece.size() && ov::StartsWithNoCase(piece, back)) return back.size();
        }
    }

    // A number is not refused here: whatever the canonical reader makes of the piece becomes the
    // value, and the whole piece is taken.
    if (kind == kLitNumber) {
        std::unique_ptr<COVDatum> value = MakeValue(kind);
        value->SetAsString(text.c_str());
        value->GetAsString(canonical);
        if (usedDecimal) *usedDecimal = ".";
        return piece.size();
    }
    // Indexed by LiteralKind; the first slot is empty because numbers have returned above.
    static constexpr std::string_view kAllowed[] = {{}, "0123456789/: ", "0123456789/", "0123456789:"};
    const std::string prefix = CanonicalPrefix(piece, kAllowed[kind]);
    // The canonical text reads as a date by its "/" and as a time by its ":": digits alone (a
    // number) read as neither, and need no value to tell.
    if (prefix.find_first_of("/:") == std::string::npos) return 0;
    std::unique_ptr<COVDatum> value = MakeValue(kind);
    if (value->SetAsString(prefix.c_str()) != 0 || value->IsNull()) return 0;
    value->GetAsString(canonical);
    // The piece must begin with exactly the canonical text. A date or time written in another way,
    // or a piece shorter than its canonical text, gives 0, and the caller tries the next kind.
    return piece.substr(0, canonical.size()) == canonical ? canonical.size() : 0;
}

// Shared end of the literal readers: makes the node, remembers it for GetValue and passes the
// token through.
QueryToken COVQueryLexer::MakeConst(int constType, std::string text, QueryToken token) {
    m_pValue = m_query.NewNode<COVConstNode>(constType, std::move(text));
    return token;
}

QueryToken COVQueryLexer::ReadWord() {
    if (m_bMonthNameDates) {
        std::string canonical;
        // DatePiece ends at a blank, so only a month-name date written without blanks can be found
        // here.
        if (size_t taken = ReadLiteral(kLitDate, DatePiece(), canonical)) {
            m_strToken = m_text.substr(m_pos, taken);
            m_pos += taken;
            return MakeConst(COVConstNode::kDate, std::move(canonical), QueryToken::String);
        }
    }
    const size_t start = m_pos;
    while (m_pos < m_text.size()) {
        ByteClass cls = m_classes[static_cast<unsigned char>(m_text[m_pos])];
        if (cls != kWord && cls != kDigit) break;
        m_pos = ov::NextChar(m_text, m_pos);
    }
    // The loop steps by characters and not by bytes; this keeps m_pos within the text should the
    // last step land beyond its end.
    if (m_pos > m_text.size()) m_pos = m_text.size();
    m_strToken = m_text.substr(start, m_pos - start);
    QueryToken keyword = QueryToken::Name;
    // Keywords are tested on the word as written, before the case rule, and return without a node.
    // m_strToken keeps the written form even when the node's word changes case.
    if (IsKeyword(m_strToken, &keyword)) return keyword;
    std::string word = m_strToken;
    ApplyCase(word);
    m_pValue = m_query.NewNode<COVNameNode>(std::move(word));
    return QueryToken::Name;
}

// The number comes last because ReadNumber accepts any piece: tried first, it would take the 10 of
// 10:00 and leave the rest behind.
QueryToken COVQueryLexer::ReadDigitStart() {
    std::string canonical;
    if (size_t taken = ReadLiteral(kLitDate, DatePiece(), canonical)) {
        m_strToken = m_text.substr(m_pos, taken);
        m_pos += taken;
        return MakeConst(COVConstNode::kDate, std::move(canonical), QueryToken::String);
    }
    if (size_t taken = ReadLiteral(kLitTime, TimePiece(), canonical)) {
        m_strToken = m_text.substr(m_pos, taken);
        m_pos += taken;
        return MakeConst(COVConstNode::kTime, std::move(canonical), QueryToken::String);
    }
    return ReadNumber();
}

QueryToken COVQueryLexer::ReadNumber() {
    const std::string_view piece = NumberPiece();
    std::string canonical;
    // Receives the separator the reading went by: the locale's after a display reading, "." after
    // a canonical one. With ".", the piece "5.0" whose canonical text is "5" becomes "5."; a text
    // such as "inf" ends in no digit and gets no point.
    std::string decimal;
    ReadLiteral(kLitNumber, piece, canonical, &decimal);
    // A decimal point keeps the number a decimal number even when its value is whole.
    if (!decimal.empty() && piece.find(decimal) != std::string_view::npos &&
        canonical.find('.') == std::string::npos && !canonical.empty() && ov::IsAsciiDigit(canonical.back()))
        canonical += '.';
    m_strToken = std::string(piece);
    m_pos += piece.size();
    return MakeConst(COVConstNode::kNumber, std::move(canonical), QueryToken::Number);
}

// Either quote character may open the text, and only the same one closes it. Without a closing
// quote the text runs to the end of the input.
QueryToken COVQueryLexer::ReadQuoted() {
    const char quote = m_text[m_pos];
    const size_t start = m_pos++;
    std::string text;
    while (m_pos < m_text.size()) {
        if (m_text[m_pos] == quote) {
            // A doubled quote stands for one quote character: 'it''s' gives it's.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == quote) {
                text += quote;
                m_pos += 2;
                continue;
            }
            ++m_pos;
            break;
        }
        text += m_text[m_pos++];
    }
    m_strToken = m_text.substr(start, m_pos - start);
    // Outside the locale's forms a literal reads whole only as its canonical text, which is made
    // of digits, "/", ":" and one blank: any other character keeps it a text.
    if (!text.empty() && (m_bLocaleMode || text.find_first_not_of(kCanonicalChars) == std::string::npos)) {
        // Only a text that reads whole as a literal becomes one; a longer text stays a text.
        static constexpr struct {
            LiteralKind kind;
            int constType;
        } kTries[] = {{kLitDateTime, COVConstNode::kDateTime}, {kLitDate, COVConstNode::kDate}, {kLitTime, COVConstNode::kTime}};
        for (const auto& attempt : kTries) {
            std::string canonical;
            // The test for a nonempty text above is needed here: for an empty one ReadLiteral
            // answers 0, which would equal its size and make it a date-time.
            if (ReadLiteral(attempt.kind, text, canonical) == text.size())
                return MakeConst(attempt.constType, std::move(canonical), QueryToken::String);
        }
    }
    ApplyCase(text);
    return MakeConst(COVConstNode::kText, std::move(text), QueryToken::String);
}

// Gives the same token as a bare word; the parser tells them apart by the node's class. The name
// is not looked up here, that happens when the tree's fields are resolved.
QueryToken COVQueryLexer::ReadFieldRef() {
    const size_t start = m_pos++;
    std::string name;
    while (m_pos < m_text.size()) {
        if (m_text[m_pos] == ']') {
            // A doubled bracket stands for one: [a]]b] names the field a]b.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ']') {
                name += ']';
                m_pos += 2;
                continue;
            }
            ++m_pos;
            break;
        }
        name += m_text[m_pos++];
    }
    m_strToken = m_text.substr(start, m_pos - start);
    m_pValue = m_query.NewNode<COVFieldNode>(std::move(name));
    return QueryToken::Name;
}

QueryToken COVQueryLexer::ReadOperator() {
    const char c = m_text[m_pos++];
    // The 0 at the end of the text cannot be mistaken for input, since the constructor cut the
    // text before any byte 0.
    const char next = m_pos < m_text.size() ? m_text[m_pos] : '\0';
    QueryToken token = QueryToken::Error;
    switch (c) {
        case '(': token = QueryToken::LParen; break;
        case ')': token = QueryToken::RParen; break;
        case '*': token = QueryToken::Star; break;
        case '+': token = QueryToken::Plus; break;
        case ',': token = QueryToken::Comma; break;
        case '-': token = QueryToken::Minus; break;
        case '/': token = QueryToken::Slash; break;
        case '=': token = QueryToken::Eq; break;
        case '<':
            token = next == '=' ? QueryToken::Le : next == '>' ? QueryToken::Ne : QueryToken::Lt;
            if (token != QueryToken::Lt) ++m_pos;
            break;
        case '>':
            token = next == '=' ? QueryToken::Ge : QueryToken::Gt;
            if (token == QueryToken::Ge) ++m_pos;
            break;
        case '~':
            // Only a lower-case s joins the mark; before anything else "~" is a token of its own.
            token = next == 's' ? QueryToken::TildeS : QueryToken::Tilde;
            if (token == QueryToken::TildeS) ++m_pos;
            break;
        // An unknown byte stays an Error, but it has been stepped over, so the next call goes on
        // behind it.
        default: break;
    }
    m_strToken = std::string(1, c);
    if (token == QueryToken::Ne || token == QueryToken::Le || token == QueryToken::Ge || token == QueryToken::TildeS)
        m_strToken += next;
    return token;
}
