// The applet level: controls and their types and styles, list columns, drilldowns, sizes,
// trees, method menus, charts and toggles; pick lists and pick maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "datamgr/repository/def_store.h"
#include "datamgr/tests/store_test_util.h"

namespace {

// Each test runs on a fixture object of its own, so m_store is opened anew on the ui_applets
// repository and no applet loaded by one test is seen by another.
class AppletLoaderTest : public storetest::StoreTest {
protected:
    // A fatal failure here makes the framework skip the test body, so a repository that does not
    // open is reported once and not as a series of missing applets.
    void SetUp() override { ASSERT_EQ(m_store.OpenRepository(storetest::Fixture("ui_applets")), 0); }

    // Loads an applet and reports the store's first message when that fails. It uses EXPECT
    // because ASSERT returns without a value and cannot stand in a function that returns one. The
    // caller therefore checks the pointer before it reads through it.
    COVUdfFrame* Applet(const std::string& name) {
        COVUdfFrame* applet = nullptr;
        EXPECT_EQ(m_store.GetFrameDef(name, applet), 0) << storetest::FirstMessage(m_store);
        return applet;
    }

    COVDefStore m_store;
};

// Searches front to back and compares the name exactly, so a control is found only under the
// spelling its record gave it, as with "appletTITLE". Returns null when no item has the name; the
// pointer is borrowed from the array's unique_ptr.
const COVUdfField* Named(const std::vector<std::unique_ptr<COVUdfField>>& items, const std::string& name) {
    for (const auto& item : items)
        if (item->m_name == name) return item.get();
    return nullptr;
}

TEST_F(AppletLoaderTest, ControlsTakeTheirTypesAndStyles) {
    COVUdfFrame* applet = Applet("Control Applet");
    ASSERT_NE(applet, nullptr);
    struct Case {
        const char* control;
        int type;
        uint32_t style;
        int justification;
    };
    // Styles are compared as whole values, so a bit too many fails a row just as a missing one
    // does. The table names all 16 controls that the next test counts; a control added to the
    // applet needs both changed.
    const Case cases[] = {
        {"Title Label", OV_FIELD_LABEL, OV_WS_CHILD, 0},
        {"appletTITLE", OV_FIELD_APPLET_TITLE, OV_WS_CHILD | OV_BS_OWNERDRAW, 0},  // the name in any case
        {"Text", OV_FIELD_TEXTBOX, OV_WS_CHILD | OV_ES_AUTOHSCROLL | OV_WS_TABSTOP, 2},
        // Both edit switches: the first wins.
        {"Multi", OV_FIELD_MULTILINE,
         OV_WS_CHILD | OV_ES_MULTILINE | OV_ES_WANTRETURN | OV_ES_AUTOVSCROLL | OV_WS_VSCROLL, 0},
        {"Fixed", OV_FIELD_NOEDIT, OV_WS_CHILD, 0},
        {"Drawn Button", OV_FIELD_PUSHBUTTON, OV_WS_CHILD | OV_WS_GROUP | OV_BS_OWNERDRAW, 0},
        {"Plain Button", OV_FIELD_PUSHBUTTON, OV_WS_CHILD, 0},
        {"Combo", OV_FIELD_COMBOBOX, OV_WS_CHILD, 0},
        {"Active", OV_FIELD_ACTIVEX, OV_WS_CHILD, 1},
        {"Other", OV_FIELD_OTHER, OV_WS_CHILD, 0},  // "Button" is no type; "middle" no justification
        {"Check", OV_FIELD_CHECKBOX, OV_WS_CHILD, 0},
        {"Box", OV_FIELD_GROUP, OV_WS_CHILD, 0},
        {"Tree", OV_FIELD_TREE, OV_WS_CHILD, 0},
        {"Image", OV_FIELD_IMAGE, OV_WS_CHILD, 0},
        {"Grid", OV_FIELD_LIST, OV_WS_CHILD, 0},
        {"Early", OV_FIELD_TEXTBOX, OV_WS_CHILD, 0},
    };
    for (const auto& c : cases) {
        const COVUdfField* control = Named(applet->m_controls, c.control);
        // Ends the test at the first unknown control, because the checks after it read through the
        // pointer.
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(control->m_type, c.type) << c.control;
        EXPECT_EQ(control->m_style, c.style) << c.control;
        EXPECT_EQ(control->m_justification, c.justification) << c.control;
    }
    // Named is read through without a check from here on: the loop has already asserted that
    // "Combo" and "Text" exist.
    EXPECT_EQ(Named(applet->m_controls, "Combo")->m_sorted, 1);
    EXPECT_EQ(Named(applet->m_controls, "Text")->m_hidden, 0);
    EXPECT_EQ(Named(applet->m_controls, "Combo")->m_hidden, 1);  // no "Visible = Y"
    EXPECT_EQ(applet->m_insertPosition, 2);                     // "last"
}

TEST_F(AppletLoaderTest, ControlsAreOrderedBySequence) {
    COVUdfFrame* applet = Applet("Control Applet");
    ASSERT_NE(applet, nullptr);
    // Fatal because front() on an empty array is undefined.
    ASSERT_EQ(applet->m_controls.size(), 16u);
    EXPECT_EQ(applet->m_controls.front()->m_name, "Early");  // sequence 0
    // Starts at 1 to compare each control with the one before it. The comparison is strict, so two
    // controls with the same sequence number would fail too.
    for (size_t i = 1; i < applet->m_controls.size(); ++i)
        EXPECT_LT(applet->m_controls[i - 1]->m_sequence, applet->m_controls[i]->m_sequence);
    const COVUdfField* early = applet->m_controls.front().get();
    EXPECT_EQ(early->m_left, 10);
    EXPECT_EQ(early->m_top, 20);
    EXPECT_EQ(early->m_width, 30);
    EXPECT_EQ(early->m_height, 40);
    // at() throws for a missing key where operator[] would need a map that can be changed and
    // would add an empty entry; the framework reports the exception as a failure of this test.
    EXPECT_EQ(early->m_userProps.at("Mode"), "2");  // the later value replaces the earlier
}

TEST_F(AppletLoaderTest, ListColumnsReadTheirValuesInSequenceOrder) {
    COVUdfFrame* applet = Applet("List Applet");
    ASSERT_NE(applet, nullptr);
    EXPECT_EQ(applet->m_alphaTabField, "Name");
    EXPECT_EQ(applet->m_showTotals, 0);
    EXPECT_EQ(applet->m_totalsAllowed, 1);
    EXPECT_EQ(applet->m_multiLineRows, 0);
    // Comparing the whole list of names shows a missing, doubled or misplaced column in one
    // message. The indexes used further down rest on this order: 0 is "First", 1 "Second" and 2
    // "Second Again".
    CStringArray order;
    for (const auto& column : applet->m_listColumns) order.push_back(column->m_name);
    EXPECT_EQ(order, (CStringArray{"First", "Second", "Second Again", "Third"}));

    const COVUdfField* first = applet->m_listColumns[0].get();
    EXPECT_EQ(first->m_fieldName, "Name");
    EXPECT_EQ(first->m_caption, "Name");
    EXPECT_EQ(first->m_type, OV_FIELD_MULTILINE);  // the edit switch on a text box
    EXPECT_EQ(first->m_justification, 2);
    EXPECT_EQ(first->m_totalColumn, 1);
    EXPECT_EQ(first->m_width, 150);
    EXPECT_EQ(first->m_hidden, 0);
    EXPECT_EQ(first->m_userProps.at("Sort"), "Y");
    const COVUdfField* second = applet->m_listColumns[1].get();
    EXPECT_EQ(second->m_type, OV_FIELD_CHECKBOX);
    EXPECT_EQ(second->m_bitmapColumn, 1);
    EXPECT_EQ(second->m_bitmapName, "Check");
    EXPECT_EQ(second->m_hidden, 1);
    EXPECT_EQ(applet->m_listColumns[2]->m_hidden, 1);
    // No insert and no update make every column read-only, whatever its own value.
    for (const auto& column : applet->m_listColumns) EXPECT_EQ(column->m_readOnly, 1) << column->m_name;

    // The counterpart to the applet above: here the column stays writable, which shows that the
    // read-only flag is not simply set on every list column.
    COVUdfFrame* open = Applet("Open List Applet");
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->m_listColumns.size(), 1u);
    EXPECT_EQ(open->m_listColumns[0]->m_readOnly, 0);
    EXPECT_EQ(open->m_showTotals, 1);
}

