/*
 * Turns the token stream of a search condition into a tree of query nodes by recursive descent,
 * with one token of lookahead. Control falls from OR through AND, NOT, comparison, addition and
 * multiplication to single terms, so operators lower in that chain bind tighter. Each level passes
 * back a node with its category and depth, and the level above tests the category before it
 * combines two pieces. Two separate limits apply: one on constructs still open while their inner
 * part is read, one on the depth of the finished tree. The first failure ends the whole parse, and
 * the caller's root then stays null.
 */
#include "datamgr/sql/query_parser.h"

#include <algorithm>
#include <string>

#include "common/datum.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/query_lexer.h"

namespace {

// What a parsed piece is: a term (primary), an arithmetic expression or a condition. Arithmetic
// takes terms and arithmetic; comparisons compare those ("values"); NOT, AND and OR take terms
// and conditions ("operands").
enum class Cat { Term, Arith, Cond };

// What each parse method passes back. The node pointer is not owning: nodes come from the query or
// the lexer, and nothing here deletes them.
struct Item {
    COVQueryNode* node = nullptr;
    Cat cat = Cat::Term;
    // Levels from this node down, a leaf being 1. Parentheses add none, since they create no node.
    int depth = 1;
};

bool IsValue(const Item& item) { return item.cat != Cat::Cond; }
bool IsOperand(const Item& item) { return item.cat != Cat::Arith; }

// The comparison operator of a token that can stand after "~" or between two values.
int ComparisonOp(QueryToken token) {
    // Callers take 0 as "no comparison here", so an operator listed in this switch must not have
    // the code 0.
    switch (token) {
        case QueryToken::Eq: return OVOP_EQ;
        case QueryToken::Ne: return OVOP_NE;
        case QueryToken::Lt: return OVOP_LT;
        case QueryToken::Gt: return OVOP_GT;
        case QueryToken::Le: return OVOP_LE;
        case QueryToken::Ge: return OVOP_GE;
        case QueryToken::Like: return OVOP_LIKE;
        default: return 0;
    }
}

// On entry to a Parse method m_token is the first token of its construct; on success it is the
// first token after it. Each new branch has to keep this, because the level above decides what to
// do next from m_token alone. After a false return neither the token nor the output item is
// meaningful.
class Parser {
public:
    Parser(COVQuery& query, COVQueryLexer& lexer) : m_query(query), m_lexer(lexer) {}

    bool ParseQuery(COVQueryNode*& root) {
        Advance();
        Item item;
        // The End test rejects leftovers such as a stray ")" or the second "=" in "a = 1 = 2", as
        // a comparison takes only one operator.
        if (!ParseOr(item) || m_token != QueryToken::End) return false;
        switch (item.cat) {
            case Cat::Cond: root = item.node; break;
            case Cat::Arith:
                m_query.SetExprOnly();
                root = item.node;
                break;
            case Cat::Term:
                // A lone term is no condition yet. With a current field it goes through
                // CompleteFieldValue to become one; without a field the bare term is the root.
                root = m_query.GetCurrentField() ? m_query.CompleteFieldValue(item.node, 1) : item.node;
                break;
        }
        return true;
    }

private:
    // Counts the entries a construct keeps pending while its inner part is read, as a parser
    // state stack would hold them.
    class Pending {
    public:
        // The entries are added before Ok() is asked, so the test includes this construct. The
        // destructor takes them off on every return path, early failures too.
        Pending(Parser& parser, int entries) : m_parser(parser), m_entries(entries) { m_parser.m_stack += entries; }
        ~Pending() { m_parser.m_stack -= m_entries; }
        // A copy would subtract the same entries a second time.
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        // A total equal to the limit still passes.
        bool Ok() const { return m_parser.m_stack <= kQueryParserStackLimit; }

    private:
        Parser& m_parser;
        int m_entries;
    };

    void Advance() { m_token = m_lexer.Next(); }

    bool Expect(QueryToken token) {
        if (m_token != token) return false;
        Advance();
        return true;
    }

    // Fills the item and applies the tree depth limit, which Pending cannot do: in "a + b + c" the
    // entries are released after each operator, yet the tree grows from 1 to 2 to 3 levels.
    bool Made(Item& out, COVQueryNode* node, Cat cat, int depth) {
        out.node = node;
        out.cat = cat;
        out.depth = depth;
        return depth <= kQueryTreeDepthLimit;
    }

