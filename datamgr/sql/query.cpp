/*
 * Turns search text into a tree of nodes and answers questions about the finished tree. The
 * parsing methods take one process-wide lock, run the parser, hang the result on the root and
 * finish it; a parse that fails leaves the query without a tree but with its messages. While a
 * parse runs, new nodes wait in a list the query owns, and the completion methods take their
 * operands from that list and leave the joined node in it. Fields and links entered for the tree
 * are kept by name and live until the tree is dropped.
 */
#include "datamgr/sql/query.h"

#include <system_error>

#include "common/datum.h"
#include "datamgr/sql/query_lexer.h"
#include "datamgr/sql/query_parser.h"
#include "datamgr/sql/query_shared.h"

OV_IMPLEMENT_DYNCREATE(COVQuery, COVObject)

std::recursive_mutex COVQuery::m_criticalSection;

namespace {
using dmquery::IsTextLike;
}  // namespace

COVQuery::COVQuery() = default;

COVQuery::~COVQuery() {
    ClearNodes();
    Empty();
}

// The caller owns the lock object, so the mutex is held until that object leaves scope. Being
// recursive, it lets a thread that already holds it start another parse without blocking itself.
uint16_t COVQuery::Lock(std::unique_lock<std::recursive_mutex>& lock) {
    try {
        lock = std::unique_lock<std::recursive_mutex>(m_criticalSection);
    } catch (const std::system_error&) {
        return Fail(OVMSG_QUERY_LOCK);
    }
    return 0;
}

// Leaves the error stack, the pending nodes, the current field and m_bExprOnly alone; callers
// reset those they need to. Ending both enumerations makes a later step without restart answer 0.
void COVQuery::DropTree() {
    m_pRoot.reset();
    m_bEmpty = 1;
    m_bQueryTextValid = 0;
    m_strQueryText.clear();
    m_bPhysTextValid = 0;
    m_strPhysText.clear();
    m_bPositionDependent = 0;
    m_mvgNames.clear();
    m_mainFields.clear();
    m_fields.clear();
    m_bMvgEnumActive = 0;
    m_bFieldEnumActive = 0;
}

void COVQuery::Empty() {
    ClearErrorMsg();
    DropTree();
}

// Hands status back unchanged so that a caller can clean up and return in one statement.
uint16_t COVQuery::FailParse(uint16_t status) {
    ClearNodes();
    DropTree();
    m_pCurrentField = nullptr;
    return status;
}

int COVQuery::RunParser(const std::string& text, int localeMode, std::unique_ptr<COVQueryNode>& tree) {
    COVQueryLexer lexer(*this, text, localeMode);
    COVQueryNode* root = nullptr;
    // A parser that reports success but delivers no root counts as a syntax error too.
    if (ParseSearchSpec(*this, lexer, root) || !root) {
        ClearNodes();
        return 1;
    }
    // The root must leave the pending list before ClearNodes runs, or it would be deleted with the
    // leftovers.
    tree = UseNode(root);
    // A bare word alone is the text of its word, as bare words below an operator become.
    if (auto* word = OVNodeAs<COVNameNode>(tree.get()))
        tree = std::make_unique<COVConstNode>(*this, COVConstNode::kText, word->GetWord());
    // Every node the parser made hangs below the root now; anything left over is dropped.
    ClearNodes();
    return 0;
}

// Works on the given branch only. The cached texts are marked stale last, because they describe
// the tree as it was before this branch.
uint16_t COVQuery::FinishTree(COVQueryNode& tree) {
    tree.NamesToConstants();
    if (uint16_t status = tree.ResolveFields(0)) return status;
    tree.FoldConstants();
    Invalidate();
    return 0;
}

uint16_t COVQuery::AddQueryNode(std::unique_ptr<COVQueryNode> tree) {
    // The plain pointer is kept because tree is moved from below. Only the new branch is finished;
    // the older ones were finished when they were added. With A as root, adding B gives A AND B,
    // and adding C then gives (A AND B) AND C.
    COVQueryNode* added = tree.get();
    if (m_pRoot) {
        m_pRoot = std::make_unique<COVBinOpNode>(*this, OVOP_AND, std::move(m_pRoot), std::move(tree));
    } else {
        m_pRoot = std::move(tree);
    }
    return FinishTree(*added);
}

