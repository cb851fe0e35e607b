#include "outside/sqlany/dialect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <sqlite3.h>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "platform/core/short_copy.h"
#include "platform/core/text.h"

namespace esql {

namespace {

// ---- Tokens -------------------------------------------------------------------------------

enum class Tok { word, quoted, literal, number, marker, punct };

struct Token {
    Tok kind;
    std::string text;
    std::string space;  // what stood before it: blanks and comments
};

bool IsWordStart(unsigned char c) { return ov::IsAsciiAlpha(static_cast<char>(c)) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) {
    return IsWordStart(c) || ov::IsAsciiDigit(static_cast<char>(c)) || c == '$' || c == '#';
}

bool Tokenize(std::string_view s, std::vector<Token>& out, std::string& trailing, std::string& error) {
    out.clear();
    std::string space;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (ov::IsAsciiSpace(static_cast<char>(c))) {
            space += s[i++];
            continue;
        }
        if (s.compare(i, 2, "--") == 0) {
            size_t end = s.find('\n', i);
            end = end == std::string_view::npos ? s.size() : end;
            space.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) {
                error = "a comment is not closed";
                return false;
            }
            space.append(s.substr(i, end + 2 - i));
            i = end + 2;
            continue;
        }
        Token t{Tok::punct, {}, std::move(space)};
        space.clear();
        size_t start = i;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            ++i;
            for (;;) {
                if (i >= s.size()) {
                    error = c == '\'' ? "a text literal is not closed" : "a quoted name is not closed";
                    return false;
                }
                if (s[i] == close) {
                    if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.kind = c == '\'' ? Tok::literal : Tok::quoted;
        } else if (IsWordStart(c)) {
            while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
            t.kind = Tok::word;
        } else if (ov::IsAsciiDigit(static_cast<char>(c)) ||
                   (c == '.' && i + 1 < s.size() && ov::IsAsciiDigit(s[i + 1]))) {
            while (i < s.size() && (ov::IsAsciiDigit(s[i]) || s[i] == '.')) ++i;
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < s.size() && ov::IsAsciiDigit(s[j])) {
                    i = j;
                    while (i < s.size() && ov::IsAsciiDigit(s[i])) ++i;
                }
            }
            t.kind = Tok::number;
        } else if (c == '?') {
            ++i;
            if (i < s.size() && ov::IsAsciiDigit(s[i])) {
                error = "numbered markers are not taken: use \"?\"";
                return false;
            }
            t.kind = Tok::marker;
        } else {
            static constexpr std::string_view kPairs[] = {"<=", ">=", "<>", "!=", "||", "==", "<<", ">>"};
            i += 1;
            for (std::string_view p : kPairs)
                if (s.compare(start, 2, p) == 0) i = start + 2;
        }
        t.text.assign(s.substr(start, i - start));
        out.push_back(std::move(t));
    }
    trailing = std::move(space);
    return true;
}

bool IsWord(const Token& t, std::string_view word) { return t.kind == Tok::word && ov::EqualsNoCase(t.text, word); }
bool IsPunct(const Token& t, std::string_view p) { return t.kind == Tok::punct && t.text == p; }

bool IsAnyWord(const Token& t, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (IsWord(t, w)) return true;
    return false;
}

std::string Join(const std::vector<Token>& tokens, size_t from = 0, size_t to = std::string::npos) {
    std::string s;
    to = std::min(to, tokens.size());
    for (size_t i = from; i < to; ++i) s += tokens[i].space + tokens[i].text;
    return s;
}

// The index of the ")" that closes the "(" at open, or tokens.size().
size_t Closing(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (IsPunct(tokens[i], "(")) ++depth;
        if (IsPunct(tokens[i], ")") && --depth == 0) return i;
    }
    return tokens.size();
}

// ---- Function names ------------------------------------------------------------------------

// UCASE stands on both sides of the engine's case-insensitive comparisons; it becomes LOWER, so
// that they order texts as the engine's own comparison without regard to case does and as the
// schema's NOCASE does (both fold to lower case: "_" comes before the letters, not after them).
void MapFunctions(std::vector<Token>& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Tok::word || !IsPunct(t[i + 1], "(")) continue;
        if (IsWord(t[i], "UCASE")) t[i].text = "LOWER";
        else if (IsWord(t[i], "LCASE")) t[i].text = "LOWER";
        else if (IsWord(t[i], "ISNULL")) t[i].text = "IFNULL";
        else if (IsWord(t[i], "TODAY") && i + 2 < t.size() && IsPunct(t[i + 2], ")")) {
            t[i].text = "date('now', 'localtime')";
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        }
    }
}

// ---- Selectivity estimates: "(condition, 50)" becomes "(condition)" ----------------------------

void DropEstimates(std::vector<Token>& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsPunct(t[i], "(")) continue;
        // Only a parenthesis that opens a condition: not a function's, an IN list's or VALUES'.
        if (i > 0 && !IsPunct(t[i - 1], "(") && !IsAnyWord(t[i - 1], {"ON", "AND", "OR", "NOT", "WHERE", "HAVING", "WHEN"}))
            continue;
        size_t close = Closing(t, i);
        if (close >= t.size() || close < i + 4) continue;
        if (!IsPunct(t[close - 2], ",") || t[close - 1].kind != Tok::number) continue;
        int depth = 0;
        int commas = 0;
        for (size_t k = i + 1; k < close; ++k) {
            if (IsPunct(t[k], "(")) ++depth;
            else if (IsPunct(t[k], ")")) --depth;
            else if (depth == 0 && IsPunct(t[k], ",")) ++commas;
        }
        if (commas != 1) continue;
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(close) - 2, t.begin() + static_cast<std::ptrdiff_t>(close));
    }
}

// ---- Markers and variables ---------------------------------------------------------------------

void NumberParameters(std::vector<Token>& t, const std::function<bool(std::string_view)>& isVariable,
                      Translation& out) {
    for (Token& tok : t)
        if (tok.kind == Tok::marker) tok.text = "?" + std::to_string(++out.markers);
    int next = out.markers;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Tok::word || !isVariable || !isVariable(t[i].text)) continue;
        if (i > 0 && IsPunct(t[i - 1], ".")) continue;
        if (i + 1 < t.size() && (IsPunct(t[i + 1], ".") || IsPunct(t[i + 1], "("))) continue;
        out.variables.push_back(t[i].text);
        t[i].text = "?" + std::to_string(++next);
    }
}