TEST_F(AppletLoaderTest, DrilldownsTakeTheirDefaults) {
    COVUdfFrame* applet = Applet("Drill Applet");
    ASSERT_NE(applet, nullptr);
    struct Case {
        const char* name;
        const char* view;
        const char* destField;
        int16_t visibility;
    };
    // In sequence order.
    const Case cases[] = {
        {"To View", "Contact List View", "Account Id", OV_VIS_MANAGER},
        {"To Same", "Drill Down To Same View", "Id", OV_VIS_ALL},  // a component without a view; a source without a field
        {"Plain", "", "", OV_VIS_NOT_GIVEN},                       // "manager" is no visibility word
    };
    // Fatal so that the index below stays inside both the loaded array and the table. The rows are
    // matched by position, which also checks the order of the drilldowns.
    ASSERT_EQ(applet->m_drilldowns.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const COVDrilldownDef& d = *applet->m_drilldowns[i];
        EXPECT_EQ(d.m_name, cases[i].name);
        EXPECT_EQ(d.m_viewName, cases[i].view) << d.m_name;
        EXPECT_EQ(d.m_destField, cases[i].destField) << d.m_name;
        EXPECT_EQ(d.m_visibility, cases[i].visibility) << d.m_name;
    }
    ASSERT_EQ(applet->m_drilldowns[0]->m_dynDestinations.size(), 1u);
    // The dynamic destination refers to another drilldown by its name: "To Same" is the second row
    // of the table above. Its own name and its value are both "Big", so these two checks would not
    // notice if the loader swapped them.
    const COVDynDrilldownDef& dyn = *applet->m_drilldowns[0]->m_dynDestinations[0];
    EXPECT_EQ(dyn.m_destDrilldown, "To Same");
    EXPECT_EQ(dyn.m_fieldName, "Type");
    EXPECT_EQ(dyn.m_name, "Big");
    EXPECT_EQ(dyn.m_value, "Big");
}