// The old tree goes first, so an empty text succeeds with IsEmpty 1, and a failed lock leaves the
// query empty as well.
uint16_t COVQuery::Parse(const std::string& text) {
    Empty();
    m_bExprOnly = 0;
    if (text.empty()) return 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (uint16_t status = Lock(lock)) return status;
    std::unique_ptr<COVQueryNode> tree;
    if (RunParser(text, 0, tree)) {
        // A completion that failed while the tree was built keeps its own message.
        uint16_t status = GetErrorCode();
        if (!status) status = Fail(OVMSG_QUERY_SYNTAX, {text});
        return FailParse(status);
    }
    // Moving the pointer changes the owner, not the node, so this reference stays good after the
    // next line.
    COVQueryNode& root = *tree;
    m_pRoot = std::move(tree);
    if (uint16_t status = FinishTree(root)) return FailParse(status);
    m_bEmpty = 0;
    return 0;
}

uint16_t COVQuery::ParseFieldExpr(COVQueryField* field, const std::string& text) {
    Empty();
    if (!field) return Fail(OVMSG_QUERY_FIELD_EXPR_SYNTAX, {"", text});
    if (text.empty()) return 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (uint16_t status = Lock(lock)) return status;
    // Must be set before the parser runs: the completions read it to supply a missing left side
    // and to accept the value names. Both ways out below reset it.
    m_pCurrentField = field;
    std::unique_ptr<COVQueryNode> tree;
    if (RunParser(text, 0, tree)) {
        uint16_t status = GetErrorCode();
        if (!status) status = Fail(OVMSG_QUERY_FIELD_EXPR_SYNTAX, {field->GetErrorName(), text});
        return FailParse(status);
    }
    // Empty has removed any earlier root, so the tree becomes the root here rather than one side
    // of an AND.
    if (uint16_t status = AddQueryNode(std::move(tree))) return FailParse(status);
    m_pCurrentField = nullptr;
    m_bEmpty = 0;
    return 0;
}

// Does not call Empty, so calls for several fields build up one condition. A null field or one
// without a value returns 0 and leaves the tree as it was. A failure drops the whole tree,
// including what earlier fields added.
uint16_t COVQuery::AddSearchSpec(COVQueryField* field) {
    ClearErrorMsg();
    if (!field) return 0;
    int localeMode = 0;
    std::string spec = field->GetSearchSpec(0);
    // Form 1 is asked for only when form 0 is empty, and the lexer is then told so through
    // localeMode.
    if (spec.empty()) {
        spec = field->GetSearchSpec(1);
        localeMode = 1;
    }
    if (spec.empty()) return 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (uint16_t status = Lock(lock)) return status;
    m_pCurrentField = field;
    std::unique_ptr<COVQueryNode> tree;
    uint16_t status = 0;
    if (RunParser(spec, localeMode, tree)) {
        const CStringArray parameters = {field->GetErrorName(), spec};
        // A message left by a failed completion is kept and the field's message is added to it;
        // otherwise the field's message stands alone. The status returned is the same in both
        // cases.
        if (HasErrorMsg()) {
            AddErrorMsg(OVMSG_QUERY_FIELD_SPEC_SYNTAX, parameters, nullptr, 0);
        } else {
            SetErrorMsg(OVMSG_QUERY_FIELD_SPEC_SYNTAX, parameters);
        }
        // An arithmetic expression is no condition, so it cannot be joined to the others with AND.
        status = OVMSG_QUERY_FIELD_SPEC_SYNTAX;
    } else if (m_bExprOnly) {
        status = Fail(OVMSG_QUERY_FIELD_SPEC_ARITH, {field->GetErrorName()});
    } else {
        status = AddQueryNode(std::move(tree));
    }
    if (status) {
        // Left set, the flag would make the next field's value be refused as arithmetic too.
        m_bExprOnly = 0;
        return FailParse(status);
    }
    m_pCurrentField = nullptr;
    m_bEmpty = 0;
    return 0;
}

uint16_t COVQuery::GetQueryText(std::string& text) {
    text.clear();
    if (!m_pRoot) return 0;
    if (!m_bQueryTextValid) {
        // Built in a local string so that a failure part way neither reaches the caller nor marks
        // the cache valid.
        std::string built;
        if (uint16_t status = m_pRoot->GetText(built, nullptr, 0, 0, kQuoteAuto, 0, 0)) return status;
        m_strQueryText = std::move(built);
        m_bQueryTextValid = 1;
    }
    text = m_strQueryText;
    return 0;
}

int COVQuery::CanBeQBE() { return m_pRoot ? m_pRoot->CanBeQBE() : 1; }