// ---- Arithmetic: "a + b", "a - b" and "a / b" become calls --------------------------------------
// The database adds days to a date and takes dates from each other; SQLite's "+" and "-" read a
// stored date as the number its year begins with. Every binary "+" and "-" becomes a call of
// esql_add or esql_sub (AddFunctions), which does what SQLite does for numbers and the date
// arithmetic for dates, date-times and times in their stored forms. The database divides
// numbers exactly; SQLite cuts the quotient of two integers (a NUMERIC column holds 7.0 as the
// integer 7): "/" becomes esql_div. Operands are found by SQLite's precedence: "||" binds more
// tightly than "*", "/" and "%", they more tightly than "+" and "-", and comparisons and the
// words less; operators of one level group from the left.

// Words after which "+" or "-" is a sign, not an operator.
bool IsOperatorWord(const Token& t) {
    return IsAnyWord(t, {"AND", "OR", "NOT", "IS", "LIKE", "GLOB", "MATCH", "REGEXP", "IN", "BETWEEN", "ESCAPE",
                         "WHERE", "SELECT", "ON", "THEN", "WHEN", "ELSE", "CASE", "SET", "HAVING", "BY", "DISTINCT",
                         "ALL", "EXISTS", "VALUES", "AS", "FROM", "LIMIT", "OFFSET", "RETURN", "DEFAULT"});
}

// Whether an operand can end with the token.
bool EndsOperand(const Token& t) {
    switch (t.kind) {
        case Tok::number:
        case Tok::literal:
        case Tok::marker:
        case Tok::quoted: return true;
        case Tok::word: return !IsOperatorWord(t);
        case Tok::punct: return t.text == ")";
    }
    return false;
}

// The binding level of a binary operator token, 0 for any other token.
int OperatorLevel(const Token& t) {
    if (t.kind != Tok::punct) return 0;
    if (t.text == "||") return 3;
    if (t.text == "*" || t.text == "/" || t.text == "%") return 2;
    if (t.text == "+" || t.text == "-") return 1;
    return 0;
}
bool IsSign(const Token& t) { return IsPunct(t, "-") || IsPunct(t, "+") || IsPunct(t, "~"); }

// The index of the "(" that the ")" at close closes, or npos.
size_t Opening(const std::vector<Token>& t, size_t close) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (IsPunct(t[i], ")")) ++depth;
        if (IsPunct(t[i], "(") && --depth == 0) return i;
    }
    return std::string::npos;
}

// The first token of the left operand of the operator at op, or npos when it is none to rewrite.
size_t LeftOperand(const std::vector<Token>& t, size_t op) {
    const int level = OperatorLevel(t[op]);
    size_t end = op;  // one past the operand part still to take
    for (;;) {
        if (end == 0 || !EndsOperand(t[end - 1])) return std::string::npos;
        size_t start = end - 1;
        if (IsPunct(t[start], ")")) {
            start = Opening(t, start);
            if (start == std::string::npos) return start;
            if (start > 0 && t[start - 1].kind == Tok::word && !IsOperatorWord(t[start - 1])) --start;  // a call
        } else if (IsWord(t[start], "END")) {
            return std::string::npos;  // a CASE expression: left to SQLite's own arithmetic
        } else if (t[start].kind == Tok::word || t[start].kind == Tok::quoted) {
            while (start >= 2 && IsPunct(t[start - 1], ".") &&
                   (t[start - 2].kind == Tok::word || t[start - 2].kind == Tok::quoted))
                start -= 2;
        }
        while (start > 0 && IsSign(t[start - 1]) && (start == 1 || !EndsOperand(t[start - 2]))) --start;
        if (start < 2 || OperatorLevel(t[start - 1]) < level || !EndsOperand(t[start - 2])) return start;
        end = start - 1;
    }
}

// One past the last token of the right operand of the operator at op, or npos.
size_t RightOperand(const std::vector<Token>& t, size_t op) {
    const int level = OperatorLevel(t[op]);
    size_t at = op + 1;
    for (;;) {
        while (at < t.size() && IsSign(t[at])) ++at;
        if (at >= t.size()) return std::string::npos;
        const Token& first = t[at];
        if (IsPunct(first, "(")) {
            at = Closing(t, at);
            if (at >= t.size()) return std::string::npos;
            ++at;
        } else if (first.kind == Tok::word && !IsOperatorWord(first) && at + 1 < t.size() && IsPunct(t[at + 1], "(")) {
            at = Closing(t, at + 1);
            if (at >= t.size()) return std::string::npos;
            ++at;
        } else if ((first.kind == Tok::word && !IsOperatorWord(first)) || first.kind == Tok::quoted) {
            ++at;
            while (at + 1 < t.size() && IsPunct(t[at], ".") &&
                   (t[at + 1].kind == Tok::word || t[at + 1].kind == Tok::quoted))
                at += 2;
        } else if (first.kind == Tok::number || first.kind == Tok::literal || first.kind == Tok::marker) {
            ++at;
        } else {
            return std::string::npos;
        }
        if (at >= t.size() || OperatorLevel(t[at]) <= level) return at;
        ++at;
    }
}

void BridgeArithmetic(std::vector<Token>& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        const bool division = IsPunct(t[i], "/");
        if (!(IsPunct(t[i], "+") || IsPunct(t[i], "-") || division) || i == 0 || !EndsOperand(t[i - 1])) continue;
        const size_t left = LeftOperand(t, i);
        const size_t right = left == std::string::npos ? left : RightOperand(t, i);
        if (right == std::string::npos) continue;
        // left .. i-1, i, i+1 .. right-1 become name ( left , right ).
        const std::string name = division ? "esql_div" : t[i].text == "+" ? "esql_add" : "esql_sub";
        auto at = [&t](size_t index) { return t.begin() + static_cast<std::ptrdiff_t>(index); };
        std::vector<Token> call;
        call.push_back({Tok::word, name, t[left].space});
        call.push_back({Tok::punct, "(", ""});
        call.insert(call.end(), at(left), at(i));
        call[2].space.clear();
        call.push_back({Tok::punct, ",", ""});
        const size_t second = call.size();
        call.insert(call.end(), at(i + 1), at(right));
        if (call[second].space.empty()) call[second].space = " ";
        call.push_back({Tok::punct, ")", ""});
        t.erase(at(left), at(right));
        t.insert(at(left), call.begin(), call.end());
        // Go on inside the call: its operands may hold operators in parentheses still to do.
        i = left + 1;
    }
}

// ---- FROM lists: tables named again are the same table, so the joins form one chain -----------

bool EndsFromList(const Token& t) {
    return IsAnyWord(t, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "FOR", "WINDOW"});
}

