/*
 * Tests the tree control's behaviour: insertion, selection, expansion, deletion, dragging, hit
 * testing, scrolling and keys in a dialog. Most tests build a TreeScene, whose form turns the
 * control's notifications into strings in events, in the order they arrive. A test clears that
 * list after its setup, acts through env as the user or through the control's methods as the
 * program, and compares the whole list, so an extra or misplaced notification fails too. The
 * form's refuse flags make it turn down a change, and its then callback runs code inside a
 * notification.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/dialog_nav.h"
#include "platform/ui/tests/tree_scene.h"

namespace ovui::test {
// Named, so that the file's names stay apart from other test files' in a unity batch.
namespace tree_behaviour {
namespace {

using Events = std::vector<std::string>;

// The texts of parent's children, in order, joined by spaces.
std::string childTexts(const TreeControl& tree, TreeItem parent) {
    // A parent of 0 means the top level. Data other than 0 follows the text after a slash, as in
    // "Rome/8 Lima/9".
    std::string out;
    for (TreeItem i = parent ? tree.childItem(parent) : tree.rootItem(); i; i = tree.nextSibling(i))
        out += (out.empty() ? "" : " ") + tree.itemText(i) + (tree.itemData(i) ? "/" + std::to_string(tree.itemData(i)) : "");
    return out;
}

TEST(TreeControl, InsertsFirstLastSortedWithoutCaseAndAfterAnItem) {
    Env env;
    struct Step {
        const char* text;
        TreeItem after;  // TVI_ value, or > 0: after the step with that number (from 1)
    };
    // Each case runs twice, at the top level and under an item, since both lists of children must
    // keep the same order.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> order;  // the steps' numbers as the dump lists them
    };
    // A sorted insertion goes before the first sibling with a greater text. So "mike" lands before
    // "zulu" although "alpha" stands behind it, giving 3, 1, 2, and equal texts keep the order in
    // which they were inserted.
    const Case cases[] = {
        {"last", {{"bravo", TVI_LAST}, {"alpha", TVI_LAST}, {"charlie", TVI_LAST}}, {1, 2, 3}},
        {"first", {{"bravo", TVI_FIRST}, {"alpha", TVI_FIRST}, {"charlie", TVI_FIRST}}, {3, 2, 1}},
        {"sorted without case", {{"delta", TVI_SORT}, {"Alpha", TVI_SORT}, {"charlie", TVI_SORT}, {"Bravo", TVI_SORT}},
         {2, 4, 3, 1}},
        {"sorted after the equal ones", {{"echo", TVI_SORT}, {"ECHO", TVI_SORT}, {"Echo", TVI_SORT}}, {1, 2, 3}},
        {"sorted among unsorted", {{"zulu", TVI_LAST}, {"alpha", TVI_LAST}, {"mike", TVI_SORT}}, {3, 1, 2}},
        {"after an item", {{"alpha", TVI_LAST}, {"charlie", TVI_LAST}, {"bravo", 1}, {"delta", 2}}, {1, 3, 2, 4}},
        {"after the last item", {{"alpha", TVI_LAST}, {"bravo", 1}, {"charlie", 2}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        for (const bool underAnItem : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (underAnItem ? ", under an item" : ", at the top"));
            TreeForm form;
            ASSERT_TRUE(form.make());
            TreeControl tree;
            ASSERT_TRUE(tree.create(kTreeStyle, {0, 0, 200, 200}, &form, 11002));
            // The group's data is 9, a number no step uses, so its line in the dump can't be
            // mistaken for a step's.
            const TreeItem parent = underAnItem ? tree.insertItem({TVI_ROOT, TVI_LAST, "group", 0, 0, 9}) : TVI_ROOT;
            std::vector<TreeItem> made;
            for (size_t i = 0; i < c.steps.size(); ++i) {
                // A positive value is a step number and is turned into the handle that step
                // returned; other values go to the control as they are. A step can therefore name
                // only an earlier step.
                const TreeItem after = c.steps[i].after > 0 ? made[size_t(c.steps[i].after - 1)] : c.steps[i].after;
                // The step's number, counted from 1, becomes the item's data, which ties each line
                // of the dump to its step even where texts differ only in case.
                made.push_back(tree.insertItem({parent, after, c.steps[i].text, 0, 0, i + 1}));
                ASSERT_NE(made.back(), 0);
            }
            // The group is never expanded, yet the dump lists its children, indented by two
            // spaces.
            std::string expect = underAnItem ? "\"group\" image 0/0 data 9\n" : "";
            for (int step : c.order)
                expect += std::string(underAnItem ? "  \"" : "\"") + c.steps[size_t(step - 1)].text + "\" image 0/0 data " +
                          std::to_string(step) + "\n";
            EXPECT_EQ(tree.dump(), expect + "focus none\n");
        }
    }
}

TEST(TreeControl, InsertionUnderNoItemOrAfterAnotherParentsChildFails) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    const int before = s.tree.count();
    // Both insertions must return 0 and leave no half-made item behind, which the count and the
    // dump then confirm.
    EXPECT_EQ(s.add(s.north, "Tromso", 8, s.south), 0);  // South is not North's child
    EXPECT_EQ(s.add(99999, "Nowhere", 9), 0);
    EXPECT_EQ(s.tree.count(), before);
    // This is the scene as build() leaves it. The data numbers 1 to 7 are the ones that the
    // "delete #n" events in other tests refer to; South starts collapsed over a placeholder with
    // an empty text.
    EXPECT_EQ(s.tree.dump(),
              "\"Regions\" image 0/0 data 1 expanded\n"
              "  \"North\" image 0/0 data 2 expanded\n"
              "    \"Oslo\" image 0/0 data 3\n"
              "    \"Bergen\" image 0/0 data 4\n"
              "  \"South\" image 0/0 data 5\n"
              "    \"\" image 0/0 data 6\n"
              "\"Teams\" image 0/0 data 7\n"
              "focus none\n");
}

TEST(TreeControl, RelativesItemsAndStatesAsTheTreeHoldsThem) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    TreeControl& t = s.tree;
    EXPECT_EQ(t.rootItem(), s.regions);
    EXPECT_EQ(t.nextSibling(s.regions), s.teams);
    EXPECT_EQ(t.nextSibling(s.teams), 0);
    EXPECT_EQ(t.prevSibling(s.teams), s.regions);
    EXPECT_EQ(t.prevSibling(s.regions), 0);
    EXPECT_EQ(t.parentItem(s.oslo), s.north);
    EXPECT_EQ(t.parentItem(s.regions), 0);
    EXPECT_EQ(t.childItem(s.north), s.oslo);
    EXPECT_EQ(t.childItem(s.oslo), 0);
    EXPECT_TRUE(t.hasChildren(s.south));  // its placeholder
    EXPECT_FALSE(t.hasChildren(s.teams));
    // Only the bits in the mask are answered: North is expanded but neither selected nor a drop
    // target.
    EXPECT_EQ(t.itemState(s.north, TVIS_EXPANDED | TVIS_SELECTED | TVIS_DROPHILITED), TVIS_EXPANDED);
    EXPECT_EQ(t.itemState(s.south, TVIS_EXPANDED), 0u);
    ASSERT_TRUE(t.setItemText(s.teams, "Squads"));
    ASSERT_TRUE(t.setItemData(s.teams, 70));
    ASSERT_TRUE(t.setItemImage(s.teams, 4, 5));
    int image = 0, selected = 0;
    ASSERT_TRUE(t.itemImage(s.teams, image, selected));
    EXPECT_EQ(image, 4);
    EXPECT_EQ(selected, 5);
    // The drop highlight and the selection are independent states: Oslo keeps its highlight while
    // Bergen becomes selected.
    ASSERT_TRUE(t.setItemState(s.oslo, TVIS_DROPHILITED, TVIS_DROPHILITED));
    ASSERT_TRUE(t.selectItem(s.bergen));
    EXPECT_EQ(t.itemState(s.oslo, TVIS_DROPHILITED), TVIS_DROPHILITED);
    EXPECT_EQ(t.itemState(s.bergen, TVIS_SELECTED | TVIS_DROPHILITED), TVIS_SELECTED);
    // The state word expands and collapses as the program's expand does.
    ASSERT_TRUE(t.setItemState(s.south, TVIS_EXPANDED, TVIS_EXPANDED));
    EXPECT_EQ(t.itemState(s.south, TVIS_EXPANDED), TVIS_EXPANDED);
    t.setFocus();
    EXPECT_EQ(t.dump(),
              "\"Regions\" image 0/0 data 1 expanded\n"
              "  \"North\" image 0/0 data 2 expanded\n"
              "    \"Oslo\" image 0/0 data 3 drop\n"
              "    \"Bergen\" image 0/0 data 4 selected\n"
              "  \"South\" image 0/0 data 5 expanded\n"
              "    \"\" image 0/0 data 6\n"
              "\"Squads\" image 4/5 data 70\n"
              "focus \"Bergen\"\n");
    // Only the selection is reported. Expanding South through the state word and changing the
    // text, data and image leave no event.
    EXPECT_EQ(s.form.events, (Events{"changing none>Bergen unknown", "changed none>Bergen unknown"}));
}

TEST(TreeControl, AClickThatSelChangingRefusesKeepsTheOldSelectionAndKeysMoveByKeyboard) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(s.tree.selectItem(s.north));
    // The program's own selection of North has left events and messages, so both records are
    // emptied before the click is judged.
    s.form.events.clear();
    env.log().clear();
    s.form.refuseSelection = true;
    env.click(s.tree, s.onLabel(s.oslo));
    EXPECT_EQ(Window::focus(), &s.tree);  // a click focuses the control
    EXPECT_EQ(s.form.events, (Events{"changing North>Oslo mouse"}));
    // A refused change costs a single notification: the question is sent and no report follows.
    EXPECT_EQ(env.log().count(Log::Entry::Sent, WM_NOTIFY), 1);
    EXPECT_EQ(s.tree.selectedItem(), s.north);
    EXPECT_NE(s.tree.dump().find("\"North\" image 0/0 data 2 expanded selected\n"), std::string::npos);
    // The painted selection stays on North's row: away from the text, at the label's left.
    const auto labelPixel = [&](const Picture& p, TreeItem item) {
        const Rect r = s.label(item);
        return clientPixel(s.tree, p, {r.left + 1, r.top + r.height() / 2});
    };
    const Color highlight = System::sysColor(COLOR_HIGHLIGHT), window = System::sysColor(COLOR_WINDOW);
    Picture p = Env::render(s.tree);
    EXPECT_EQ(labelPixel(p, s.north), highlight);
    EXPECT_EQ(labelPixel(p, s.oslo), window);

    // Allowed, the click selects by mouse.
    s.form.refuseSelection = false;
    s.form.events.clear();
    // Enough time passes that this click, on the same spot as the last, isn't taken as the second
    // half of a double click.
    env.advance(1000);
    env.click(s.tree, s.onLabel(s.oslo));
    EXPECT_EQ(s.form.events, (Events{"changing North>Oslo mouse", "changed North>Oslo mouse"}));
    p = Env::render(s.tree);
    EXPECT_EQ(labelPixel(p, s.north), window);
    EXPECT_EQ(labelPixel(p, s.oslo), highlight);

    // Keys move by keyboard: Down, Up, End, Home, Left to the parent, Right into the children.
    struct Move {
        uint32_t vk;
        TreeItem to;
    };
    // Each move starts where the one before ended, beginning at Oslo, so their order matters.
    // South is collapsed and its placeholder is skipped. Right on the expanded North goes to its
    // first child, Left on the childless Oslo goes to its parent, and a page covers all the rows.
    const Move moves[] = {{VK_DOWN, s.bergen}, {VK_DOWN, s.south}, {VK_UP, s.bergen}, {VK_END, s.teams},
                          {VK_HOME, s.regions}, {VK_DOWN, s.north}, {VK_RIGHT, s.oslo}, {VK_LEFT, s.north},
                          {VK_NEXT, s.teams}, {VK_PRIOR, s.regions}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.vk);
        // Both texts are read before the key is pressed, because the selection has moved by the
        // time the events are compared.
        const std::string from = s.tree.itemText(s.tree.selectedItem()), to = s.tree.itemText(m.to);
        s.form.events.clear();
        env.key(m.vk);
        EXPECT_EQ(s.form.events, (Events{"changing " + from + ">" + to + " keyboard", "changed " + from + ">" + to + " keyboard"}));
        EXPECT_EQ(s.tree.selectedItem(), m.to);
    }
    // Refused, a key leaves the selection too.
    s.form.refuseSelection = true;
    s.form.events.clear();
    env.key(VK_DOWN);
    EXPECT_EQ(s.form.events, (Events{"changing Regions>North keyboard"}));
    // The last move of the table ended on Regions, and there the selection has to stay.
    EXPECT_EQ(s.tree.selectedItem(), s.regions);
}

TEST(TreeControl, TheProgramsSelectionAsksAndReportsAndCanBeRefused) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    // Selecting the selected item succeeds without a question, so the event list at the end holds
    // Oslo's pair only once.
    EXPECT_TRUE(s.tree.selectItem(s.oslo));  // already selected: nothing to ask
    s.form.refuseSelection = true;
    EXPECT_FALSE(s.tree.selectItem(s.teams));
    EXPECT_EQ(s.tree.selectedItem(), s.oslo);
    s.form.refuseSelection = false;
    // Handle 0 clears the selection. This is a change like others, asked about and then reported.
    ASSERT_TRUE(s.tree.selectItem(0));
    EXPECT_EQ(s.tree.selectedItem(), 0);
    // Selecting an item under a collapsed one expands its way there, without notifications.
    ASSERT_TRUE(s.tree.selectItem(s.placeholder));
    EXPECT_EQ(s.tree.itemState(s.south, TVIS_EXPANDED), TVIS_EXPANDED);
    // The refused change to Teams has a "changing" without a "changed". The placeholder's text is
    // empty, hence the blank after "none>", and no expansion of South is listed.
    EXPECT_EQ(s.form.events, (Events{"changing none>Oslo unknown", "changed none>Oslo unknown",
                                     "changing Oslo>Teams unknown", "changing Oslo>none unknown",
                                     "changed Oslo>none unknown", "changing none> unknown", "changed none> unknown"}));
}

// The user's ways to expand and collapse, each on the scene afresh.
TEST(TreeControl, UserExpansionsAskFirstAndAProgramsExpandAsksNothing) {
    Env env;
    struct Case {
        const char* what;
        bool southSelected;  // else North
        std::function<void(Env&, TreeScene&)> act;
        Events allowed;
        bool southExpanded, northExpanded;  // after an allowed one
    };
    // The button sits in the 19 pixel column just left of the label. For South, one level down,
    // the label starts at 38, so the point is 38 - 19 + 9 = 28, the middle of the column.
    const auto buttonOf = [](TreeScene& s, TreeItem item) {
        Rect r;
        s.tree.itemRect(item, r, true);
        return Point{r.left - 19 + 9, r.top + r.height() / 2};
    };
    const Case cases[] = {
        {"the + key", true, [](Env& e, TreeScene&) { e.key(VK_ADD); }, {"expanding South expand", "expanded South expand"}, true, true},
        {"the Right key", true, [](Env& e, TreeScene&) { e.key(VK_RIGHT); }, {"expanding South expand", "expanded South expand"}, true, true},
        {"the button", false, [&](Env& e, TreeScene& s) { e.click(s.tree, buttonOf(s, s.south)); },
         {"expanding South expand", "expanded South expand"}, true, true},
        {"a double click", false, [](Env& e, TreeScene& s) { e.dblClick(s.tree, s.onLabel(s.south)); },
         {"changing North>South mouse", "changed North>South mouse", "expanding South expand", "expanded South expand"},
         true, true},
        {"the - key", false, [](Env& e, TreeScene&) { e.key(VK_SUBTRACT); }, {"expanding North collapse", "expanded North collapse"}, false, false},
        {"the Left key", false, [](Env& e, TreeScene&) { e.key(VK_LEFT); }, {"expanding North collapse", "expanded North collapse"}, false, false},
        {"the * key on Regions", false,
         [](Env& e, TreeScene& s) {
             // The selection made here adds events of its own, so they are cleared again. Regions
             // and North are already expanded, which leaves South as the only item the key has to
             // ask about.
             s.tree.selectItem(s.regions);
             s.form.events.clear();
             e.key(VK_MULTIPLY);
         },
         {"expanding South expand", "expanded South expand"}, true, true},
    };
    for (const bool refuse : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (refuse ? ", refused" : ", allowed"));
            TreeScene s;
            ASSERT_TRUE(s.build());
            s.tree.setFocus();
            ASSERT_TRUE(s.tree.selectItem(c.southSelected ? s.south : s.north));
            s.form.events.clear();
            s.form.refuseExpansion = refuse;
            c.act(env, s);
            // Anything the control has left to a timer gets its chance to run before the events
            // are compared.
            env.advance(1000);
            Events expect = c.allowed;
            // This relies on each list ending with its one "expanded" entry. The selection events
            // of the double click stay, because only expansions are refused here.
            if (refuse) expect.pop_back();  // asked, never reported
            EXPECT_EQ(s.form.events, expect);
            // Refused, both items keep the state the scene gave them: South collapsed, North
            // expanded.
            EXPECT_EQ(s.tree.itemState(s.south, TVIS_EXPANDED) != 0, refuse ? false : c.southExpanded);
            EXPECT_EQ(s.tree.itemState(s.north, TVIS_EXPANDED) != 0, refuse ? true : c.northExpanded);
            Rect r;
            // itemRect fails for an item under a collapsed one, so the placeholder has a rectangle
            // exactly when South is open.
            EXPECT_EQ(s.tree.itemRect(s.placeholder, r, false), !refuse && c.southExpanded);
        }
    }
    // The program's expand and collapse ask and report nothing.
    TreeScene s;
    ASSERT_TRUE(s.build());
    s.form.events.clear();
    env.log().clear();
    // The result tells whether the state changed: expanding twice gives true and then false, and
    // the toggle after that collapses South again.
    EXPECT_TRUE(s.tree.expand(s.south, TVE_EXPAND));
    EXPECT_FALSE(s.tree.expand(s.south, TVE_EXPAND));  // already
    EXPECT_TRUE(s.tree.expand(s.south, TVE_TOGGLE));
    EXPECT_FALSE(s.tree.expand(s.teams, TVE_EXPAND));  // no children
    EXPECT_TRUE(s.form.events.empty());
    EXPECT_EQ(env.log().count(Log::Entry::Sent, WM_NOTIFY), 0);
}

// What the tree applet does: the expanding handler replaces the placeholder by the real
// children, and the control then expands the item itself.
TEST(TreeControl, AnExpandingHandlerMayReplaceThePlaceholderBeforeTheItemExpands) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    s.tree.setFocus();
    ASSERT_TRUE(s.tree.selectItem(s.south));
    TreeItem rome = 0;
    s.form.then = [&](const TreeNotify& n) {
        // The callback runs for deletions as well, and the next line causes one, so without this
        // check the handler would enter itself again.
        if (n.hdr.code != TVN_ITEMEXPANDING) return;
        s.tree.deleteItem(s.placeholder);
        rome = s.add(s.south, "Rome", 8);
        s.add(s.south, "Lima", 9);
    };
    s.form.events.clear();
    env.key(VK_ADD);
    // The question is recorded before the handler's work, and the placeholder's deletion falls
    // between question and report. The control must look at the children again after asking, not
    // rely on what it saw before.
    EXPECT_EQ(s.form.events, (Events{"expanding South expand", "delete #6", "expanded South expand"}));
    EXPECT_FALSE(s.tree.isItem(s.placeholder));
    Rect r;
    EXPECT_TRUE(s.tree.itemRect(rome, r, false));
    EXPECT_EQ(childTexts(s.tree, s.south), "Rome/8 Lima/9");
    // A handler that leaves no children: nothing to expand, nothing reported.
    s.tree.expand(s.south, TVE_COLLAPSE);
    s.form.then = [&](const TreeNotify& n) {
        // childItem gives the first child each time, so the second call finds Lima once Rome is
        // gone.
        if (n.hdr.code == TVN_ITEMEXPANDING) s.tree.deleteItem(s.tree.childItem(s.south)), s.tree.deleteItem(s.tree.childItem(s.south));
    };
    s.form.events.clear();
    env.key(VK_ADD);
    EXPECT_EQ(s.form.events, (Events{"expanding South expand", "delete #8", "delete #9"}));
    EXPECT_EQ(s.tree.itemState(s.south, TVIS_EXPANDED), 0u);
}

TEST(TreeControl, ACollapseThatHidesTheSelectionSelectsTheCollapsedItem) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    s.form.events.clear();
    // The form is still asked, but its refusal has no effect: Oslo is about to be hidden, and the
    // selection must not stay on an item that can't be seen.
    s.form.refuseSelection = true;  // cannot keep a hidden selection
    EXPECT_TRUE(s.tree.expand(s.regions, TVE_COLLAPSE));
    // The selection goes to the item that was collapsed, not to Oslo's direct parent North, which
    // is hidden too.
    EXPECT_EQ(s.tree.selectedItem(), s.regions);
    EXPECT_EQ(s.form.events, (Events{"changing Oslo>Regions unknown", "changed Oslo>Regions unknown"}));
}

TEST(TreeControl, DeletingAParentReportsEveryChildDeepestFirstThenTheParent) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(s.tree.selectItem(s.bergen));
    s.form.events.clear();
    env.log().clear();
    // Regions is deleted with all that is below it, including the selected Bergen, so the
    // selection has to leave the whole branch: it goes to Teams, the next sibling of Regions.
    ASSERT_TRUE(s.tree.deleteItem(s.regions));
    // The selection goes first (to the next sibling), then the items, each with its data.
    EXPECT_EQ(s.form.events, (Events{"changing Bergen>Teams unknown", "changed Bergen>Teams unknown", "delete #3",
                                     "delete #4", "delete #2", "delete #6", "delete #5", "delete #1"}));
    // Two notifications for the selection and six for the items, one for each.
    EXPECT_EQ(env.log().count(Log::Entry::Sent, WM_NOTIFY), 8);
    EXPECT_EQ(s.tree.count(), 1);
    EXPECT_EQ(s.tree.rootItem(), s.teams);
    // A selected item without siblings passes the selection to its parent; the last one to none.
    const TreeItem a = s.add(s.teams, "Alpha", 10);
    ASSERT_TRUE(s.tree.selectItem(a));
    s.form.events.clear();
    ASSERT_TRUE(s.tree.deleteItem(a));
    EXPECT_EQ(s.form.events, (Events{"changing Alpha>Teams unknown", "changed Alpha>Teams unknown", "delete #10"}));
    s.form.events.clear();
    // TVI_ROOT stands for the whole tree, of which only Teams is left.
    ASSERT_TRUE(s.tree.deleteItem(TVI_ROOT));
    EXPECT_EQ(s.form.events, (Events{"changing Teams>none unknown", "changed Teams>none unknown", "delete #7"}));
    EXPECT_EQ(s.tree.count(), 0);
}

TEST(TreeControl, DestroyingTheControlReportsEveryItem) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    ASSERT_TRUE(s.tree.selectItem(s.oslo));
    s.form.events.clear();
    s.tree.destroy();
    // Unlike a deletion, this sends no selection events although Oslo is selected. Teams goes
    // before the Regions branch, and within the branch children still go before their parents.
    EXPECT_EQ(s.form.events, (Events{"delete #7", "delete #3", "delete #4", "delete #2", "delete #6", "delete #5", "delete #1"}));
}

TEST(TreeControl, APressAndAMoveBeyondTheDragDistanceBeginADrag) {
    Env env;
    env.system.setMetric(SM_CXDRAG, 6);
    env.system.setMetric(SM_CYDRAG, 3);
    struct Case {
        int dx, dy;
        bool drags;
    };
    // The distance must be exceeded in one direction, not merely reached: 6 across or 3 down is
    // still a click, 7 across or 4 up is a drag. The sign doesn't matter.
    const Case cases[] = {{6, 0, false}, {0, 3, false}, {-6, -3, false}, {7, 0, true}, {0, -4, true}, {-7, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        TreeScene s;
        ASSERT_TRUE(s.build());
        ASSERT_TRUE(s.tree.selectItem(s.north));
        s.form.events.clear();
        const Point at = s.onLabel(s.bergen);
        env.press(s.tree, at);
        env.move(s.tree, {at.x + c.dx, at.y + c.dy});
        env.move(s.tree, {at.x + c.dx, at.y + c.dy});  // a drag begins once
        env.release(s.tree, {at.x + c.dx, at.y + c.dy});
        env.advance(1000);
        // The drag event carries the point of the press, not the one where the distance was
        // passed, so the expected text is made from the starting point.
        const std::string where = std::to_string(at.x) + "," + std::to_string(at.y);
        // A drag selects nothing; a press without one selects at its release.
        const Events expect = c.drags ? Events{"drag Bergen " + where}
                                      : Events{"changing North>Bergen mouse", "changed North>Bergen mouse"};
        EXPECT_EQ(s.form.events, expect);
    }
    // A press beside the items drags nothing.
    TreeScene s;
    ASSERT_TRUE(s.build());
    s.form.events.clear();
    Rect row;
    ASSERT_TRUE(s.tree.itemRect(s.teams, row, false));
    const Point below{30, row.bottom + 20};
    env.press(s.tree, below);
    // 30 pixels is far beyond the drag distance, so the lack of an item under the press is the
    // only thing that prevents a drag.
    env.move(s.tree, {below.x + 30, below.y});
    env.release(s.tree, {below.x + 30, below.y});
    EXPECT_TRUE(s.form.events.empty());
}

TEST(TreeControl, AKeptHandleOfADeletedItemAnswersNoItem) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    // The handle is copied first and used after its item is gone. Each method must then fail or
    // give an empty answer, and none may notify the parent.
    const TreeItem kept = s.oslo;
    ASSERT_TRUE(s.tree.deleteItem(kept));
    s.form.events.clear();
    TreeControl& t = s.tree;
    EXPECT_FALSE(t.isItem(kept));
    EXPECT_EQ(t.itemText(kept), "");
    EXPECT_EQ(t.itemData(kept), 0u);
    EXPECT_EQ(t.itemState(kept, ~0u), 0u);
    EXPECT_EQ(t.parentItem(kept), 0);
    EXPECT_EQ(t.nextSibling(kept), 0);
    EXPECT_EQ(t.prevSibling(kept), 0);
    EXPECT_EQ(t.childItem(kept), 0);
    EXPECT_FALSE(t.hasChildren(kept));
    int image = 0, selected = 0;
    EXPECT_FALSE(t.itemImage(kept, image, selected));
    // The variable was 0 before the call, so a failed itemImage does write its outputs, setting
    // the image to -1.
    EXPECT_EQ(image, -1);
    EXPECT_FALSE(t.setItemText(kept, "Oslo"));
    EXPECT_FALSE(t.setItemData(kept, 3));
    EXPECT_FALSE(t.setItemImage(kept, 1, 1));
    EXPECT_FALSE(t.setItemState(kept, TVIS_DROPHILITED, TVIS_DROPHILITED));
    EXPECT_FALSE(t.expand(kept, TVE_EXPAND));
    EXPECT_FALSE(t.selectItem(kept));
    EXPECT_FALSE(t.ensureVisible(kept));
    EXPECT_FALSE(t.deleteItem(kept));
    Rect r;
    EXPECT_FALSE(t.itemRect(kept, r, true));
    EXPECT_EQ(t.insertItem({kept, TVI_LAST, "orphan"}), 0);
    EXPECT_TRUE(s.form.events.empty());
    // Handles are never given again: not after a deletion, not after the tree was emptied.
    TreeItem highest = s.teams;
    ASSERT_TRUE(t.deleteAllItems());
    for (int i = 0; i < 20; ++i) {
        const TreeItem made = s.add(0, "again", 1);
        // Each handle must be greater than the one before. Because they only grow, a kept handle
        // can't come to name some later item by chance.
        EXPECT_GT(made, highest);
        highest = made;
    }
    EXPECT_FALSE(t.isItem(kept));
}

TEST(TreeControl, HitTestNamesThePlaceOfAPoint) {
    Env env;
    TreeScene s;
    ASSERT_TRUE(s.build());
    // These are label rectangles, while the one for Teams below spans its row. The points of the
    // cases are offsets from them.
    const Rect oslo = s.label(s.oslo), north = s.label(s.north);
    Rect last;
    ASSERT_TRUE(s.tree.itemRect(s.teams, last, false));
    const Rect client = s.tree.clientRect();
    struct Case {
        const char* what;
        Point at;
        TreeItem item;
        uint32_t flags;
    };
    // Oslo's label starts at 57, after three columns of 19. So 5 pixels left of it is Oslo's own
    // column, empty as Oslo has no children, and x 3 is the root's column. The client's right and
    // bottom edges are the first coordinates outside it, so the last point sets two flags at once.
    const Case cases[] = {
        {"label", {oslo.left + 2, oslo.top + 3}, s.oslo, TVHT_ONITEMLABEL},
        {"right of the label", {oslo.right + 5, oslo.top + 3}, s.oslo, TVHT_ONITEMRIGHT},
        {"the own column: no button", {oslo.left - 5, oslo.top + 3}, s.oslo, TVHT_ONITEMINDENT},
        {"an ancestor's column", {3, oslo.top + 3}, s.oslo, TVHT_ONITEMINDENT},
        {"the button", {north.left - 10, north.top + north.height() / 2}, s.north, TVHT_ONITEMBUTTON},
        {"below the items", {20, last.bottom + 4}, 0, TVHT_NOWHERE},
        {"above", {20, -1}, 0, TVHT_ABOVE},
        {"left", {-1, 5}, 0, TVHT_TOLEFT},
        {"below and right", {client.right, client.bottom}, 0, TVHT_BELOW | TVHT_TORIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreeHit hit = s.tree.hitTest(c.at);
        EXPECT_EQ(hit.item, c.item);
        EXPECT_EQ(hit.flags, c.flags);
    }
}

// The control's own virtuals hear first: an override that answers keeps the parent out of it.
class OwnAnswers : public TreeControl {
public:
    std::vector<std::string> heard;

protected:
    bool onSelChanging(TreeItem oldItem, TreeItem newItem, uint32_t action) override {
        heard.push_back("changing");
        // True refuses the change. Otherwise the base class decides, and it is the base call that
        // asks the parent; leaving it out would silence the form's "changing" events.
        return newItem == refused || TreeControl::onSelChanging(oldItem, newItem, action);
    }
    // The base isn't called, so the parent never hears of a deletion.
    void onDeleteItem(TreeItem, uintptr_t data) override { heard.push_back("delete " + std::to_string(data)); }

public:
    // While this is 0, a change to no item is refused too, because that change has 0 as its new
    // item.
    TreeItem refused = 0;
};

TEST(TreeControl, NotificationsReachTheControlsOwnVirtualsBeforeTheParent) {
    Env env;
    TreeForm form;
    ASSERT_TRUE(form.make());
    OwnAnswers tree;
    ASSERT_TRUE(tree.create(kTreeStyle, {0, 0, 200, 200}, &form, 11003));
    form.tree = &tree;
    const TreeItem a = tree.insertItem({TVI_ROOT, TVI_LAST, "Alpha", 0, 0, 1});
    const TreeItem b = tree.insertItem({TVI_ROOT, TVI_LAST, "Bravo", 0, 0, 2});
    tree.refused = b;
    EXPECT_TRUE(tree.selectItem(a));
    EXPECT_FALSE(tree.selectItem(b));
    EXPECT_EQ(form.events, (Events{"changing none>Alpha unknown", "changed none>Alpha unknown"}));
    ASSERT_TRUE(tree.deleteItem(b));
    // Two selections were tried, so "changing" is there twice. Deleting Bravo adds no third, since
    // Alpha holds the selection.
    EXPECT_EQ(tree.heard, (std::vector<std::string>{"changing", "changing", "delete 2"}));
    EXPECT_EQ(form.events.size(), 2u);
    // The control is ended while the object is still whole. Called from the base class's
    // destructor, a virtual function would no longer reach the override above.
    tree.destroy();
}

// A parent may end the control inside its notification; the control asks nothing more of itself.
TEST(TreeControl, AParentMayDestroyTheControlInsideANotification) {
    Env env;
    for (const int code : {TVN_SELCHANGING, TVN_SELCHANGED, TVN_ITEMEXPANDING, TVN_DELETEITEM, TVN_BEGINDRAG}) {
        SCOPED_TRACE(code);
        TreeForm form;
        ASSERT_TRUE(form.make());
        // The control is held by pointer so that the handler can delete the object itself, not
        // just its window, while one of its methods is still running.
        auto tree = std::make_unique<TreeControl>();
        ASSERT_TRUE(tree->create(kTreeStyle, {0, 0, 200, 200}, &form, 11004));
        form.tree = tree.get();
        const TreeItem a = tree->insertItem({TVI_ROOT, TVI_LAST, "Alpha", 0, 0, 1});
        const TreeItem b = tree->insertItem({a, TVI_LAST, "Bravo", 0, 0, 2});
        tree->insertItem({b, TVI_LAST, "Charlie", 0, 0, 3});
        tree->setFocus();
        Rect r;
        ASSERT_TRUE(tree->itemRect(a, r, true));
        const Point at{r.left + 3, r.top + 3};
        form.then = [&](const TreeNotify& n) {
            if (n.hdr.code != code) return;
            // The form's plain pointer is cleared first, so that it never points at a deleted
            // control.
            form.tree = nullptr;
            tree.reset();
        };
        switch (code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED: env.click(*tree, at); break;
        case TVN_ITEMEXPANDING:
            // The key acts on the selected item. This selection sends notifications of its own,
            // but their codes differ from the awaited one, so the handler lets them pass.
            tree->selectItem(a);
            env.key(VK_MULTIPLY);
            break;
        // The deepest item, Charlie, is reported first, so the control disappears with Bravo and
        // Alpha still to be deleted.
        case TVN_DELETEITEM: tree->deleteItem(a); break;
        case TVN_BEGINDRAG:
            env.press(*tree, at);
            env.move(*tree, {at.x + 20, at.y});
            break;
        }
        EXPECT_EQ(tree, nullptr);
        // In the drag case the button is still down and its control is gone, so the release goes
        // to the form. The second that follows would bring out a timer the control had left
        // behind.
        env.release(form, {1, 1});
        env.advance(1000);
    }
}

TEST(TreeControl, EnsureVisibleScrollsBothWaysAndScrollToLeftEdgeGoesBack) {
    Env env;
    TreeForm form;
    ASSERT_TRUE(form.make());
    TreeControl tree;
    ASSERT_TRUE(tree.create(kTreeStyle, {0, 0, 120, 100}, &form, 11007));
    form.tree = &tree;
    TreeItem parent = TVI_ROOT;
    // Each item becomes the parent of the next, five levels in all, so the item added after them
    // stands on the sixth.
    for (int i = 0; i < 5; ++i) parent = tree.insertItem({parent, TVI_LAST, "level " + std::to_string(i)});
    const TreeItem deep = tree.insertItem({parent, TVI_LAST, "a long text of a deep item"});
    TreeItem last = 0;
    // Thirty rows are far more than the 100 pixel high control can show, so reaching the last one
    // needs a scroll.
    for (int i = 0; i < 30; ++i) last = tree.insertItem({TVI_ROOT, TVI_LAST, "row " + std::to_string(i)});
    const Rect client = tree.clientRect();
    Rect r;
    ASSERT_FALSE(tree.itemRect(deep, r, true));  // under collapsed items
    ASSERT_TRUE(tree.ensureVisible(deep));
    EXPECT_TRUE(form.events.empty());  // its ancestors expand without notifications
    // The label, wider than the client, is scrolled to start at the left edge.
    ASSERT_TRUE(tree.itemRect(deep, r, true));
    EXPECT_EQ(r.left, 0);
    const int width = r.width();
    EXPECT_GT(width, client.width());
    tree.scrollToLeftEdge();
    ASSERT_TRUE(tree.itemRect(deep, r, true));
    // The sideways scroll is back at 0, which puts the label after six columns: 6 * 19 = 114.
    EXPECT_EQ(r.left, 6 * 19);  // after its five ancestors' columns and its own
    EXPECT_EQ(r.width(), width);
    // Down to the last row: shown, not scrolled across.
    ASSERT_TRUE(tree.ensureVisible(last));
    ASSERT_TRUE(tree.itemRect(last, r, true));
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
    // A top-level item has one column, so its label starts at 19 and the view needn't move
    // sideways.
    EXPECT_EQ(r.left, 19);
    // Selecting scrolls the same way.
    ASSERT_TRUE(tree.selectItem(deep));
    ASSERT_TRUE(tree.itemRect(deep, r, true));
    EXPECT_EQ(r.left, 0);
    EXPECT_GE(r.top, 0);
    tree.scrollToLeftEdge();
    ASSERT_TRUE(tree.itemRect(deep, r, true));
    EXPECT_EQ(r.left, 6 * 19);
    // The hit test must take the scroll into account just as itemRect does, or the two would
    // disagree about this point.
    EXPECT_EQ(tree.hitTest({r.left + 2, r.top + 2}).item, deep);
}

TEST(TreeControl, LinesAtTheRootGiveTheTopItemsAColumn) {
    Env env;
    TreeScene s;
    // Without this style the top items have no column to their left, so their labels start at 0.
    ASSERT_TRUE(s.build(kTreeStyle & ~TVS_LINESATROOT));
    Rect r;
    ASSERT_TRUE(s.tree.itemRect(s.regions, r, true));
    EXPECT_EQ(r.left, 0);
    // No button at the top without the column: a press there selects.
    EXPECT_EQ(s.tree.hitTest({2, r.top + 2}).flags, TVHT_ONITEMLABEL);
    // The style is added to the living control, and the layout has to follow: Regions moves right
    // by one column, and x 9, the middle of that column, is now its button.
    s.tree.modifyStyle(0, TVS_LINESATROOT);
    ASSERT_TRUE(s.tree.itemRect(s.regions, r, true));
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(s.tree.hitTest({9, r.top + 2}).flags, TVHT_ONITEMBUTTON);
}

TEST(TreeControl, TakesTheArrowKeysInADialog) {
    Env env;
    class Dialog : public TreeForm {
    protected:
        // Each message is offered to the dialog's navigation first, which would otherwise use the
        // arrow keys to move the focus within a group.
        bool preTranslateMessage(Message& m) override { return isDialogMessage(this, m, 0); }
    };
    Dialog dlg;
    ASSERT_TRUE(dlg.make());
    TreeControl tree;
    ASSERT_TRUE(tree.create(kTreeStyle | WS_TABSTOP | WS_GROUP, {0, 0, 200, 100}, &dlg, 11005));
    TreeControl other;
    // Without WS_GROUP this control belongs to the group that the first tree starts, so a Down
    // taken by the dialog could move the focus here.
    ASSERT_TRUE(other.create(kTreeStyle | WS_TABSTOP, {0, 110, 200, 200}, &dlg, 11006));
    dlg.tree = &tree;
    // This answer is what makes the dialog leave the arrows to the tree. Tab isn't part of it, so
    // Tab still moves to the next control.
    EXPECT_EQ(tree.sendMessage(WM_GETDLGCODE), DLGC_WANTARROWS);
    const TreeItem a = tree.insertItem({TVI_ROOT, TVI_LAST, "Alpha"});
    const TreeItem b = tree.insertItem({TVI_ROOT, TVI_LAST, "Bravo"});
    Rect r;
    ASSERT_TRUE(tree.itemRect(a, r, true));
    env.click(tree, {r.left + 3, r.top + 3});
    EXPECT_EQ(Window::focus(), &tree);
    env.key(VK_DOWN);
    EXPECT_EQ(Window::focus(), &tree);
    EXPECT_EQ(tree.selectedItem(), b);
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), &other);
}

}  // namespace
}  // namespace tree_behaviour
}  // namespace ovui::test