    bool ParseOr(Item& out) {
        if (!ParseAnd(out)) return false;
        while (m_token == QueryToken::Or) {
            // Tested only once an operator follows, so plain arithmetic can pass through this
            // level untouched, while "a + b OR c" is refused.
            if (!IsOperand(out)) return false;
            Pending pending(*this, 2);
            if (!pending.Ok()) return false;
            Advance();
            Item right;
            // The right side is read one level down, which makes AND bind tighter and OR group to
            // the left. For "a OR b AND c" the right item is the AND node with depth 2, and the OR
            // node gets max(1, 2) + 1 = 3.
            if (!ParseAnd(right) || !IsOperand(right)) return false;
            COVQueryNode* node = nullptr;
            // The query's Complete calls that return a status use nonzero for failure, the reverse
            // of the bool methods here.
            if (m_query.CompleteAndOrNode(out.node, right.node, OVOP_OR, node)) return false;
            if (!Made(out, node, Cat::Cond, std::max(out.depth, right.depth) + 1)) return false;
        }
        return true;
    }

    bool ParseAnd(Item& out) {
        if (!ParseNot(out)) return false;
        while (m_token == QueryToken::And) {
            if (!IsOperand(out)) return false;
            Pending pending(*this, 2);
            if (!pending.Ok()) return false;
            Advance();
            Item right;
            if (!ParseNot(right) || !IsOperand(right)) return false;
            COVQueryNode* node = nullptr;
            if (m_query.CompleteAndOrNode(out.node, right.node, OVOP_AND, node)) return false;
            if (!Made(out, node, Cat::Cond, std::max(out.depth, right.depth) + 1)) return false;
        }
        return true;
    }

    // Calls itself for repeated NOT, holding one entry per NOT until the innermost operand is
    // read. The operand includes a whole comparison, so "NOT a = 1" negates the comparison and not
    // a.
    bool ParseNot(Item& out) {
        if (m_token != QueryToken::Not) return ParseComparison(out);
        Pending pending(*this, 1);
        if (!pending.Ok()) return false;
        Advance();
        Item operand;
        if (!ParseNot(operand) || !IsOperand(operand)) return false;
        auto* unary = OVNodeAs<COVUnOpNode>(operand.node);
        // NOT over IS NULL changes the existing node to IS NOT NULL instead of wrapping it, so the
        // depth stays the same. The reverse is not folded: NOT over IS NOT NULL gets a NOT node.
        if (unary && unary->GetOp() == OVOP_ISNULL) {
            unary->SetOp(OVOP_ISNOTNULL);
            out = operand;
            out.cat = Cat::Cond;
            return true;
        }
        COVQueryNode* node = m_query.NewNode<COVUnOpNode>(OVOP_NOT, m_query.UseNode(operand.node));
        return Made(out, node, Cat::Cond, operand.depth + 1);
    }

    // The right side of a comparison, then the comparison itself.
    bool CompleteComparison(Item& out, COVQueryNode* left, int leftDepth, int op, int caseInsensitive) {
        // A null left side stands for the current field and comes with leftDepth 0. A single term
        // on the right then gives max(0, 1) + 1 = 2.
        Pending pending(*this, 2);
        if (!pending.Ok()) return false;
        Item right;
        if (!ParseAdditive(right) || !IsValue(right)) return false;
        COVQueryNode* node = nullptr;
        if (m_query.CompleteCompNode(left, right.node, op, caseInsensitive, node)) return false;
        return Made(out, node, Cat::Cond, std::max(leftDepth, right.depth) + 1);
    }

    // IS NULL or IS NOT NULL, the IS already read.
    bool CompleteNullTest(Item& out, COVQueryNode* left, int leftDepth) {
        // IS is still the current token when either caller gets here; this steps past it.
        Advance();
        int op = OVOP_ISNULL;
        if (m_token == QueryToken::Not) {
            op = OVOP_ISNOTNULL;
            Advance();
        }
        if (!Expect(QueryToken::Null)) return false;
        COVQueryNode* node = nullptr;
        if (m_query.CompleteCompNode(left, nullptr, op, 0, node)) return false;
        return Made(out, node, Cat::Cond, leftDepth + 1);
    }

    bool ParseExists(Item& out) {
        Pending pending(*this, 2);
        if (!pending.Ok()) return false;
        Advance();
        if (!Expect(QueryToken::LParen)) return false;
        Item inner;
        if (!ParseOr(inner) || !Expect(QueryToken::RParen)) return false;
        COVQueryNode* operand = inner.node;
        // Arithmetic inside EXISTS is refused, a condition is taken as it is, and a term must
        // first be completed against the current field.
        if (inner.cat == Cat::Term) {
            // A term under EXISTS is a per-field value; without a field it means nothing.
            if (!m_query.GetCurrentField()) return false;
            operand = m_query.CompleteFieldValue(inner.node, 1);
        } else if (inner.cat != Cat::Cond) {
            return false;
        }
        // The mark belongs on the node below EXISTS, not on the EXISTS node itself.
        operand->m_bMvgSubquery = 1;
        COVQueryNode* node = m_query.NewNode<COVUnOpNode>(OVOP_EXISTS, m_query.UseNode(operand));
        return Made(out, node, Cat::Cond, inner.depth + 2);
    }