// The length of the join keywords starting at i ("LEFT OUTER JOIN", "JOIN", ...), 0 when none.
size_t JoinKeywords(const std::vector<Token>& t, size_t i, size_t end) {
    size_t k = i;
    if (k < end && IsWord(t[k], "NATURAL")) ++k;
    if (k < end && IsAnyWord(t[k], {"LEFT", "RIGHT", "FULL"})) {
        ++k;
        if (k < end && IsWord(t[k], "OUTER")) ++k;
    } else if (k < end && IsAnyWord(t[k], {"INNER", "CROSS"})) {
        ++k;
    }
    if (k < end && IsWord(t[k], "JOIN")) return k + 1 - i;
    return 0;
}

// The name a table reference is known by: its alias, else its name.
std::string RefKey(const std::vector<Token>& t, size_t from, size_t to) {
    if (to > from + 1 && t[to - 1].kind == Tok::word && !IsPunct(t[to - 2], ".")) return ov::ToUpper(t[to - 1].text);
    std::string key;
    for (size_t i = from; i < to; ++i) key += t[i].text;
    return ov::ToUpper(key);
}

// The table reference itself, for telling a table named again from another table of that name.
std::string RefText(const std::vector<Token>& t, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += (i > from ? " " : "") + ov::ToUpper(t[i].text);
    return text;
}

struct JoinPart {
    std::vector<Token> tokens;
    std::string key;
};
struct Chain {
    std::vector<Token> root;
    std::vector<JoinPart> joins;
    bool alive = true;
};

// Rewrites the FROM list after the FROM at index from; false with error for a table joined twice.
bool MergeFromList(std::vector<Token>& t, size_t from, std::string& error) {
    const size_t start = from + 1;
    size_t end = start;
    std::vector<std::pair<size_t, size_t>> items;
    size_t itemStart = start;
    for (int depth = 0; end < t.size(); ++end) {
        if (IsPunct(t[end], "(")) ++depth;
        else if (IsPunct(t[end], ")")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && EndsFromList(t[end])) {
            break;
        } else if (depth == 0 && IsPunct(t[end], ",")) {
            items.emplace_back(itemStart, end);
            itemStart = end + 1;
        }
    }
    items.emplace_back(itemStart, end);
    if (items.size() < 2) return true;

    std::vector<Chain> chains;
    std::map<std::string, size_t> placed;      // key -> chain
    std::map<std::string, std::string> named;  // key -> the reference it stands for
    // A name given again must stand for the same table: anything else in it would be dropped.
    auto sameTable = [&](const std::string& key, size_t from, size_t to) {
        const std::string ref = RefText(t, from, to);
        if (named.emplace(key, ref).first->second == ref) return true;
        error = "the FROM list names " + key + " for two different tables";
        return false;
    };
    bool changed = false;
    for (auto [a, b] : items) {
        // Split the item into its first table and its joins, at join keywords outside parentheses.
        std::vector<size_t> cuts;
        for (size_t k = a, depth = 0; k < b; ++k) {
            if (IsPunct(t[k], "(")) ++depth;
            else if (IsPunct(t[k], ")")) --depth;
            else if (depth == 0 && k > a && JoinKeywords(t, k, b)) {
                cuts.push_back(k);
                k += JoinKeywords(t, k, b) - 1;
            }
        }
        cuts.push_back(b);
        const size_t rootEnd = cuts.front();
        std::string rootKey = RefKey(t, a, rootEnd);
        if (!sameTable(rootKey, a, rootEnd)) return false;
        size_t target;
        if (auto it = placed.find(rootKey); it != placed.end()) {
            target = it->second;
            changed = true;
        } else {
            target = chains.size();
            chains.push_back({std::vector<Token>(t.begin() + static_cast<std::ptrdiff_t>(a),
                                                 t.begin() + static_cast<std::ptrdiff_t>(rootEnd)), {}});
            placed[rootKey] = target;
        }
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            size_t refStart = cuts[c] + JoinKeywords(t, cuts[c], cuts[c + 1]);
            size_t refEnd = refStart;
            while (refEnd < cuts[c + 1] && !IsAnyWord(t[refEnd], {"ON", "USING"})) ++refEnd;
            JoinPart join{std::vector<Token>(t.begin() + static_cast<std::ptrdiff_t>(cuts[c]),
                                             t.begin() + static_cast<std::ptrdiff_t>(cuts[c + 1])),
                          RefKey(t, refStart, refEnd)};
            if (!sameTable(join.key, refStart, refEnd)) return false;
            auto it = placed.find(join.key);
            if (it == placed.end()) {
                placed[join.key] = target;
                chains[target].joins.push_back(std::move(join));
                continue;
            }
            // The joined table began an earlier chain: that chain continues after this join.
            size_t other = it->second;
            if (other == target || RefKey(chains[other].root, 0, chains[other].root.size()) != join.key) {
                error = "the FROM list joins " + join.key + " twice";
                return false;
            }
            chains[target].joins.push_back(std::move(join));
            for (JoinPart& j : chains[other].joins) chains[target].joins.push_back(std::move(j));
            chains[other].alive = false;
            for (auto& [key, chain] : placed)
                if (chain == other) chain = target;
            changed = true;
        }
    }
    if (!changed) return true;

    std::vector<Token> list;
    for (Chain& chain : chains) {
        if (!chain.alive) continue;
        if (!list.empty()) {
            list.push_back({Tok::punct, ",", ""});
            if (!chain.root.empty() && chain.root.front().space.empty()) chain.root.front().space = " ";
        }
        list.insert(list.end(), chain.root.begin(), chain.root.end());
        for (JoinPart& j : chain.joins) list.insert(list.end(), j.tokens.begin(), j.tokens.end());
    }
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(start), t.begin() + static_cast<std::ptrdiff_t>(end));
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(start), list.begin(), list.end());
    return true;
}

bool MergeFromLists(std::vector<Token>& t, std::string& error) {
    // From the last FROM back, so that a rewrite never moves a FROM still to be done.
    for (size_t i = t.size(); i-- > 0;)
        if (IsWord(t[i], "FROM") && !MergeFromList(t, i, error)) return false;
    return true;
}

// ---- Dates -------------------------------------------------------------------------------------

// At most seven numbers make a date and time with a fraction of a second; a text with more is
// none, so the numbers need no heap.
struct Numbers {
    static constexpr size_t kMax = 7;
    int values[kMax] = {};
    size_t digits[kMax] = {};
    size_t count = 0;
};

