// The section tree in memory: the integer value of a sequence, the order AddChild gives children
// by it, pending sections moved under their parents level by level (the top level and the
// orphans left as they are), and trees long and deep enough to overflow a recursive free.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugins/docmill/bc/bc_proposal.h"
#include "plugins/docmill/bc/tests/proposal_fixture.h"
#include "platform/core/tests/alloc_count.h"

namespace {

using Node = tagCOVSectionNode;
using ppsltest::TreeText;

std::unique_ptr<Node> MakeNode(const std::string& name, const std::string& sequence = "", const std::string& id = "",
                               const std::string& parent = "") {
    auto node = std::make_unique<Node>();
    node->strName = name;
    node->strSequence = sequence;
    node->strId = id;
    node->strParentId = parent;
    return node;
}

TEST(SectionSequenceTest, LeadingDigitsAfterBlanksAndSignSaturatingAtTheLimits) {
    const std::string forty(40, '9');
    const std::pair<std::string, int> cases[] = {
        {"1", 1},          {"  -4x", -4},   {"x", 0},          {"", 0},
        {"+7", 7},         {"\t 12 3", 12}, {"-", 0},          {"--3", 0},
        {"007", 7},        {forty, INT_MAX}, {"-" + forty, INT_MIN}, {"2147483647", INT_MAX},
        {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Node::SequenceValue(text), value) << '"' << text << '"';
}

// Children named by their sequences (an empty one as "e", two equal ones told apart by a letter),
// given to AddChild in arrival order.
TEST(SectionTreeTest, AddChildOrdersChildrenBySequence) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> arrivals;  // name, sequence
        const char* children;
    };
    const std::string forty(40, '9');
    const Case cases[] = {
        {"ascending stay", {{"1", "1"}, {"2", "2"}, {"3", "3"}}, "1, 2, 3"},
        {"3, 1, 2 end reversed", {{"3", "3"}, {"1", "1"}, {"2", "2"}}, "3, 2, 1"},
        {"an empty one goes first", {{"1", "1"}, {"2", "2"}, {"e", ""}}, "e, 1, 2"},
        {"a later empty one goes first too", {{"e1", ""}, {"1", "1"}, {"e2", ""}}, "e2, e1, 1"},
        {"equal ones keep arrival order", {{"5a", "5"}, {"5b", "5"}, {"5c", "5"}, {"5d", "5"}}, "5a, 5b, 5c, 5d"},
        {"equal ones behind a larger one", {{"9", "9"}, {"4a", "4"}, {"4b", "4"}, {"4c", "4"}}, "9, 4a, 4b, 4c"},
        {"-4 is below x, which is 0", {{"x", "x"}, {"-4", "  -4x"}, {"1", "1"}}, "x, -4, 1"},
        {"saturated values compare equal", {{"big", forty}, {"max", "2147483647"}, {"3", "3"}}, "big, 3, max"},
        {"a smaller value after a larger one", {{"2", "2"}, {"7", "7"}, {"1", "1"}}, "2, 1, 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = MakeNode("parent");
        for (const auto& [name, sequence] : c.arrivals) COVBCProposal::AddChild(parent.get(), MakeNode(name, sequence));
        EXPECT_EQ(TreeText(parent->pFirstChild.get()), c.children);
    }
}

// The pending list: linked by next pending and previous, its head moving on as nodes leave.
struct Pending {
    ~Pending() {
        while (head) {
            Node* next = head->pNextPending;
            delete head;
            head = next;
        }
    }
    void Add(std::unique_ptr<Node> node) {
        Node* added = node.release();
        added->pPrev = tail;
        (tail ? tail->pNextPending : head) = added;
        tail = added;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Node* node = head; node; node = node->pNextPending) names.push_back(node->strName);
        return names;
    }
    Node* head = nullptr;
    Node* tail = nullptr;
};