    bool ParseComparison(Item& out) {
        // The forms without a left side compare the current field.
        if (int op = ComparisonOp(m_token); op || m_token == QueryToken::SoundsLike) {
            Advance();
            return CompleteComparison(out, nullptr, 0, op ? op : OVOP_SOUNDSLIKE, 0);
        }
        switch (m_token) {
            case QueryToken::Tilde: {
                // Ok() is not asked here because CompleteComparison asks it while this entry is
                // still counted.
                Pending pending(*this, 1);
                Advance();
                int op = ComparisonOp(m_token);
                if (!op) return false;
                Advance();
                return CompleteComparison(out, nullptr, 0, op, 1);
            }
            case QueryToken::TildeS:
                Advance();
                return CompleteComparison(out, nullptr, 0, OVOP_SOUNDSLIKE, 1);
            case QueryToken::Is: return CompleteNullTest(out, nullptr, 0);
            case QueryToken::Exists: return ParseExists(out);
            default: break;
        }

        // A leading NOT never reaches this point, as ParseNot takes it. "NOT LIKE x" therefore
        // becomes a NOT node over a LIKE on the current field, while "a NOT LIKE x" uses the
        // single operator OVOP_NOTLIKE.
        Item left;
        if (!ParseAdditive(left)) return false;
        int op = ComparisonOp(m_token);
        int caseInsensitive = 0;
        // Prefixes such as "~" and NOT are consumed inside the cases, but the last token of the
        // operator is left current, so that the one Advance below serves all forms.
        switch (m_token) {
            case QueryToken::SoundsLike: op = OVOP_SOUNDSLIKE; break;
            case QueryToken::TildeS:
                op = OVOP_SOUNDSLIKE;
                caseInsensitive = 1;
                break;
            case QueryToken::Tilde: {
                Advance();
                op = ComparisonOp(m_token);
                if (!op) return false;
                caseInsensitive = 1;
                break;
            }
            case QueryToken::Not:
                Advance();
                if (m_token == QueryToken::Tilde) {
                    caseInsensitive = 1;
                    Advance();
                }
                if (m_token != QueryToken::Like) return false;
                op = OVOP_NOTLIKE;
                break;
            case QueryToken::Is:
                if (!IsValue(left)) return false;
                return CompleteNullTest(out, left.node, left.depth);
            default: break;
        }
        // No operator follows, so the left part goes up with its category unchanged. This is how
        // lone terms, arithmetic and parenthesised conditions reach AND, OR or the root.
        if (!op) {
            out = left;
            return true;
        }
        if (!IsValue(left)) return false;
        Advance();
        return CompleteComparison(out, left.node, left.depth, op, caseInsensitive);
    }

    bool ParseAdditive(Item& out) {
        if (!ParseMultiplicative(out)) return false;
        while (m_token == QueryToken::Plus || m_token == QueryToken::Minus) {
            if (!IsValue(out)) return false;
            const int op = m_token == QueryToken::Plus ? OVOP_ADD : OVOP_SUB;
            Pending pending(*this, 2);
            if (!pending.Ok()) return false;
            Advance();
            Item right;
            // Reading only a multiplicative piece on the right makes the loop group to the left:
            // "a - b - c" becomes (a - b) - c.
            if (!ParseMultiplicative(right) || !IsValue(right)) return false;
            COVQueryNode* node =
                m_query.NewNode<COVBinOpNode>(op, m_query.UseNode(out.node), m_query.UseNode(right.node));
            if (!Made(out, node, Cat::Arith, std::max(out.depth, right.depth) + 1)) return false;
        }
        return true;
    }

    bool ParseMultiplicative(Item& out) {
        if (!ParseTerm(out)) return false;
        while (m_token == QueryToken::Star || m_token == QueryToken::Slash) {
            if (!IsValue(out)) return false;
            const int op = m_token == QueryToken::Star ? OVOP_MUL : OVOP_DIV;
            Pending pending(*this, 2);
            if (!pending.Ok()) return false;
            Advance();
            Item right;
            if (!ParseTerm(right) || !IsValue(right)) return false;
            COVQueryNode* node =
                m_query.NewNode<COVBinOpNode>(op, m_query.UseNode(out.node), m_query.UseNode(right.node));
            if (!Made(out, node, Cat::Arith, std::max(out.depth, right.depth) + 1)) return false;
        }
        return true;
    }