// The runs of digits of text; false when it holds a letter, a run too long for a date part or
// more numbers than a date and time have.
bool ReadNumbers(std::string_view text, Numbers& n) {
    for (size_t i = 0; i < text.size();) {
        if (ov::IsAsciiAlpha(text[i]) && text[i] != 'T') return false;
        if (!ov::IsAsciiDigit(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        int value = 0;
        while (i < text.size() && ov::IsAsciiDigit(text[i])) {
            if (i - start == 4) return false;  // longer than any date part: no overflow either
            value = value * 10 + (text[i++] - '0');
        }
        if (n.count == Numbers::kMax) return false;
        n.values[n.count] = value;
        n.digits[n.count++] = i - start;
    }
    return true;
}

using Parts = DateParts;

bool ValidDate(const Parts& p) {
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
           p.day <= DaysInMonth(p.year, p.month);
}
bool ValidTime(const Parts& p) {
    return p.hour >= 0 && p.hour <= 23 && p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59;
}

// Reads hour, minute and optional second from values[at...].
bool TakeTime(const Numbers& n, size_t at, Parts& p) {
    size_t count = n.count - at;
    if (count != 2 && count != 3) return false;
    p.hour = n.values[at];
    p.minute = n.values[at + 1];
    p.second = count == 3 ? n.values[at + 2] : 0;
    return ValidTime(p);
}

// Reads a date (its numbers in order, or year first when it has four digits), and its time.
bool ReadParts(DateKind kind, std::string_view text, std::string_view order, bool stored, Parts& p) {
    Numbers n;
    if (!ReadNumbers(text, n) || n.count == 0) return false;
    // A stored value may carry a fraction of a second; it is not part of the value.
    if (stored && n.count == 7 && text.find('.') != std::string_view::npos) --n.count;
    if (stored && n.count == 4 && kind == DateKind::time && text.find('.') != std::string_view::npos) --n.count;
    if (n.count == Numbers::kMax) return false;
    bool hasDate = n.count >= 3 && (kind != DateKind::time || n.count >= 5 || n.digits[0] == 4);
    size_t at = 0;
    if (hasDate) {
        std::string o = n.digits[0] == 4 ? "YMD" : ov::ToUpper(order);
        for (size_t k = 0; k < 3; ++k) {
            int v = n.values[k];
            char part = o[k];
            if (part == 'Y') p.year = v;
            else if (part == 'M') p.month = v;
            else p.day = v;
        }
        if (!ValidDate(p)) return false;
        at = 3;
    } else if (kind != DateKind::time) {
        return false;
    }
    if (at == n.count) return kind != DateKind::time;
    return TakeTime(n, at, p);
}

std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, '0') + s;
}

// Whether text starts with the token (upper-case letters) in either case.
bool StartsWithToken(std::string_view text, std::string_view token) {
    if (text.size() < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k) {
        const char c = text[k];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != token[k]) return false;
    }
    return true;
}

// A format read once into its steps: a part of the value or a character copied. Fetches format
// every date with one of a connection's three formats.
struct FormatStep {
    int Parts::*part = nullptr;  // null: the character
    int width = 0;
    bool shortYear = false;
    char character = 0;
};

std::vector<FormatStep> ReadFormat(std::string_view format) {
    struct Field { std::string_view token; int Parts::*part; int width; };
    static const Field kFields[] = {{"YYYY", &Parts::year, 4}, {"YY", &Parts::year, 2}, {"MM", &Parts::month, 2},
                                    {"DD", &Parts::day, 2},    {"HH", &Parts::hour, 2}, {"NN", &Parts::minute, 2},
                                    {"SS", &Parts::second, 2}};
    std::vector<FormatStep> steps;
    for (size_t i = 0; i < format.size();) {
        const Field* hit = nullptr;
        for (const Field& f : kFields)
            if (StartsWithToken(format.substr(i), f.token)) {
                hit = &f;
                break;
            }
        FormatStep step;
        if (!hit) {
            step.character = format[i++];
        } else {
            step.part = hit->part;
            step.width = hit->width;
            step.shortYear = hit->token == "YY";
            i += hit->token.size();
        }
        steps.push_back(step);
    }
    return steps;
}

// Writes v with leading zeros up to width digits at out; the end.
char* PutPadded(char* out, int v, int width) {
    if (v >= 0 && width == 2 && v < 100) {
        out[0] = static_cast<char>('0' + v / 10);
        out[1] = static_cast<char>('0' + v % 10);
        return out + 2;
    }
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    for (int i = static_cast<int>(end - digits); i < width; ++i) *out++ = '0';
    for (const char* d = digits; d < end; ++d) *out++ = *d;
    return out;
}

// Where a part's digits start in the stored text of the kind; -1 when the kind has no such part.
int StoredOffset(DateKind kind, int Parts::*part) {
    const bool date = part == &Parts::year || part == &Parts::month || part == &Parts::day;
    if (kind == DateKind::date && !date) return -1;
    if (kind == DateKind::time && date) return -1;
    if (part == &Parts::year) return 0;
    if (part == &Parts::month) return 5;
    if (part == &Parts::day) return 8;
    const int at = kind == DateKind::time ? 0 : 11;
    return part == &Parts::hour ? at : part == &Parts::minute ? at + 3 : at + 6;
}

std::string_view StoredFormat(DateKind kind);

// The steps of a format and its shown form for each kind, read once per thread for the last few
// formats met.
struct FormatPlan {
    std::string format;
    std::vector<FormatStep> steps;
    std::vector<ShownForm> forms;  // by DateKind - 1
    bool set = false;
};

const FormatPlan& PlanOf(std::string_view format) {
    // One thread-local object: each is a look-up of its own in a shared library.
    struct Known {
        FormatPlan plans[4];
        size_t last = 0;
        size_t next = 0;
    };
    thread_local Known known;
    // A caller asks for the same few formats over and over: the last one first.
    if (known.plans[known.last].set && known.plans[known.last].format == format) return known.plans[known.last];
    for (size_t i = 0; i < std::size(known.plans); ++i)
        if (known.plans[i].set && known.plans[i].format == format) {
            known.last = i;
            return known.plans[i];
        }
    known.last = known.next++ % std::size(known.plans);
    FormatPlan& plan = known.plans[known.last];
    plan.format.assign(format);
    plan.steps = ReadFormat(format);
    plan.forms.clear();
    for (DateKind kind : {DateKind::date, DateKind::time, DateKind::timestamp}) plan.forms.emplace_back(kind, format);
    plan.set = true;
    return plan;
}

const std::vector<FormatStep>& StepsOf(std::string_view format) { return PlanOf(format).steps; }

// A step writes at most a sign and ten digits.
constexpr size_t kStepChars = 12;

// The parts by the steps at out, which has room for what they write; the end.
char* FormatInto(const Parts& p, const std::vector<FormatStep>& steps, char* out) {
    for (const FormatStep& step : steps) {
        if (!step.part) {
            *out++ = step.character;
            continue;
        }
        const int v = p.*(step.part);
        out = PutPadded(out, step.shortYear ? v % 100 : v, step.width);
    }
    return out;
}

