/*
 * Lets a proposal record put a field back to its earlier value, and turns section records into a
 * tree owned through first-child and next-sibling links. ReadSectionTree queries the sections and
 * lets ReadSectionNode fill one node per record. Nodes without a parent id form the top chain and
 * the others wait in a pending list. BuildSubSectionTree then moves waiting nodes under their
 * parents through AddChild, and whatever stays pending is freed when the read ends.
 * SqlSetFieldValue records the values that FieldRevert writes back.
 */
#include "plugins/docmill/bc/bc_proposal.h"

#include <cctype>
#include <climits>
#include <utility>

#include "datamgr/model/model_phys_def.h"
#include "objmgr/model/model.h"
#include "plugins/docmill/bc/ppsl_names.h"
#include "plugins/docmill/bc/ppsl_search.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBCProposal, COVBCFile)

std::string COVBCProposal::m_strFocusType;

namespace {

// Frees a chain of siblings with all their descendants in one loop: a node's children are put
// in front of its next sibling before the node goes, so each node is freed without links.
void FreeChain(std::unique_ptr<tagCOVSectionNode> head) {
    while (head) {
        // For A with children B and C and a next sibling D, the chain becomes A, B, C, D, so
        // freeing A loses nothing.
        if (std::unique_ptr<tagCOVSectionNode> child = std::move(head->pFirstChild)) {
            tagCOVSectionNode* last = child.get();
            while (last->pNextSibling) last = last->pNextSibling.get();
            last->pNextSibling = std::move(head->pNextSibling);
            head->pNextSibling = std::move(child);
        }
        // The move empties the old head's link before that node is deleted, so its destructor
        // finds nothing left to free.
        head = std::move(head->pNextSibling);
    }
}

// The nodes a build has not placed; they are this list's.
struct PendingList {
    PendingList() = default;
    PendingList(const PendingList&) = delete;
    PendingList& operator=(const PendingList&) = delete;
    // The pending link is a plain pointer, so deleting a node does not free the ones behind it,
    // and the next one must be read first.
    ~PendingList() {
        while (head) {
            tagCOVSectionNode* next = head->pNextPending;
            head->pNextPending = nullptr;
            delete head;
            head = next;
        }
    }
    tagCOVSectionNode* head = nullptr;
    // Appending at the tail keeps the nodes in query order, which decides the order of children
    // with equal sequences.
    tagCOVSectionNode* tail = nullptr;
};

}  // namespace

// Both links are emptied before the members are destroyed, otherwise each unique_ptr would delete
// the next node from inside this destructor and nest one call per node. Deleting a node also takes
// its later siblings, so detach it first to keep them.
tagCOVSectionNode::~tagCOVSectionNode() {
    std::unique_ptr<tagCOVSectionNode> rest = std::move(pNextSibling);
    if (std::unique_ptr<tagCOVSectionNode> child = std::move(pFirstChild)) {
        tagCOVSectionNode* last = child.get();
        while (last->pNextSibling) last = last->pNextSibling.get();
        last->pNextSibling = std::move(rest);
        rest = std::move(child);
    }
    FreeChain(std::move(rest));
}