TEST_F(AppletLoaderTest, SizesCountSectorsAndReadPopupDimensions) {
    struct Case {
        const char* applet;
        int width, height, hasPopup;
    };
    // Both kinds of size end up in m_width and m_height, and only hasPopup tells which kind was
    // read. In the popup rows 560 and 220 recur as fallbacks: "Popup No Width" expects 560 by 220,
    // while "Popup No Height" keeps its 400 and expects 220.
    const Case cases[] = {
        {"Height Three Rows", 1024, 468, 0}, {"Height Five", 600, 5, 0},
        {"Popup Spaced", 400, 300, 1},       {"Popup Tight", 400, 300, 1},
        {"Popup Narrow", 560, 300, 1},       {"Popup Digits", 560, 220, 1},
        {"Popup No Width", 560, 220, 1},     {"Popup No Height", 400, 220, 1},
        {"Drill Applet", 0, 0, 0},           // neither given
    };
    for (const auto& c : cases) {
        COVUdfFrame* applet = Applet(c.applet);
        ASSERT_NE(applet, nullptr) << c.applet;
        EXPECT_EQ(applet->m_width, c.width) << c.applet;
        EXPECT_EQ(applet->m_height, c.height) << c.applet;
        EXPECT_EQ(applet->m_hasPopupSize, c.hasPopup) << c.applet;
    }
}