// The parts by the format into out (emptied first): its tokens YYYY, YY, MM, DD, HH, NN and SS in
// either case, every other character as it is.
void FormatParts(const Parts& p, std::string_view format, std::string& out) {
    const std::vector<FormatStep>& steps = StepsOf(format);
    char buffer[256];
    std::string room;
    char* begin = buffer;
    if (steps.size() * kStepChars > sizeof buffer) {
        room.resize(steps.size() * kStepChars);
        begin = room.data();
    }
    out.assign(begin, static_cast<size_t>(FormatInto(p, steps, begin) - begin));
}

const std::string& FormatOf(DateKind kind, const DateOptions& options) {
    return kind == DateKind::date ? options.date : kind == DateKind::time ? options.time : options.timestamp;
}

std::string_view StoredFormat(DateKind kind) {
    return kind == DateKind::date ? "YYYY-MM-DD" : kind == DateKind::time ? "HH:NN:SS" : "YYYY-MM-DD HH:NN:SS";
}

const char* KindName(DateKind kind) {
    return kind == DateKind::date ? "date" : kind == DateKind::time ? "time" : "date and time";
}

// ---- The arithmetic functions -------------------------------------------------------------------

// Days since 1970-01-01 of a date of the Gregorian calendar, and back.
int64_t DayNumber(int year, int month, int day) {
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t ofEra = y - era * 400;
    const int64_t ofYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + ofEra * 365 + ofEra / 4 - ofEra / 100 + ofYear - 719468;
}

void DateOfDay(int64_t days, Parts& p) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t ofEra = days - era * 146097;
    const int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const int64_t ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t m = (5 * ofYear + 2) / 153;
    p.day = static_cast<int>(ofYear - (153 * m + 2) / 5 + 1);
    p.month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    p.year = static_cast<int>(yearOfEra + era * 400 + (p.month <= 2 ? 1 : 0));
}

constexpr int64_t kSecondsPerDay = 86400;

int64_t SecondOfDay(const Parts& p) { return p.hour * 3600 + p.minute * 60 + p.second; }

// The kind of a value in a stored form, read into p; false for any other value.
bool StoredValue(sqlite3_value* v, DateKind& kind, Parts& p) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string_view value(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(v)));
    for (DateKind k : {DateKind::date, DateKind::timestamp, DateKind::time})
        if (ReadExactStored(k, value, p)) {
            kind = k;
            return true;
        }
    return false;
}

bool IsNumberValue(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The days or seconds to move by: a number cut toward zero, false beyond what a move can take.
bool WholeCount(sqlite3_value* v, bool negate, int64_t& count) {
    const double d = sqlite3_value_type(v) == SQLITE_INTEGER ? static_cast<double>(sqlite3_value_int64(v))
                                                             : std::trunc(sqlite3_value_double(v));
    if (!(std::fabs(d) <= 2147483647.0)) return false;
    count = static_cast<int64_t>(negate ? -d : d);
    return true;
}

void ResultStored(sqlite3_context* context, DateKind kind, const Parts& p) {
    if (kind != DateKind::time && (p.year < 1 || p.year > 9999)) {
        sqlite3_result_null(context);
        return;
    }
    std::string text;
    FormatParts(p, StoredFormat(kind), text);
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A stored date, date-time or time moved by the number value, as the engine moves them.
void MoveStored(sqlite3_context* context, DateKind kind, Parts p, sqlite3_value* by, bool subtract) {
    int64_t count = 0;
    if (kind == DateKind::time) {
        if (!WholeCount(by, subtract, count)) return sqlite3_result_null(context);
        const int64_t second = ((SecondOfDay(p) + count) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
        p.hour = static_cast<int>(second / 3600);
        p.minute = static_cast<int>(second % 3600 / 60);
        p.second = static_cast<int>(second % 60);
        return ResultStored(context, kind, p);
    }
    if (kind == DateKind::date) {
        if (!WholeCount(by, subtract, count)) return sqlite3_result_null(context);
        DateOfDay(DayNumber(p.year, p.month, p.day) + count, p);
        return ResultStored(context, kind, p);
    }
    // Whole days first, then the fraction's seconds, cut toward zero.
    const double days = subtract ? -sqlite3_value_double(by) : sqlite3_value_double(by);
    const double whole = std::floor(days);
    if (!(std::fabs(whole) <= 2147483647.0)) return sqlite3_result_null(context);
    const auto seconds = static_cast<int64_t>(std::trunc((days - whole) * static_cast<double>(kSecondsPerDay)));
    const int64_t total = (DayNumber(p.year, p.month, p.day) + static_cast<int64_t>(whole)) * kSecondsPerDay +
                          SecondOfDay(p) + seconds;
    const int64_t day = total >= 0 ? total / kSecondsPerDay : -((-total + kSecondsPerDay - 1) / kSecondsPerDay);
    const int64_t second = total - day * kSecondsPerDay;
    DateOfDay(day, p);
    p.hour = static_cast<int>(second / 3600);
    p.minute = static_cast<int>(second % 3600 / 60);
    p.second = static_cast<int>(second % 60);
    ResultStored(context, kind, p);
}

// SQLite's "+" or "-" of two values that are no dates: integers while they fit, else reals.
void NumberArithmetic(sqlite3_context* context, sqlite3_value* a, sqlite3_value* b, bool subtract) {
    auto integer = [](sqlite3_value* v, int64_t& out) {
        if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
            out = sqlite3_value_int64(v);
            return true;
        }
        if (sqlite3_value_type(v) == SQLITE_FLOAT) return false;
        // A text that is no number counts by its leading number, as in SQLite's own arithmetic.
        const double d = sqlite3_value_double(v);
        out = static_cast<int64_t>(d);
        return d == std::trunc(d) && std::fabs(d) < 9.2e18;
    };
    int64_t x = 0;
    int64_t y = 0;
    int64_t result = 0;
    if (integer(a, x) && integer(b, y) &&
        !(subtract ? __builtin_sub_overflow(x, y, &result) : __builtin_add_overflow(x, y, &result)))
        return sqlite3_result_int64(context, result);
    const double r = subtract ? sqlite3_value_double(a) - sqlite3_value_double(b)
                              : sqlite3_value_double(a) + sqlite3_value_double(b);
    sqlite3_result_double(context, r);
}

void Arithmetic(sqlite3_context* context, int, sqlite3_value** args, bool subtract) {
    sqlite3_value* a = args[0];
    sqlite3_value* b = args[1];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL)
        return sqlite3_result_null(context);
    DateKind kind{};
    Parts p;
    if (StoredValue(a, kind, p)) {
        if (IsNumberValue(b)) return MoveStored(context, kind, p, b, subtract);
        DateKind otherKind{};
        Parts q;
        if (subtract && StoredValue(b, otherKind, q)) {
            const bool bDated = otherKind != DateKind::time;
            if (kind == DateKind::date && bDated)
                return sqlite3_result_int64(context,
                                            DayNumber(p.year, p.month, p.day) - DayNumber(q.year, q.month, q.day));
            if (kind == DateKind::timestamp && bDated) {
                const double seconds = (p.hour - q.hour) * 3600.0 + (p.minute - q.minute) * 60.0 + (p.second - q.second);
                const auto days =
                    static_cast<double>(DayNumber(p.year, p.month, p.day) - DayNumber(q.year, q.month, q.day));
                return sqlite3_result_double(context, days + seconds / static_cast<double>(kSecondsPerDay));
            }
            if (kind == DateKind::time && otherKind != DateKind::date)
                return sqlite3_result_int64(context, SecondOfDay(p) - SecondOfDay(q));
        }
    }
    NumberArithmetic(context, a, b, subtract);
}

void Add(sqlite3_context* context, int count, sqlite3_value** args) { Arithmetic(context, count, args, false); }
void Subtract(sqlite3_context* context, int count, sqlite3_value** args) { Arithmetic(context, count, args, true); }

// The quotient with its fraction; null for a divisor of 0, as SQLite's own.
void Divide(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const double divisor = sqlite3_value_double(args[1]);
    if (divisor == 0) return sqlite3_result_null(context);
    sqlite3_result_double(context, sqlite3_value_double(args[0]) / divisor);
}

}  // namespace