uint16_t COVQuery::GenerateQBE(int exprForm) {
    ClearErrorMsg();
    if (!m_pRoot) return 0;
    // The whole tree is asked first, so one that cannot be split is refused before GenerateQBE is
    // called on it.
    if (!CanBeQBE()) return Fail(OVMSG_QUERY_NOT_QBE);
    return m_pRoot->GenerateQBE(exprForm);
}

uint16_t COVQuery::GetSimpleSearchFields(CStringArray& names) {
    names.clear();
    return m_pRoot ? m_pRoot->GetSimpleSearchFields(names) : 0;
}

// The tree's graded answer is reduced to yes or no: 1, 2 and 3 all give 1.
int COVQuery::UsesTable(const std::string& table) { return m_pRoot && m_pRoot->UsesTable(table) ? 1 : 0; }

// Remembers the last name rather than an iterator, so fields entered between two calls do no harm.
// With the fields Id and Name, restart gives Id, the next call Name, and the third 0; further
// calls give 0 until a restart.
int COVQuery::EnumSqlFields(int restart, std::string& name, COVQueryField*& field, int& insideExistsOnly) {
    name.clear();
    field = nullptr;
    insideExistsOnly = 0;
    auto next = m_fields.end();
    if (restart) {
        next = m_fields.begin();
    } else if (m_bFieldEnumActive) {
        next = m_fields.upper_bound(m_strFieldEnumLast);
    }
    if (next == m_fields.end()) {
        m_bFieldEnumActive = 0;
        return 0;
    }
    m_bFieldEnumActive = 1;
    m_strFieldEnumLast = next->first;
    name = next->first;
    field = next->second;
    insideExistsOnly = m_mainFields.count(name) ? 0 : 1;
    return 1;
}

// Steps by last name as EnumSqlFields does, but with a position of its own, so the two can be
// interleaved.
int COVQuery::EnumMvgNames(int restart, std::string& name) {
    name.clear();
    auto next = m_mvgNames.end();
    if (restart) {
        next = m_mvgNames.begin();
    } else if (m_bMvgEnumActive) {
        next = m_mvgNames.upper_bound(m_strMvgEnumLast);
    }
    if (next == m_mvgNames.end()) {
        m_bMvgEnumActive = 0;
        return 0;
    }
    m_bMvgEnumActive = 1;
    m_strMvgEnumLast = *next;
    name = *next;
    return name.empty() ? 0 : 1;
}

uint16_t COVQuery::ActivateFields() {
    if (!m_pResolver) return 0;
    // Walks the map directly and so leaves a running EnumSqlFields undisturbed. The resolver
    // receives this query and must not empty it meanwhile, which would break the loop.
    for (const auto& [name, field] : m_fields) {
        const int insideExistsOnly = m_mainFields.count(name) ? 0 : 1;
        if (uint16_t status = m_pResolver->ActivateField(name, 1, insideExistsOnly, *this)) return status;
    }
    return 0;
}

void COVQuery::AddNode(std::unique_ptr<COVQueryNode> node) {
    if (node) m_pendingNodes.push_back(std::move(node));
}

std::unique_ptr<COVQueryNode> COVQuery::UseNode(COVQueryNode* node) {
    // Looked for from the newest: the parser takes a node soon after it makes it.
    for (auto it = m_pendingNodes.rbegin(); it != m_pendingNodes.rend(); ++it) {
        if (it->get() != node) continue;
        std::unique_ptr<COVQueryNode> taken = std::move(*it);
        // The base of a reverse iterator lies one past its element. For the newest of three nodes,
        // it.base() is end(), while std::next(it).base() is index 2, the slot to erase.
        m_pendingNodes.erase(std::next(it).base());
        return taken;
    }
    return nullptr;
}

void COVQuery::ClearNodes() { m_pendingNodes.clear(); }

int COVQuery::IsKnownFieldName(const std::string& name) const {
    if (FindField(name)) return 1;
    if (m_pRenameMap && m_pRenameMap->count(name)) return 1;
    return m_pCurrentField && (name == kQueryValueName || name == kQueryOldValueName) ? 1 : 0;
}

COVQueryField* COVQuery::FindField(const std::string& name) const {
    return m_pResolver ? m_pResolver->FindField(name) : nullptr;
}

// A null field still enters the name but does not overwrite a field already known for it. One use
// outside EXISTS puts the name in m_mainFields for good, whatever uses follow.
void COVQuery::EnterField(const std::string& name, COVQueryField* field, int insideExists) {
    COVQueryField*& entry = m_fields[name];
    if (field) entry = field;
    if (!insideExists) m_mainFields.insert(name);
}