// The tree as text: each node's name, its children in brackets.
std::string TreeText(const COVTreeNodeDef& node) {
    // Only the children are written, so the name of the node passed in does not appear; for the
    // unnamed top of a tree that is what is wanted. A node without children gives an empty text.
    std::string text;
    for (const auto& child : node.m_children) {
        if (!text.empty()) text += " ";
        // A null child is written out and not skipped, so that a slot left unfilled in m_children
        // shows up in the compared text.
        text += child ? child->m_name : "(empty)";
        // Descends only into nodes that have children, so a leaf gets no brackets. For "One" with
        // the children "One One" and "One Two" this adds " [One One One Two]".
        if (child && !child->m_children.empty()) text += " [" + TreeText(*child) + "]";
    }
    return text;
}

TEST_F(AppletLoaderTest, TreeNodesArePlacedByPosition) {
    COVUdfFrame* applet = Applet("Tree Applet");
    ASSERT_NE(applet, nullptr);
    // Read as three top nodes, "One", "Two" and "Loose", with "One One" and "One Two" below the
    // first. The names contain blanks themselves, so only the brackets show the levels.
    EXPECT_EQ(TreeText(applet->m_treeRoot), "One [One One One Two] Two Loose");
    EXPECT_EQ(applet->m_treeIconCategory, "EXPLORER_ICONS");
    // Both containers have to be empty once the load returns: no node may still be waiting for its
    // place or be listed by position beside the finished tree.
    EXPECT_TRUE(applet->m_pendingTreeNodes.empty());
    EXPECT_TRUE(applet->m_treeNodesByPosition.empty());
    const COVTreeNodeDef& one = *applet->m_treeRoot.m_children[0];
    EXPECT_EQ(one.m_recordImage, 3);
    EXPECT_EQ(one.m_recordSelectedImage, 4);
    EXPECT_EQ(one.m_recursive, 1);
    EXPECT_EQ(one.m_workSetSize, 30);  // none given
    EXPECT_EQ(one.m_sourceField, "Id");
    EXPECT_EQ(one.m_children[1]->m_workSetSize, 50);
    EXPECT_EQ(applet->m_treeRoot.m_children[1]->m_workSetSize, 300);  // 500 is too many

    COVUdfFrame* gap = Applet("Gap Tree Applet");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(TreeText(gap->m_treeRoot), "One Three");  // no empty slot left
}

TEST_F(AppletLoaderTest, BadTreePositionsFailTheApplet) {
    struct Case {
        const char* applet;
        uint16_t status;
        const char* inMessage;
    };
    // Three rows share status 27242, so the part of the message is what tells them apart: the
    // position for the orphan and the huge slot, the node's name for the zero slot.
    const Case cases[] = {
        {"Twice Tree Applet", 27241, "Second"},
        {"Orphan Tree Applet", 27242, "4"},
        {"Zero Tree Applet", 27242, "Zero"},      // a slot below 1
        {"Huge Tree Applet", 27242, "2000000000"},  // beyond any sane slot
    };
    for (const auto& c : cases) {
        // Adds the applet's name to every failure of this round, so the checks below need not
        // repeat it.
        SCOPED_TRACE(c.applet);
        COVUdfFrame* applet = nullptr;
        EXPECT_EQ(m_store.GetFrameDef(c.applet, applet), c.status);
        EXPECT_EQ(applet, nullptr);
        // Looks for a fragment only, so the wording around it may change. The message is read
        // before the second request, which reports a failure of its own.
        EXPECT_NE(storetest::FirstMessage(m_store).find(c.inMessage), std::string::npos)
            << storetest::FirstMessage(m_store);
        // Nothing was registered: the next request reads the applet again.
        EXPECT_EQ(m_store.GetFrameDef(c.applet, applet), c.status);
    }
}