    // The text a NAME token's node stands for.
    static std::string NameText(COVQueryNode* node) {
        if (auto* field = OVNodeAs<COVFieldNode>(node)) return field->GetName();
        return static_cast<COVNameNode*>(node)->GetWord();
    }

    // Entered with "(" as the current token. Only the text of the word goes into the result; its
    // node is not linked into the tree.
    bool ParseCall(Item& out, COVQueryNode* word) {
        Pending pending(*this, 2);
        if (!pending.Ok()) return false;
        Advance();
        const std::string name = NameText(word);
        m_query.UseNode(word);
        // Empty parentheses give a named constant of depth 1, not a function node with an empty
        // list.
        if (m_token == QueryToken::RParen) {
            Advance();
            return Made(out, m_query.NewNode<COVConstNode>(COVConstNode::kNamedValue, name), Cat::Term, 1);
        }
        COVListNode* list = m_query.NewNode<COVListNode>();
        int depth = 1;
        Pending items(*this, 2);
        for (;;) {
            Item arg;
            // Arguments may be of any category, conditions included. A trailing comma fails,
            // because ParseOr then finds ")" where a term must start.
            if (!ParseOr(arg)) return false;
            list->Append(m_query.UseNode(arg.node));
            depth = std::max(depth, arg.depth);
            if (m_token != QueryToken::Comma) break;
            Advance();
        }
        if (!Expect(QueryToken::RParen)) return false;
        auto* call = m_query.NewNode<COVFuncNode>(name, m_query.UseNodeAs(list));
        // The list and the function node each add a level, so a call with one plain argument has
        // depth 3.
        return Made(out, call, Cat::Term, depth + 2);
    }

    bool ParseTerm(Item& out) {
        switch (m_token) {
            case QueryToken::Number:
            case QueryToken::String:
                // The value is fetched before Advance moves the lexer to the next token.
                out = Item{m_lexer.GetValue(), Cat::Term, 1};
                Advance();
                return true;
            case QueryToken::Minus: {
                Advance();
                // A sign is accepted only directly before a number, and it is put in front of the
                // constant's text instead of creating a node. "3 - -2" parses, since the first
                // minus is taken by ParseAdditive; "-(2)" does not.
                if (m_token != QueryToken::Number) return false;
                auto* number = static_cast<COVConstNode*>(m_lexer.GetValue());
                number->SetConstText(m_query.GetLocalString(OVSTR_QUERY_MINUS) + number->GetConstText());
                out = Item{number, Cat::Term, 1};
                Advance();
                return true;
            }
            case QueryToken::Name: {
                COVQueryNode* first = m_lexer.GetValue();
                Advance();
                // Tested before words are joined, so only a single word can name a call. After
                // several words a "(" is left unread and the parse fails further up.
                if (m_token == QueryToken::LParen) return ParseCall(out, first);
                // Words side by side are one name (a field name written without brackets).
                if (m_token == QueryToken::Name) {
                    const std::string& separator = m_query.GetLocalString(OVSTR_QUERY_WORD_SEPARATOR);
                    std::string joined = NameText(first);
                    while (m_token == QueryToken::Name) {
                        COVQueryNode* next = m_lexer.GetValue();
                        joined += separator;
                        joined += NameText(next);
                        m_query.UseNode(next);
                        Advance();
                    }
                    // The first word's node is kept and renamed to the joined text, so its kind,
                    // field or plain name, decides the kind of the whole name.
                    if (auto* field = OVNodeAs<COVFieldNode>(first)) {
                        field->SetName(std::move(joined));
                    } else {
                        static_cast<COVNameNode*>(first)->SetWord(std::move(joined));
                    }
                }
                out = Item{first, Cat::Term, 1};
                return true;
            }
            case QueryToken::LParen: {
                Pending pending(*this, 1);
                if (!pending.Ok()) return false;
                Advance();
                // Passes the inner item on with its category, so "(a = 1) + 2" is still refused as
                // arithmetic on a condition. The pending entry is what bounds the recursion for
                // nested parentheses.
                if (!ParseOr(out)) return false;
                return Expect(QueryToken::RParen);
            }
            default: return false;
        }
    }

    COVQuery& m_query;
    COVQueryLexer& m_lexer;
    QueryToken m_token = QueryToken::End;
    int m_stack = 1;  // the start state
};

}  // namespace

// Returns 0 on success and 1 on failure. Root is cleared first and written only after the full
// text has parsed, so a failed call leaves it null.
int ParseSearchSpec(COVQuery& query, COVQueryLexer& lexer, COVQueryNode*& root) {
    root = nullptr;
    Parser parser(query, lexer);
    return parser.ParseQuery(root) ? 0 : 1;
}