bool AddFunctions(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    const std::pair<const char*, Function> functions[] = {{"esql_add", Add}, {"esql_sub", Subtract}, {"esql_div", Divide}};
    for (const auto& [name, function] : functions)
        if (sqlite3_create_function_v2(db, name, 2, kFlags, nullptr, function, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return true;
}

bool TranslateStatement(std::string_view text, const std::function<bool(std::string_view)>& isVariable,
                        Translation& out, std::string& error) {
    out = Translation{};
    std::vector<Token> t;
    std::string trailing;
    if (!Tokenize(text, t, trailing, error)) return false;

    // The connection's variable statements.
    if (t.size() >= 2 && IsWord(t[1], "VARIABLE") && (IsWord(t[0], "CREATE") || IsWord(t[0], "DROP"))) {
        if (t.size() < 3 || t[2].kind != Tok::word || (IsWord(t[0], "DROP") && t.size() != 3)) {
            error = "a variable statement names one variable";
            return false;
        }
        out.kind = IsWord(t[0], "CREATE") ? StatementKind::createVariable : StatementKind::dropVariable;
        out.variable = t[2].text;
        return true;
    }
    if (!t.empty() && IsWord(t[0], "SET")) {
        if (t.size() < 4 || t[1].kind != Tok::word || !IsPunct(t[2], "=") || IsWord(t[1], "OPTION")) {
            error = "SET takes a variable, \"=\" and a value (options are set by their own call)";
            return false;
        }
        out.kind = StatementKind::setVariable;
        out.variable = t[1].text;
        t.erase(t.begin(), t.begin() + 3);
    }

    MapFunctions(t);
    DropEstimates(t);
    BridgeArithmetic(t);
    NumberParameters(t, isVariable, out);
    if (!MergeFromLists(t, error)) return false;
    out.sql = (out.kind == StatementKind::setVariable ? "SELECT" : "") + Join(t) + trailing;
    return true;
}

bool IsDateOrder(std::string_view order) {
    return ov::EqualsNoCase(order, "MDY") || ov::EqualsNoCase(order, "DMY") || ov::EqualsNoCase(order, "YMD");
}

bool ToStoredDate(DateKind kind, std::string_view value, const DateOptions& options, std::string& out,
                  std::string& error) {
    // value may be out itself: it is read in full before out changes.
    value = ov::Trim(value);
    Parts p;
    const bool read = value.empty() || ReadParts(kind, value, options.order, false, p);
    if (!read) error = std::string("not a ") + KindName(kind) + ": " + std::string(value);
    if (!read || value.empty()) {
        out.clear();
        return read;
    }
    std::string date = Pad(p.year, 4) + "-" + Pad(p.month, 2) + "-" + Pad(p.day, 2);
    std::string time = Pad(p.hour, 2) + ":" + Pad(p.minute, 2) + ":" + Pad(p.second, 2);
    out = kind == DateKind::date ? date : kind == DateKind::time ? time : date + " " + time;
    return true;
}

bool FromStoredDate(DateKind kind, std::string_view stored, const DateOptions& options, std::string& out,
                    std::string& error) {
    stored = ov::Trim(stored);
    const std::string& format = FormatOf(kind, options);
    Parts p;
    if (ReadExactStored(kind, stored, p)) {
        // Shown as it is stored, the text is kept: reading and writing it would give it back.
        if (format == StoredFormat(kind)) {
            out.assign(stored);
        } else {
            FormatParts(p, format, out);
        }
        return true;
    }
    const bool read = stored.empty() || ReadParts(kind, stored, "YMD", true, p);
    if (!read) error = std::string("the database holds no ") + KindName(kind) + ": " + std::string(stored);
    if (!read || stored.empty()) {
        out.clear();
        return read;
    }
    FormatParts(p, format, out);
    return true;
}

ShownForm::ShownForm(DateKind kind, std::string_view format) : m_kind(kind), m_stored(format == StoredFormat(kind)) {
    // For a valid value in its exact stored form, every character the format writes is either one
    // of the stored text's (a part's digits stand there with its leading zeros) or a fixed one.
    for (const FormatStep& step : ReadFormat(format)) {
        if (!step.part) {
            m_text += step.character;
            continue;
        }
        const int at = StoredOffset(kind, step.part);
        // A year is stored with four digits, every other part with two; a short year is the
        // year's last two, a part the kind lacks is zero.
        const int stored = step.part == &Parts::year ? 4 : 2;
        const int skip = step.shortYear ? 2 : 0;
        for (int i = 0; i < step.width; ++i) {
            const int digit = i + skip;
            if (at >= 0 && digit < stored) {
                const auto to = static_cast<uint32_t>(m_text.size());
                const auto from = static_cast<uint8_t>(at + digit);
                if (!m_runs.empty() && m_runs.back().to + m_runs.back().length == to &&
                    m_runs.back().from + m_runs.back().length == from) {
                    ++m_runs.back().length;
                } else {
                    m_runs.push_back({to, from, 1});
                }
            }
            m_text += '0';
        }
    }
    // Runs that the same separators part, where the stored text has them too, are one run.
    const std::string_view shape = StoredShape(kind);
    std::vector<Run> merged;
    for (const Run& run : m_runs) {
        if (!merged.empty()) {
            Run& last = merged.back();
            const uint32_t gap = run.to - (last.to + last.length);
            const int skipped = run.from - (last.from + last.length);
            bool same = skipped >= 0 && static_cast<uint32_t>(skipped) == gap;
            for (uint32_t i = 0; same && i < gap; ++i) {
                const char c = shape[last.from + last.length + i];
                same = c != '9' && c == m_text[last.to + last.length + i];
            }
            if (same) {
                last.length = static_cast<uint8_t>(run.to + run.length - last.to);
                continue;
            }
        }
        merged.push_back(run);
    }
    m_runs.swap(merged);
    std::memcpy(m_head, m_text.data(), std::min(m_text.size(), sizeof m_head));
#if defined(__x86_64__)
    // The stored text is read as its first 16 bytes and its last 16 (a timestamp), or as its
    // only bytes (a date or a time, read in 8-byte words).
    __builtin_cpu_init();  // a form may be made before the program's own initialisers have run
    m_shuffle = m_text.size() < sizeof m_literals && __builtin_cpu_supports("ssse3");
    const size_t stored = StoredShape(kind).size();
    const size_t second = stored > 16 ? stored - 16 : 0;
    std::memset(m_pickFirst, 0x80, sizeof m_pickFirst);
    std::memset(m_pickSecond, 0x80, sizeof m_pickSecond);
    std::memcpy(m_literals, m_head, sizeof m_literals);
    for (const Run& run : m_runs)
        for (size_t i = 0; i < run.length && run.to + i < sizeof m_literals; ++i) {
            const size_t to = run.to + i, from = run.from + i;
            m_literals[to] = 0;
            if (from < 16) {
                m_pickFirst[to] = static_cast<uint8_t>(from);
            } else {
                m_pickSecond[to] = static_cast<uint8_t>(from - second);
            }
        }
#endif
}

#if defined(__x86_64__)
namespace {

// 16 bytes of a shown form: those the two picks take of the stored text's two reads, or'd with
// the format's own characters.
[[gnu::target("ssse3")]] inline void PutPicked(__m128i first, __m128i second, const uint8_t* pickFirst,
                                               const uint8_t* pickSecond, const char* literals, char* out) {
    const __m128i picked =
        _mm_or_si128(_mm_shuffle_epi8(first, _mm_load_si128(reinterpret_cast<const __m128i*>(pickFirst))),
                     _mm_shuffle_epi8(second, _mm_load_si128(reinterpret_cast<const __m128i*>(pickSecond))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(picked, _mm_load_si128(reinterpret_cast<const __m128i*>(literals))));
}

}  // namespace

[[gnu::target("ssse3")]] int ShownForm::PutShuffled(const char* exact, char* out) const {
    const auto word = [exact](size_t at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(exact + at)); };
    __m128i first = word(0), second = first;
    switch (m_kind) {
        case DateKind::date:
            // Ten bytes as two words that overlap: the same bytes or'd.
            first = _mm_or_si128(first, _mm_slli_si128(word(2), 2));
            second = first;
            break;
        case DateKind::time:
            break;
        case DateKind::timestamp:
            first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(exact));
            second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(exact + kStampShape.size() - 16));
            break;
    }
    PutPicked(first, second, m_pickFirst, m_pickSecond, m_literals, out);
    PutPicked(first, second, m_pickFirst + 16, m_pickSecond + 16, m_literals + 16, out + 16);
    return static_cast<int>(m_text.size());
}
#else
int ShownForm::PutShuffled(const char*, char*) const { return -1; }
#endif