TEST_F(AppletLoaderTest, MethodMenuPositionsAreParsed) {
    COVUdfFrame* applet = Applet("Menu Applet");
    ASSERT_NE(applet, nullptr);
    ASSERT_NE(applet->m_methodMenu, nullptr);
    const COVUdfMenu& menu = *applet->m_methodMenu;
    EXPECT_EQ(menu.m_name, "Actions");
    ASSERT_EQ(menu.m_items.size(), 3u);
    struct Want {
        const char* text;
        std::vector<int> levels;
    };
    // Each number is one level of the item's position: {2, 3} stands for an item with m_levels 2,
    // m_position[0] 2 and m_position[1] 3.
    const Want want[] = {{"One", {1}}, {"One Two", {1, 2}}, {"Two Three", {2, 3}}};
    for (size_t i = 0; i < std::size(want); ++i) {
        const COVUdfMenuItem& item = *menu.m_items[i];
        EXPECT_EQ(item.m_text, want[i].text);
        // Fatal because the next line reads as many entries of m_position as the table lists; with
        // fewer levels in the item it would compare entries that were never filled from its
        // position.
        ASSERT_EQ(item.m_levels, static_cast<int>(want[i].levels.size())) << item.m_text;
        for (size_t l = 0; l < want[i].levels.size(); ++l) EXPECT_EQ(item.m_position[l], want[i].levels[l]);
    }
    EXPECT_EQ(menu.m_items[0]->m_method, "DoOne");

    struct Case {
        const char* applet;
        uint16_t status;
    };
    // Every fault has an applet of its own, since a request returns a single status. A zero and a
    // letter in a position share 27167, while too many levels, a position used twice and missing
    // parts each have their own number.
    const Case bad[] = {
        {"Menu Zero Level", 27167}, {"Menu Letter", 27167},   {"Menu Deep", 27174},
        {"Menu Twice", 27144},      {"Menu No Text", 27196},  {"Menu No Position", 27195},
    };
    for (const auto& c : bad) {
        COVUdfFrame* failed = nullptr;
        EXPECT_EQ(m_store.GetFrameDef(c.applet, failed), c.status) << c.applet;
    }
}

TEST_F(AppletLoaderTest, ChartsTogglesScriptsAndTypes) {
    COVUdfFrame* applet = Applet("Chart Applet");
    ASSERT_NE(applet, nullptr);
    ASSERT_NE(applet->m_chart, nullptr);
    EXPECT_EQ(applet->m_chart->m_categoryField, "Region");
    EXPECT_EQ(applet->m_chart->m_chartFlag6, 1);
    EXPECT_EQ(applet->m_chart->m_type, "Bar");
    // Fatal because both elements are read by index below.
    ASSERT_EQ(applet->m_chart->m_elements.size(), 2u);
    EXPECT_EQ(applet->m_chart->m_elements[0]->m_type, "Title");
    EXPECT_EQ(applet->m_chart->m_elements[0]->m_text, "Sales by region");
    EXPECT_EQ(applet->m_chart->m_elements[1]->m_axisId, "Y");
    // The three toggle arrays run in parallel: entry 0 of each belongs to the same toggle, so they
    // must keep equal lengths and the same order.
    EXPECT_EQ(applet->m_toggleApplets, (CStringArray{"Drill Applet"}));
    EXPECT_EQ(applet->m_toggleFields, (CStringArray{"Type"}));
    EXPECT_EQ(applet->m_toggleValues, (CStringArray{"Big"}));
    EXPECT_EQ(applet->m_hasScript, 1);
    EXPECT_EQ(applet->m_userProps.at("Mode"), "Fast");
    // A type other than "Standard" shows no business component.
    EXPECT_EQ(applet->m_busCompName, "");
    // The counterpart of the check above: this applet keeps its component, so the empty name there
    // is due to the applet's type.
    EXPECT_EQ(Applet("Control Applet")->m_busCompName, "Account");
}