TEST(SectionTreeTest, PendingSectionsMoveUnderTheirParentsAndOrphansStayPending) {
    // Top level in query order: T2 before T1 although their sequences say otherwise.
    std::unique_ptr<Node> top = MakeNode("T2", "2", "t2");
    top->pNextSibling = MakeNode("T1", "1", "t1");
    Pending pending;
    pending.Add(MakeNode("Orphan", "1", "o", "absent"));
    pending.Add(MakeNode("T1.b", "2", "t1b", "t1"));
    pending.Add(MakeNode("T1.b.x", "1", "t1bx", "t1b"));
    pending.Add(MakeNode("T2.a", "1", "t2a", "t2"));
    pending.Add(MakeNode("Orphan.child", "1", "oc", "o"));
    pending.Add(MakeNode("T1.a", "1", "t1a", "t1"));
    pending.Add(MakeNode("Case", "1", "c", "T1"));  // ids compare exactly
    COVBCProposal::BuildSubSectionTree(pending.head, top.get());
    EXPECT_EQ(TreeText(top.get()), "T2 [T2.a], T1 [T1.b [T1.b.x], T1.a]");
    EXPECT_EQ(pending.Names(), (std::vector<std::string>{"Orphan", "Orphan.child", "Case"}));
    EXPECT_EQ(pending.head->pPrev, nullptr);
    EXPECT_EQ(pending.head->pNextPending->pPrev, pending.head);
    // Moved nodes keep no pending links.
    const Node* moved = top->pFirstChild.get();
    EXPECT_EQ(moved->pPrev, nullptr);
    EXPECT_EQ(moved->pNextPending, nullptr);
    pending.tail = nullptr;
}

// The head of the pending list moves on when its first nodes are taken, up to an empty list.
TEST(SectionTreeTest, TakingEveryPendingSectionEmptiesTheList) {
    std::unique_ptr<Node> top = MakeNode("T", "1", "t");
    Pending pending;
    for (const char* name : {"c", "b", "a"}) pending.Add(MakeNode(name, "1", name, "t"));
    COVBCProposal::BuildSubSectionTree(pending.head, top.get());
    EXPECT_EQ(pending.head, nullptr);
    EXPECT_EQ(TreeText(top.get()), "T [c, b, a]");
}

// A hundred thousand siblings, two thousand levels of first children, and two thousand levels
// each with a sibling chain of its own: freed by CleanTree and by the node's own destructor
// without a stack overflow; the sanitizer's leak check sees every node freed.
TEST(SectionTreeTest, LongAndDeepTreesAreFreedWithoutRecursion) {
    auto siblings = [] {
        std::unique_ptr<Node> head;
        for (int i = 0; i < 100000; ++i) {
            auto node = MakeNode("s" + std::to_string(i));
            node->pNextSibling = std::move(head);
            head = std::move(node);
        }
        return head;
    };
    auto levels = [](int perLevel) {
        auto root = MakeNode("level 0");
        Node* at = root.get();
        for (int i = 1; i < 2000; ++i) {
            for (int j = 0; j < perLevel; ++j) {
                auto sibling = MakeNode("sibling");
                sibling->pNextSibling = std::move(at->pNextSibling);
                at->pNextSibling = std::move(sibling);
            }
            at->pFirstChild = MakeNode("level " + std::to_string(i));
            at = at->pFirstChild.get();
        }
        return root;
    };
    struct Shape {
        const char* what;
        std::function<std::unique_ptr<Node>()> make;
        size_t nodes;
    };
    const Shape shapes[] = {
        {"100 000 siblings", siblings, 100000},
        {"2 000 levels", [&] { return levels(0); }, 2000},
        {"2 000 levels of 51 siblings", [&] { return levels(50); }, 1999 * 51 + 1},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        for (bool byCleanTree : {true, false}) {
            ov::test::AllocCount count;
            std::unique_ptr<Node> tree = shape.make();
            if (byCleanTree)
                COVBCProposal::CleanTree(std::move(tree));
            else
                tree.reset();
            // A build that does not count allocations (ThreadSanitizer's) shows 0 for both.
            if (count.Peak() == 0) continue;
            EXPECT_GE(count.Peak(), static_cast<long long>(shape.nodes * sizeof(Node)));
            EXPECT_LE(count.Live(), 0) << "nodes left after the free";
        }
    }
    COVBCProposal::CleanTree(nullptr);
}

}  // namespace