uint16_t COVQuery::CompleteCompNode(COVQueryNode* left, COVQueryNode* right, int op, int caseInsensitive,
                                    COVQueryNode*& node) {
    node = nullptr;
    std::unique_ptr<COVQueryNode> leftNode;
    if (!left) {
        // Without a field to compare, a comparison without a left side is a syntax error.
        if (!m_pCurrentField) {
            // Taking the node and dropping the result deletes it, so the refused operand does not
            // stay pending.
            UseNode(right);
            return 1;
        }
        leftNode = std::make_unique<COVFieldNode>(*this, m_pCurrentField->GetName(), m_pCurrentField);
    } else {
        leftNode = UseNode(left);
        if (auto* word = OVNodeAs<COVNameNode>(leftNode.get())) {
            leftNode = std::make_unique<COVFieldNode>(*this, word->GetWord());
        } else if (auto* constant = OVNodeAs<COVConstNode>(leftNode.get());
                   constant && constant->GetConstType() == COVConstNode::kText) {
            leftNode = std::make_unique<COVFieldNode>(*this, constant->GetConstText());
        }
        // Only a field on the left is checked by name; other nodes, such as functions, pass
        // through.
        if (auto* field = OVNodeAs<COVFieldNode>(leftNode.get()); field && !IsKnownFieldName(field->GetName())) {
            UseNode(right);
            return Fail(OVMSG_QUERY_NOT_BC_FIELD,
                        {field->GetName(), m_pResolver ? m_pResolver->GetBusCompName() : std::string("???")});
        }
    }
    if (!right) {
        node = NewNode<COVUnOpNode>(op, std::move(leftNode));
        return 0;
    }
    std::unique_ptr<COVQueryNode> rightNode = UseNode(right);
    // With a current field, an unknown word such as Smith becomes the text Smith; without one it
    // is refused. A known field name stays a word here.
    if (auto* word = OVNodeAs<COVNameNode>(rightNode.get()); word && !IsKnownFieldName(word->GetWord())) {
        if (!m_pCurrentField) return Fail(OVMSG_QUERY_BARE_WORD, {word->GetWord()});
        rightNode = std::make_unique<COVConstNode>(*this, COVConstNode::kText, word->GetWord());
    }
    node = NewNode<COVBinOpNode>(op, std::move(leftNode), std::move(rightNode), caseInsensitive);
    return 0;
}

// Needs a current field, which it reads without a check. For a field Name, the term A* gives Name
// LIKE A* and plain A gives Name = A; with typeTest set and a data type that is not text-like, A*
// is compared with = as well.
COVQueryNode* COVQuery::CompleteFieldValue(COVQueryNode* term, int typeTest) {
    std::unique_ptr<COVQueryNode> value = UseNode(term);
    if (auto* word = OVNodeAs<COVNameNode>(value.get()))
        value = std::make_unique<COVConstNode>(*this, COVConstNode::kText, word->GetWord());
    int op = OVOP_EQ;
    if (auto* constant = OVNodeAs<COVConstNode>(value.get());
        constant && constant->IsPattern() && (!typeTest || IsTextLike(m_pCurrentField->GetDataType())))
        op = OVOP_LIKE;
    auto field = std::make_unique<COVFieldNode>(*this, m_pCurrentField->GetName(), m_pCurrentField);
    return NewNode<COVBinOpNode>(op, std::move(field), std::move(value), m_pCurrentField->IsCaseInsensitive());
}

// Both operands must be given. For a current field Status, Open OR Closed becomes Status = Open OR
// Status = Closed.
uint16_t COVQuery::CompleteAndOrNode(COVQueryNode* left, COVQueryNode* right, int op, COVQueryNode*& node) {
    node = nullptr;
    if (m_pCurrentField) {
        // Bare values on either side are values of the current field.
        for (COVQueryNode** side : {&left, &right}) {
            const int kind = (*side)->GetKind();
            // The replacement is itself left pending, and side points at the local pointer, so
            // UseNode below finds the new comparison instead of the bare value.
            if (kind == COVQueryNode::kName || kind == COVQueryNode::kConst) *side = CompleteFieldValue(*side, 0);
        }
    }
    std::unique_ptr<COVQueryNode> leftNode = UseNode(left);
    std::unique_ptr<COVQueryNode> rightNode = UseNode(right);
    node = NewNode<COVBinOpNode>(op, std::move(leftNode), std::move(rightNode));
    return 0;
}