TEST_F(AppletLoaderTest, PickListsReadTheirFlags) {
    COVPickListDef* pick = nullptr;
    // Unlike GetFrameDef, which gives 0 for success, GetPickListDef answers with true, hence
    // ASSERT_TRUE.
    ASSERT_TRUE(m_store.GetPickListDef("Pick Bounded", pick));
    EXPECT_EQ(pick->m_bounded, 1);
    EXPECT_EQ(pick->m_findByQuery, 1);
    EXPECT_EQ(pick->m_noDelete, 0);
    EXPECT_EQ(pick->m_noInsert, 1);  // not given: stays set
    EXPECT_EQ(pick->m_noMerge, 1);
    EXPECT_EQ(pick->m_noUpdate, 0);
    EXPECT_EQ(pick->m_busCompName, "Account");
    EXPECT_EQ(pick->m_searchSpec, "[Type] = 'Big'");
    EXPECT_EQ(pick->m_sortSpec, "Name");
    EXPECT_EQ(pick->m_typeField, "Type");
    EXPECT_EQ(pick->m_typeValue, "Big");
    // A second request must give the same object and not an equal copy, so pointers handed out
    // earlier go on meaning the same definition.
    COVPickListDef* again = nullptr;
    ASSERT_TRUE(m_store.GetPickListDef("Pick Bounded", again));
    EXPECT_EQ(again, pick);
    ASSERT_TRUE(m_store.GetPickListDef("Pick Defaults", pick));
    EXPECT_EQ(pick->m_bounded, 0);
    // Each flag is 0 or 1, so a sum of 4 means that all four are set when the record gives none of
    // them.
    EXPECT_EQ(pick->m_noDelete + pick->m_noInsert + pick->m_noMerge + pick->m_noUpdate, 4);
}

// Records written one by one: names that differ, children not closed, unknown children.
class HandWrittenTest : public storetest::StoreTest {
protected:
    // Writes the repository again for every test, into the working directory, and opens it only
    // after WriteRepository has returned.
    void SetUp() override {
        m_path = (std::filesystem::current_path() / "hand_applets.rep").string();
        storetest::WriteRepository(m_path, [](COVCdf& cdf) {
            // A pick list whose record names another pick list.
            storetest::WriteObject(cdf, "Pick List", "Asked", {"Y", "Account", "", "Recorded", "", "", "", "", "", "", "", "", "NULL"});
            // A pick map with an update-only-if-null child, then one left open.
            storetest::WriteObject(cdf, "Pick Map Holder", "Maps",
                                   {"N", "Field A", "", "", "Pick A", "2", ">Pick Map UpdOnlyIfNull", "Upd A", "", "NULL", "NULL",
                                    "Y", "Field B", "", "N", "Pick B", "1", "NULL",
                                    "N", "Field C", "", "", "Pick C", "3", ">Pick Map UpdOnlyIfNull", "Upd C", "", "Oops"});
            // An applet with a child type applets do not have.
            std::vector<const char*> values(22, "");
            // Properties are read by position. The name is at index 11 of the 22 values that come
            // before an applet's children; the others stay empty.
            values[11] = "Odd Applet";
            values.push_back(">Screen View");
            values.push_back("NULL");
            // ASSERT can be used here because the lambda returns nothing. It leaves the lambda
            // only, so SetUp goes on with what has been written so far.
            ASSERT_EQ(cdf.CreateObj("Odd Applet", "Applet"), 0);
            // A leading ">" marks a child record to open, with the type after the mark; everything
            // else is written as a property. An empty text has the terminator at v[0] and so
            // becomes an empty property.
            for (const char* v : values) ASSERT_EQ(v[0] == '>' ? cdf.CreateSubObj(v + 1) : cdf.WriteProp(v), 0);
            // A chart whose element is not closed.
            values.assign(22, "");
            // The assign two lines up dropped the child and the end mark of the applet before, so
            // the list starts again with 22 empty values.
            values[11] = "Open Chart";
            values.push_back(">Chart");
            for (int i = 0; i < 17; ++i) values.push_back("");
            values.push_back(">Chart Element");
            for (int i = 0; i < 20; ++i) values.push_back("");
            // This stands where "NULL" would end the element, which leaves both the element and
            // the chart around it open.
            values.push_back("Not the end");
            ASSERT_EQ(cdf.CreateObj("Open Chart", "Applet"), 0);
            for (const char* v : values) ASSERT_EQ(v[0] == '>' ? cdf.CreateSubObj(v + 1) : cdf.WriteProp(v), 0);
        });
        ASSERT_EQ(m_store.OpenRepository(m_path), 0);
    }
    std::string m_path;
    COVDefStore m_store;
};