int FromStoredDate(const ShownForm& form, std::string_view stored, const DateOptions& options, char* out, size_t size,
                   std::string& error) {
    if (!out || size == 0) return -2;
    // The form every fetched value has, written without a string between. Its ends are digits,
    // so it is trimmed only when it does not read as it is.
    const DateKind kind = form.m_kind;
    Parts p;
    std::string_view exact = stored;
    bool read = ReadExactStored(kind, exact, p);
    if (!read) {
        exact = ov::Trim(stored);
        read = exact.size() != stored.size() && ReadExactStored(kind, exact, p);
    }
    if (read) {
        if (const int n = form.PutRead(exact, out, size); n >= 0) return n;
    }
    std::string text;
    if (!FromStoredDate(kind, stored, options, text, error)) {
        out[0] = '\0';
        return -1;
    }
    if (text.size() >= size) {
        out[0] = '\0';
        return -2;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return static_cast<int>(text.size());
}

int FromStoredDate(DateKind kind, std::string_view stored, const DateOptions& options, char* out, size_t size,
                   std::string& error) {
    return FromStoredDate(PlanOf(FormatOf(kind, options)).forms[static_cast<size_t>(kind) - 1], stored, options, out,
                          size, error);
}

namespace {

// "00" to "99", each number's two digits at twice it.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};

// The last two digits of whole put before first, and taken from whole.
[[gnu::always_inline]] inline void PutPairBefore(char*& first, unsigned long long& whole) {
    static constexpr DigitPairs kPairs;
    first -= 2;
    std::memcpy(first, kPairs.text + 2 * (whole % 100), 2);
    whole /= 100;
}

}  // namespace

size_t IntegerText(int64_t value, char* out) {
    // The magnitude taken unsigned, so that the smallest value has one too.
    const auto bits = static_cast<unsigned long long>(value);
    unsigned long long whole = value < 0 ? 0 - bits : bits;
    char text[kIntegerTextRoom];
    char* const end = text + sizeof text;
    char* first = end;
    while (whole >= 10) PutPairBefore(first, whole);
    if (whole || first == end) *--first = static_cast<char>('0' + whole);
    if (value < 0) *--first = '-';
    const auto length = static_cast<size_t>(end - first);
    OVCopyShort(out, first, length);
    out[length] = '\0';
    return length;
}

size_t NumberText(double value, char* out) {
    auto put = [out](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
        return text.size();
    };
    if (std::isnan(value)) return put("NaN");
    if (std::isinf(value)) return put(value < 0 ? "-Inf" : "Inf");
    if (value == 0) return put("0");
    const double magnitude = std::fabs(value);
    if (magnitude < 1e9) {
        // Most numbers have few decimals: the fewest k for which an integer c makes c / 10^k
        // read back as the value gives the shortest digits (the division is rounded as reading
        // the text would be). Such a c is below 10^15, so value * 10^k, two roundings from it, is
        // within 0.23 of it: c can only be the integer nearest value * 10^k, and no other.
        static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        // Below 2^52, adding and taking away 2^52 rounds to the nearest integer (ties to even)
        // as nearbyint does in the default rounding mode, without a call.
        constexpr double kRound = 4503599627370496.0;
        for (int k = 0; k < static_cast<int>(std::size(kPowers)); ++k) {
            const double scaled = std::fabs(value * kPowers[k]);
            const double chosen = (scaled + kRound) - kRound;
            if (chosen / kPowers[k] != magnitude) continue;
            // The text is written backward from its end: the decimals, the point, the whole part.
            auto whole = static_cast<unsigned long long>(chosen);
            char text[32];
            char* first = text + sizeof text;
            int decimals = k;
            for (; decimals >= 2; decimals -= 2) PutPairBefore(first, whole);
            if (decimals) {
                *--first = static_cast<char>('0' + whole % 10);
                whole /= 10;
            }
            if (k > 0) *--first = '.';
            const char* point = first;  // the whole part's digits go before it, at least one
            while (whole >= 10) PutPairBefore(first, whole);
            if (whole || first == point) *--first = static_cast<char>('0' + whole);
            if (value < 0) *--first = '-';
            const auto length = static_cast<size_t>(text + sizeof text - first);
            OVCopyShort(out, first, length);
            out[length] = '\0';
            return length;
        }
    }
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        // Here the integer part is exact and the shortest fixed text has the shortest digits: it
        // is the answer when they are 15 or fewer (its trailing zeros are the integer part's).
        char* end = std::to_chars(out, out + kNumberTextRoom - 1, value, std::chars_format::fixed).ptr;
        size_t significant = 0;
        size_t zeros = 0;  // trailing zeros, which count once a digit follows them
        bool leading = true;
        for (const char* c = out; c < end; ++c) {
            if (!ov::IsAsciiDigit(*c)) continue;
            if (leading && *c == '0') continue;
            leading = false;
            if (*c == '0') {
                ++zeros;
            } else {
                significant += zeros + 1;
                zeros = 0;
            }
        }
        if (significant <= 15) {
            *end = '\0';
            return static_cast<size_t>(end - out);
        }
    }
    char buf[64];
    // The shortest text that reads back as the value: with 15 significant digits or fewer it has
    // the digits of printf's "%.14e" once their trailing zeros go (a normal value's 15-digit
    // rounding is itself then).
    char* end = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific).ptr;
    *end = '\0';
    size_t significant = 0;
    for (const char* c = buf; *c && *c != 'e'; ++c) significant += ov::IsAsciiDigit(*c) ? 1 : 0;
    // Below the normal range a double has fewer digits than that, and the rule does not hold.
    if (significant > 15 || std::fabs(value) < std::numeric_limits<double>::min()) {
        // The same text as printf's "%.14e" in the C locale, without the locale and the format.
        end = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr;
        *end = '\0';
        // The largest values round up past the largest double; cut instead, the text still names one.
        if (std::isinf(std::strtod(buf, nullptr))) {
            char* last = std::strchr(buf, 'e') - 1;
            for (; *last == '0' || *last == '.'; --last)
                if (*last == '0') *last = '9';
            --*last;
        }
    }
    std::string_view s(buf, static_cast<size_t>(end - buf));
    const bool negative = s[0] == '-';
    if (negative) s.remove_prefix(1);
    const size_t e = s.find('e');
    char digits[32];
    size_t count = 0;
    for (char c : s.substr(0, e))
        if (c != '.' && count < sizeof digits) digits[count++] = c;
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    const int point = exponent + 1;  // digits before the point
    char* o = out;
    if (negative) *o++ = '-';
    if (point <= 0) {
        *o++ = '0';
        *o++ = '.';
        std::memset(o, '0', static_cast<size_t>(-point));
        o += -point;
        std::memcpy(o, digits, count);
        o += count;
    } else if (static_cast<size_t>(point) >= count) {
        std::memcpy(o, digits, count);
        o += count;
        std::memset(o, '0', static_cast<size_t>(point) - count);
        o += static_cast<size_t>(point) - count;
    } else {
        std::memcpy(o, digits, static_cast<size_t>(point));
        o += point;
        *o++ = '.';
        std::memcpy(o, digits + point, count - static_cast<size_t>(point));
        o += count - static_cast<size_t>(point);
    }
    *o = '\0';
    return static_cast<size_t>(o - out);
}

