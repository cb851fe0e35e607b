// Naming specs: how a text is parsed into segments and resolved, from its last segment outwards,
// into the interfaces of the application's objects.
#include <gtest/gtest.h>

#include <thread>

#include "extlang/tests/el_test_util.h"

namespace {

// Feeds naming texts to the application interface and checks the status, the output and the error
// text together. ParseNamingSpec only splits a text into typed segments, innermost object first.
// LocateObject starts at the other end and asks each parent for its child until it reaches the
// first segment. The object trees are built by hand from local test objects, linked through
// m_children and, where a display name is needed, m_parent. The last tests turn a display name
// back into its object and check that each thread resolves names in its own application.
class NamingTest : public eltest::ScriptingTest {};

struct Segment {
    ELIfaceType type;
    // 1 when the segment gives a name, 0 when it gives an id after the keyword "id".
    int byName;
    // Null leaves the name unchecked, as for the generated applets in ten.
    const char* name;
};

TEST_F(NamingTest, ParsesSpecsIntoSegments) {
    struct Case {
        const char* text;
        int capacity;
        uint16_t status;
        std::vector<Segment> segments;  // what was parsed, also on failure
        const char* detail;             // in the message text; null: no message
    };
    // One segment more than the array holds: "Control c1 in Applet a2 ... in Applet a11". The
    // table keeps a pointer into this string, so it must live as long as cases.
    const std::string eleven = [] {
        std::string text = "Control c1";
        for (int i = 2; i <= 11; ++i) text += " in Applet a" + std::to_string(i);
        return text;
    }();
    // What fits of the eleven: c1 and a2 to a10. The text "Applet a11" is left over and must be
    // reported.
    std::vector<Segment> ten{{ELIfaceControl, 1, "c1"}};
    for (int i = 2; i <= 10; ++i) ten.push_back({ELIfaceApplet, 1, nullptr});
    // "id" counts as the keyword only as a whole, unquoted word: "idea", "idx" and "[id]" are
    // names. Segments read before an error are kept, so "BusComp idx in Applet id" still yields
    // one. Capacity matters after a joining word: "BusComp A in BusObject B" with room for one
    // fails on "BusObject B", the "in" being consumed already, while "BusComp A in  " with the
    // same room succeeds because only blanks follow. With room left, as in "Applet A in", the
    // missing segment is an error.
    const Case cases[] = {
        {"application", 10, 0, {{ELIfaceApplication, 1, ""}}, nullptr},
        {"  APPLICATION \t\r\n", 10, 0, {{ELIfaceApplication, 1, ""}}, nullptr},
        {"BusComp Account", 10, 0, {{ELIfaceBusComp, 1, "Account"}}, nullptr},
        {"BusComp [My Comp] of BusObject Acme", 10, 0,
         {{ELIfaceBusComp, 1, "My Comp"}, {ELIfaceBusObject, 1, "Acme"}}, nullptr},
        {"Control [Last Name] in Applet \"Contact List\" ON Application", 10, 0,
         {{ELIfaceControl, 1, "Last Name"}, {ELIfaceApplet, 1, "Contact List"}, {ELIfaceApplication, 1, ""}}, nullptr},
        {"ctidata x in ctiservice y", 10, 0, {{ELIfaceCTIData, 1, "x"}, {ELIfaceCTIService, 1, "y"}}, nullptr},
        {"BusComp id 1-ABC", 10, 0, {{ELIfaceBusComp, 0, "1-ABC"}}, nullptr},
        {"BusComp ID [1 2]", 10, 0, {{ELIfaceBusComp, 0, "1 2"}}, nullptr},
        {"BusComp idea", 10, 0, {{ELIfaceBusComp, 1, "idea"}}, nullptr},
        {"BusComp idx in Applet id", 10, ELMSG_SPEC_ID_MISSING, {{ELIfaceBusComp, 1, "idx"}}, nullptr},
        {"BusComp [id]", 10, 0, {{ELIfaceBusComp, 1, "id"}}, nullptr},
        // "id" with only blanks after it is the keyword without its id, not a name
        {"BusComp id", 10, ELMSG_SPEC_ID_MISSING, {}, nullptr},
        {"BusComp id  \t", 10, ELMSG_SPEC_ID_MISSING, {}, nullptr},
        {"BusComp id []", 10, ELMSG_SPEC_BAD_ID, {}, "The object id  is empty"},
        {"BusComp id \"1-A", 10, ELMSG_SPEC_BAD_ID, {}, "The object id 1-A is"},
        {"", 10, ELMSG_SPEC_INCOMPLETE, {}, nullptr},
        {" \t ", 10, ELMSG_SPEC_INCOMPLETE, {}, nullptr},
        {"Applet", 10, ELMSG_SPEC_INCOMPLETE, {}, nullptr},
        {"Applet A in", 10, ELMSG_SPEC_INCOMPLETE, {{ELIfaceApplet, 1, "A"}}, nullptr},
        {"Applet [Contact", 10, ELMSG_SPEC_BAD_NAME, {}, "The object name Contact is"},
        {"Applet \"\"", 10, ELMSG_SPEC_BAD_NAME, {}, "The object name  is empty"},
        {"Gadget X", 10, ELMSG_SPEC_NO_KIND, {}, "Gadget is not"},
        {"Quorix X", 10, ELMSG_SPEC_NO_KIND, {}, "Quorix is not"},  // call scripts cannot be named
        {"Control A with Applet B", 10, ELMSG_SPEC_UNEXPECTED, {{ELIfaceControl, 1, "A"}}, "unexpected text:  Applet B"},
        {eleven.c_str(), 10, ELMSG_SPEC_UNEXPECTED, ten, "unexpected text: Applet a11"},
        {"BusComp A in BusObject B", 1, ELMSG_SPEC_UNEXPECTED, {{ELIfaceBusComp, 1, "A"}}, "text: BusObject B"},
        {"BusComp A in  ", 1, 0, {{ELIfaceBusComp, 1, "A"}}, nullptr},
        {"BusComp A", 0, ELMSG_SPEC_UNEXPECTED, {}, "text: BusComp A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Ten is the largest capacity in the table; a row with a higher one would run past this
        // array.
        COVELObjectSpec specs[10];
        for (auto& spec : specs) spec.m_type = ELIfaceCfgItem;  // reset by the parse
        // Goes in as the number of slots the parser may fill and comes back as the number it did
        // fill.
        int count = c.capacity;
        ASSERT_EQ(m_app->ParseNamingSpec(c.text, specs, count), c.status);
        // Also checked when the status is 0, so an error from the row before must have been
        // cleared.
        EXPECT_EQ(m_app->GetErrorCode(), c.status);
        // Rows without a detail skip the text check, also where the status is an error.
        if (c.detail) {
            EXPECT_NE(FirstMessageText(*m_app).find(c.detail), std::string::npos) << FirstMessageText(*m_app);
        }
        // Must stop the test on a mismatch, since the loop below indexes c.segments by count.
        ASSERT_EQ(count, static_cast<int>(c.segments.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(specs[i].m_type, c.segments[i].type) << i;
            EXPECT_EQ(specs[i].m_bByName, c.segments[i].byName) << i;
            if (c.segments[i].name) {
                EXPECT_EQ(specs[i].m_name, c.segments[i].name) << i;
            }
            // Parsing finds no objects; the interface pointer stays null until a text is located.
            EXPECT_EQ(specs[i].m_pIface, nullptr);
        }
        // Slots that were offered but not filled must be cleared of the type set above, on failure
        // too. The loop ends at the capacity, as the parser does not know of slots beyond it.
        for (int i = count; i < c.capacity; ++i) {
            EXPECT_EQ(specs[i].m_type, 0) << i;
        }
    }
}

TEST_F(NamingTest, LocatesObjectsThroughTheirParents) {
    eltest::TestApplet applet("Contact List");
    eltest::TestControl control("Last Name", &applet);
    eltest::TestBusComp account("Account");
    applet.m_children = {&control};
    m_app->m_children = {&applet, &account};
    // A marker put into the output before each call, to tell "left alone" from "set to null".
    COVELIface* const untouched = &account;

    struct Case {
        const char* text;
        uint16_t status;
        COVELIface* want;
        const char* detail;
    };
    // A failed lookup sets the output to null, but a text refused before any lookup leaves it
    // alone. Ids belong to the second group: "BusComp id 1-ABC" parses well, yet LocateObject
    // refuses it, even when only the outer segment has an id, as in "Applet id 7". The number for
    // a missing child depends on the parent: one for the application itself, another for any
    // object below it. "Control [Last Name] in Applet [Contact List]" finds the applet in the
    // application first, then the control in the applet.
    const Case cases[] = {
        {"Application", 0, m_app.get(), nullptr},
        {"BusComp Account", 0, &account, nullptr},
        {"BusComp Account in Application", 0, &account, nullptr},
        {"Control [Last Name] in Applet [Contact List]", 0, &control, nullptr},
        {"Control [Last Name] of Applet [Contact List] on application", 0, &control, nullptr},
        {"BusComp account", ELMSG_SPEC_NO_APP_CHILD, nullptr, "no object named account"},  // as the parent compares
        {"Applet [Contact List] in BusComp Account", ELMSG_SPEC_NO_CHILD, nullptr, "no Contact List in the BusComp"},
        {"Control X in Applet [Contact List]", ELMSG_SPEC_NO_CHILD, nullptr, "no X in the Applet"},
        {"BusComp id 1-ABC", ELMSG_SPEC_BY_ID, untouched, "(1-ABC)"},
        {"Control X in Applet id 7", ELMSG_SPEC_BY_ID, untouched, "(7)"},
        {"Applet [Contact", ELMSG_SPEC_BAD_NAME, untouched, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COVELIface* object = untouched;
        ASSERT_EQ(m_app->LocateObject(c.text, object), c.status);
        EXPECT_EQ(object, c.want);
        EXPECT_EQ(m_app->GetErrorCode(), c.status);
        if (c.detail) {
            EXPECT_NE(FirstMessageText(*m_app).find(c.detail), std::string::npos) << FirstMessageText(*m_app);
        }
    }
}

TEST_F(NamingTest, ADisplayNameLocatesItsObject) {
    eltest::TestApplet applet("Contact List");
    eltest::TestControl control("Last Name", &applet);
    applet.m_children = {&control};
    // The tree is linked upwards as well as downwards before the display name is asked for.
    applet.m_parent = m_app.get();
    control.m_parent = &applet;
    m_app->m_children = {&applet};
    std::string name;
    control.GetDisplayName(name);
    COVELIface* object = nullptr;
    // The exact wording of the name is not fixed here; it only has to lead back to the same
    // control.
    ASSERT_EQ(m_app->LocateObject(name, object), 0) << name;
    EXPECT_EQ(object, &control);
}

TEST_F(NamingTest, EachThreadResolvesNamesInItsOwnApplication) {
    // Two threads, two application interfaces: each finds its own component under one name.
    COVELIface* found[2] = {};
    // These addresses outlive their objects, which end with each thread's function. They may be
    // compared afterwards but not followed.
    const COVELIface* own[2] = {};
    // Each thread writes only to its own index, so no lock is needed, and the results are read
    // after both joins.
    auto run = [&](int i) {
        eltest::TestApplication app;
        eltest::TestBusComp account("Account");
        app.m_children = {&account};
        own[i] = &account;
        COVELApplicationIface* mine = COVELApplicationIface::GetThreadApplicationIface();
        COVELIface* object = nullptr;
        // A failure is not reported here; it leaves found[i] null, which the comparisons after the
        // joins catch.
        if (mine && mine->LocateObject("BusComp Account", object) == 0) found[i] = object;
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(found[0], own[0]);
    EXPECT_EQ(found[1], own[1]);
    EXPECT_NE(found[0], nullptr);
    // The applications made in the other threads must not have replaced the one of this thread.
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), m_app.get());
}

}  // namespace