TEST_F(HandWrittenTest, APickListIsKeptUnderTheNameAskedFor) {
    COVPickListDef* pick = nullptr;
    ASSERT_TRUE(m_store.GetPickListDef("Asked", pick));
    EXPECT_EQ(pick->m_busCompName, "Account");
    COVPickListDef* again = nullptr;
    ASSERT_TRUE(m_store.GetPickListDef("Asked", again));
    EXPECT_EQ(again, pick);
    // The name inside the record does not become a second key: the definition can be had only
    // under the name it was asked for.
    EXPECT_FALSE(m_store.GetPickListDef("Recorded", again));
    // One notice after three requests: the mismatch is reported when the record is read, and
    // neither the repeated request nor the failed one adds another.
    ASSERT_EQ(m_store.GetLoadNotices().size(), 1u);
    EXPECT_NE(m_store.GetLoadNotices()[0].find("Recorded"), std::string::npos);
}

TEST_F(HandWrittenTest, PickMapsAreReadInSequenceOrder) {
    // Places the store on the holder record; each LoadPickMap call then reads the next child from
    // there, so the order of these calls is part of the test.
    ASSERT_EQ(m_store.OpenObj("Maps", "Pick Map Holder"), 0);
    COVPickMapDefArray maps;
    ASSERT_EQ(m_store.LoadPickMap(maps), 0);
    ASSERT_EQ(m_store.LoadPickMap(maps), 0);
    EXPECT_EQ(m_store.LoadPickMap(maps), 27407);  // its child is not closed
    // The failed third call must not leave a half-read map behind. The two others were read as
    // "Field A" with sequence 2 and "Field B" with sequence 1, and the array holds them the other
    // way round.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0]->m_field, "Field B");
    EXPECT_EQ(maps[0]->m_constrain, 1);
    // "Field B" gives "N" in its fourth property and gets 0; "Field A" leaves that property empty
    // and gets 1 below, so the flag is set unless it is refused.
    EXPECT_EQ(maps[0]->m_pmFlag4, 0);
    EXPECT_EQ(maps[1]->m_field, "Field A");
    EXPECT_EQ(maps[1]->m_pickField, "Pick A");
    EXPECT_EQ(maps[1]->m_pmFlag4, 1);
    EXPECT_EQ(maps[1]->m_updOnlyIfNull, (CStringArray{"Upd A"}));
}

TEST_F(HandWrittenTest, UnknownChildrenAndOpenRecordsFailTheApplet) {
    COVUdfFrame* applet = nullptr;
    // The same status as for the unclosed pick map child, so the message is checked for the
    // applet's name as well.
    EXPECT_EQ(m_store.GetFrameDef("Odd Applet", applet), 27407);
    EXPECT_NE(storetest::FirstMessage(m_store).find("Odd Applet"), std::string::npos);
    EXPECT_EQ(m_store.GetFrameDef("Open Chart", applet), 0xFFFF);
    // Checked after both failures, since neither request may hand out an applet.
    EXPECT_EQ(applet, nullptr);
}

}  // namespace