std::string NumberText(double value) {
    char out[kNumberTextRoom];
    return std::string(out, NumberText(value, out));
}

bool ReadMarkerNumber(std::string_view text, MarkerNumber& out) {
    text = ov::Trim(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (ov::IsAsciiDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j == text.size() || !ov::IsAsciiDigit(text[j])) return false;
        while (j < text.size() && ov::IsAsciiDigit(text[j])) ++j;
        i = j;
        exponent = true;
    }
    if (i != text.size()) return false;
    // from_chars takes no "+": the text after it (a "-" it takes).
    const std::string_view number = text[0] == '+' ? text.substr(1) : text;
    const char* first = number.data();
    const char* last = first + number.size();
    if (!point && !exponent) {
        int64_t whole = 0;
        const auto [end, failed] = std::from_chars(first, last, whole);
        if (failed == std::errc() && end == last) {
            out = {true, whole, static_cast<double>(whole)};
            return true;
        }
    }
    double real = 0;
    const auto [end, failed] = std::from_chars(first, last, real);
    if (end != last || failed != std::errc()) return false;
    out = {false, 0, real};
    return true;
}

bool ParseUniqueFailure(std::string_view message, std::string& table, std::vector<std::string>& columns) {
    constexpr std::string_view kLead = "UNIQUE constraint failed: ";
    table.clear();
    columns.clear();
    if (message.substr(0, kLead.size()) != kLead) return false;
    for (const std::string& item : ov::Split(message.substr(kLead.size()), ',')) {
        std::string_view name = ov::Trim(item);
        size_t dot = name.rfind('.');
        if (dot == std::string_view::npos) return false;
        std::string itemTable(name.substr(0, dot));
        if (!table.empty() && !ov::EqualsNoCase(table, itemTable)) return false;
        table = itemTable;
        columns.emplace_back(name.substr(dot + 1));
    }
    return !columns.empty();
}

std::string DuplicateIndexName(const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<IndexColumns>& indexes) {
    auto sorted = [](std::vector<std::string> v) {
        for (std::string& s : v) s = ov::ToUpper(s);
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::string> want = sorted(columns);
    for (const IndexColumns& index : indexes)
        if (sorted(index.columns) == want) return index.primaryKey ? table + " primary key" : index.name;
    return table;
}

}  // namespace esql