// Parsing stops at the first character that is not a digit: " -12a" gives -12 and "1.5" gives 1.
int tagCOVSectionNode::SequenceValue(const std::string& sequence) {
    size_t at = 0;
    while (at < sequence.size() && std::isspace(static_cast<unsigned char>(sequence[at]))) ++at;
    bool negative = false;
    if (at < sequence.size() && (sequence[at] == '+' || sequence[at] == '-')) negative = sequence[at++] == '-';
    long long value = 0;
    for (; at < sequence.size() && std::isdigit(static_cast<unsigned char>(sequence[at])); ++at) {
        value = value * 10 + (sequence[at] - '0');
        // Capping after each digit keeps the next multiplication within long long. The cap is one
        // above INT_MAX so that -2147483648 can still be reached; "99999999999" is held at
        // 2147483648 and returned as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

COVBCProposal::COVBCProposal() = default;
COVBCProposal::~COVBCProposal() = default;

int COVBCProposal::CanInvokeMethod(const char* name) {
    if (name && std::string(name) == kPpslMethodFieldRevert) return 1;
    return COVBCFile::CanInvokeMethod(name);
}

uint16_t COVBCProposal::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    if (method == kPpslMethodFieldRevert) {
        if (args.empty()) return CheckNumMethodParms(name, args, 1);
        // Its failure stays on the error stack only.
        FieldRevert(args[0].c_str());
        return 0;
    }
    return COVBCFile::DoInvokeMethod(name, args, result);
}

uint16_t COVBCProposal::OnNewRecord(int before) {
    // The defaults of the contexts in force; a refused one leaves the field as it is.
    if (!m_strDocContextType.empty()) SetFieldValue(kPpslTypeField, m_strDocContextType.c_str(), 0, 0);
    if (!m_strAppContextType.empty()) SetFieldValue(kPpslAppTypeField, m_strAppContextType.c_str(), 0, 0);
    // Messages from a refused default are dropped here, before the base class runs, so that only
    // its outcome is reported.
    ClearOwnErrors();
    return COVBCFile::OnNewRecord(before);
}

// The old value has to be read before the base class writes the new one. Only one step is kept per
// field: after A, B and C are set in turn, the map holds B.
uint16_t COVBCProposal::SqlSetFieldValue(const char* field, const char* value) {
    if (!m_bTemplateDraftMode && field) {
        std::string before;
        // A field that cannot be read is remembered as empty, and the read's messages are cleared
        // so they don't mix with those of the write.
        if (FieldValue(field, before)) {
            before.clear();
            ClearOwnErrors();
        }
        m_mapFieldRevert[field] = std::move(before);
    }
    return COVBCFile::SqlSetFieldValue(field, value);
}

uint16_t COVBCProposal::FieldRevert(const char* field) {
    if (m_bTemplateDraftMode || !field) return 0;
    const auto found = m_mapFieldRevert.find(field);
    if (found == m_mapFieldRevert.end()) return 0;
    const std::string value = found->second;
    // Calling the base class directly bypasses the recording above, so the remembered value stays
    // and a second revert writes the same value again instead of undoing the first.
    if (uint16_t status = COVBCFile::SqlSetFieldValue(field, value.c_str())) return status;
    NotifyNewData(field);
    return 0;
}

std::string& COVBCProposal::Lookup(const std::string& value, int toCode) {
    if (value.empty()) {
        m_strLookupResult.clear();
        return m_strLookupResult;
    }
    // The context is compared without regard to case; every other context, an empty one included,
    // uses the document list.
    const char* list = ov::EqualsNoCase(m_strAppContextType, kPpslAppPresentation) ? kPpslPresentationTypes
                                                                                   : kPpslDocumentTypes;
    if (toCode)
        m_pModel->GetLovValName(value, list, m_strLookupResult);
    else
        m_pModel->GetLovNameVal(value, list, m_strLookupResult);
    return m_strLookupResult;
}

void COVBCProposal::SetOwnerBuscomp(COVBusComp* owner) {
    m_pOwnerBusComp = owner;
    if (!owner) return;
    m_pOwnerBusObj = owner->GetBusObj();
    m_strOwnerBusCompName = owner->GetName();
}

void COVBCProposal::AddChild(tagCOVSectionNode* parent, std::unique_ptr<tagCOVSectionNode> child) {
    if (!parent || !child) return;
    if (!parent->pFirstChild) {
        parent->pFirstChild = std::move(child);
        return;
    }
    // This has to precede the numeric comparison, where an empty sequence would count as 0. Of
    // several empty ones the latest arrival stands first.
    if (child->strSequence.empty()) {
        child->pNextSibling = std::move(parent->pFirstChild);
        parent->pFirstChild = std::move(child);
        return;
    }
    const int value = tagCOVSectionNode::SequenceValue(child->strSequence);
    tagCOVSectionNode* at = parent->pFirstChild.get();
    // With children 10 and 20, a new 15 stops at 20 and is placed behind it, giving 10, 20, 15. A
    // new 30 finds no such value and goes last.
    for (;; at = at->pNextSibling.get()) {
        if (tagCOVSectionNode::SequenceValue(at->strSequence) >= value || !at->pNextSibling) break;
    }
    // at is the first child of at least the value, or else the last child. Children of the same
    // value that follow it came earlier, so the new one goes behind them.
    while (at->pNextSibling && tagCOVSectionNode::SequenceValue(at->pNextSibling->strSequence) == value)
        at = at->pNextSibling.get();
    // The child takes over the rest of the chain before it is linked in; the reverse order would
    // lose those siblings.
    child->pNextSibling = std::move(at->pNextSibling);
    at->pNextSibling = std::move(child);
}

// Each node of the level scans the whole pending list, then the call repeats for the children it
// gained. With A on top and B (parent A) and C (parent B) pending, A takes B, and the call for B's
// level takes C. Sections that name each other as parent are never reached from the top and stay
// pending.
void COVBCProposal::BuildSubSectionTree(tagCOVSectionNode*& pending, tagCOVSectionNode* level) {
    for (tagCOVSectionNode* node = level; node; node = node->pNextSibling.get()) {
        for (tagCOVSectionNode* candidate = pending; candidate;) {
            // Saved first because placing the candidate clears its pending link.
            tagCOVSectionNode* next = candidate->pNextPending;
            if (candidate->strParentId == node->strId) {
                if (candidate->pPrev) candidate->pPrev->pNextPending = next;
                if (next) next->pPrev = candidate->pPrev;
                // pending refers to the caller's head, so callers at every depth see the shortened
                // list.
                if (pending == candidate) pending = next;
                candidate->pPrev = nullptr;
                candidate->pNextPending = nullptr;
                AddChild(node, std::unique_ptr<tagCOVSectionNode>(candidate));
            }
            candidate = next;
        }
        if (node->pFirstChild) BuildSubSectionTree(pending, node->pFirstChild.get());
    }
}

void COVBCProposal::CleanTree(std::unique_ptr<tagCOVSectionNode> node) { FreeChain(std::move(node)); }

uint16_t COVBCProposal::ReadSectionNode(COVBusComp& sections, tagCOVSectionNode& node) {
    struct Member {
        uint16_t fieldId;
        std::string tagCOVSectionNode::*member;
    };
    static constexpr Member kMembers[] = {
        {OVSTR_PPSL_ROW_ID_FIELD, &tagCOVSectionNode::strId},
        {OVSTR_PPSL_PARENT_FIELD, &tagCOVSectionNode::strParentId},
        {OVSTR_PPSL_SECT_NAME_FIELD, &tagCOVSectionNode::strName},
        {OVSTR_PPSL_TITLE_FIELD, &tagCOVSectionNode::strTitle},
        {OVSTR_PPSL_SEQUENCE_FIELD, &tagCOVSectionNode::strSequence},
        {OVSTR_PPSL_NOTES_FIELD, &tagCOVSectionNode::strNotes},
    };
    for (const Member& m : kMembers)
        if (uint16_t status = sections.FieldValue(m.fieldId, node.*m.member)) return SetStatus(status, &sections);
    std::string type;
    if (uint16_t status = sections.FieldValue(OVSTR_PPSL_SECT_TYPE_FIELD, type)) return SetStatus(status, &sections);
    // Lookup returns a buffer that its next call overwrites, so the node takes a copy. An empty
    // type is settled here because Lookup would return it empty.
    node.strType = type.empty() ? std::string(kPpslSectFile) : Lookup(type, 1);
    return 0;
}

uint16_t COVBCProposal::ReadSectionTree(COVBusComp& sections, const std::string& ownerId,
                                        std::unique_ptr<tagCOVSectionNode>& root, const SectionFiller& fill) {
    root.reset();
    if (uint16_t status = OVPpslSetEqualitySearch(sections, {{GetLocalString(OVSTR_PPSL_OWNER_ID_FIELD), ownerId}}))
        return SetStatus(status, &sections);
    if (uint16_t status = sections.Execute(0, 0, 0)) return SetStatus(status, &sections);
    std::unique_ptr<tagCOVSectionNode> top;
    tagCOVSectionNode* topTail = nullptr;
    // Owns the waiting nodes from here on, so every early return below frees them, just as top
    // frees the placed ones.
    PendingList pending;
    uint16_t status = sections.Home();
    for (; status == 0 && sections.CheckActiveRow() == 0; status = sections.NextRecord()) {
        auto node = std::make_unique<tagCOVSectionNode>();
        // ReadSectionNode has already recorded its failure on this component, so the status is
        // returned as it is, unlike that of fill.
        if (uint16_t read = ReadSectionNode(sections, *node)) return read;
        // The node is not linked yet, so fill sees neither siblings nor children.
        if (fill)
            if (uint16_t filled = fill(sections, *node)) return SetStatus(filled, &sections);
        if (node->strParentId.empty()) {
            node->pPrev = topTail;
            tagCOVSectionNode* added = node.get();
            (topTail ? topTail->pNextSibling : top) = std::move(node);
            topTail = added;
        } else {
            node->pPrev = pending.tail;
            // From release until the list takes the pointer nobody owns the node, so nothing that
            // can fail belongs between the two.
            tagCOVSectionNode* added = node.release();
            (pending.tail ? pending.tail->pNextPending : pending.head) = added;
            pending.tail = added;
        }
    }
    // Running out of rows is the normal end of the loop; any other status discards the nodes read
    // so far.
    if (status && !COVBusComp::IsEndOfRows(status)) return SetStatus(status, &sections);
    sections.ClearErrorMsg();
    // Placed sub-sections get this link cleared as they leave the pending list; doing it here too
    // leaves none set in the finished tree.
    for (tagCOVSectionNode* node = top.get(); node; node = node->pNextSibling.get()) node->pPrev = nullptr;
    BuildSubSectionTree(pending.head, top.get());
    // The tail is stale once nodes left the list; the list is only freed from here.
    pending.tail = nullptr;
    root = std::move(top);
    return SetStatus(0, nullptr);
}
