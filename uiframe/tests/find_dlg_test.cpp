// The find dialog on a copy of the sample's data: the finds listed and the one selected, the
// labels and boxes, OK's state, the search the database receives, a new record from the values
// (with its pick-list step), the recall and emptying keys, and the finds that cannot run. Driven
// by clicks, keys and typing through the modal runner.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/list_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/find_dlg.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

// Reaches the state a test sets up: the views of the find shown.
class FindDlg : public COVFindDlg {
public:
    using COVFindDlg::COVFindDlg;
    // Gives a reference to the dialog's live array, so that a test can replace the views while the
    // dialog is running.
    CStringArray& ViewNames() { return m_arrViewNames; }
};

// The helpers read the dialog back as plain texts and lists, and the tests compare whole states
// with them, so a box too many or in the wrong place shows up as well.
class FindDialog : public DeskSession {
protected:
    // Runs the dialog; drive acts inside the modal run. The dialog's result.
    int Run(COVFindDlg& dlg, const std::function<void(COVFindDlg&)>& drive) {
        // The answer is registered first because drive runs inside doModal(). IDCANCEL is the
        // result only when drive leaves the dialog open: once a click on OK has ended it,
        // doModal() returns IDOK in spite of the value returned here.
        env.modal.answer(ovui::ModalKind::Dialog, "15038", [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            drive(dlg);
            return ovui::IDCANCEL;
        });
        return dlg.doModal();
    }
    static ovui::ListBox& List(COVFindDlg& d) { return *dynamic_cast<ovui::ListBox*>(d.getDlgItem(OVIDC_FIND_LIST)); }
    // The boxes' control ids follow each other from OVIDC_FIND_VALUE, and the labels' do the same
    // from OVIDC_FIND_LABEL, so index i pairs a label with its box.
    static ovui::Window& Box(COVFindDlg& d, int i) { return *d.getDlgItem(OVIDC_FIND_VALUE + uint32_t(i)); }
    static Lines Finds(COVFindDlg& d) {
        Lines out;
        for (int i = 0; i < List(d).getCount(); ++i) out.push_back(List(d).getText(i));
        return out;
    }
    static std::string Selected(COVFindDlg& d) {
        const int sel = List(d).getCurSel();
        return sel < 0 ? "<none>" : List(d).getText(sel);
    }
    // Each shown label with its box's text ("Name: Harb"), then "OK enabled" or "OK disabled".
    static Lines Boxes(COVFindDlg& d) {
        Lines out;
        // A find with fewer fields than OV_FIND_BOXES leaves the remaining labels hidden, and
        // those pairs are skipped. The length of the result therefore also checks how many fields
        // are shown.
        for (int i = 0; i < OV_FIND_BOXES; ++i)
            if (d.getDlgItem(OVIDC_FIND_LABEL + uint32_t(i))->isVisible())
                out.push_back(d.getDlgItem(OVIDC_FIND_LABEL + uint32_t(i))->text() + " " + Box(d, i).text());
        out.push_back("OK " + State(d, uint32_t(ovui::IDOK)));
        return out;
    }
    static std::string State(COVFindDlg& d, uint32_t id) {
        return d.getDlgItem(id)->isEnabled() ? "enabled" : "disabled";
    }
    void Pick(COVFindDlg& d, const std::string& find) {
        // The click lands at half the height of the first row with this text, so the selection
        // changes by way of the list's own mouse handling. A name that is not listed is reported
        // as a failure and the test goes on.
        for (int i = 0; i < List(d).getCount(); ++i)
            if (List(d).getText(i) == find) {
                const ovui::Rect r = List(d).getItemRect(i);
                env.click(List(d), {r.left + 4, r.top + r.height() / 2});
                return;
            }
        ADD_FAILURE() << find << " is not listed";
    }
    // Types each value into its box, from the first.
    void Type(COVFindDlg& d, const Lines& values) {
        // The position in values decides the box, so an empty string skips one: {"", "Ana"} clicks
        // the first box without typing and fills the second.
        for (size_t i = 0; i < values.size(); ++i) {
            env.click(Box(d, int(i)), {4, 4});
            env.type(values[i]);
        }
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        return bc->FieldValue(field, value) ? "<none>" : value;
    }
};

TEST_F(FindDialog, ListsTheFindsTheUserCanOpenAndSelectsTheOneAskedFor) {
    struct Case {
        const char* what;
        const char* asked;
        const char* last;
        std::string selected, title;
    };
    // The name asked for and the last find are both compared without regard to case. When both
    // match, the one lower in the list wins: "Contacts" is second and "Lost Applet" fourth, so
    // "Lost Applet" is selected although "Contacts" was asked for. When neither is given or known,
    // the selection is "Accounts".
    const Case cases[] = {
        {"the application's default", nullptr, "", "Accounts", "Find Accounts"},
        {"asked, in another case", "CONTACTS", "", "Contacts", "Contacts"},
        {"the last find when none is asked", nullptr, "Wide Contacts", "Wide Contacts", "Wide Contacts"},
        {"the later of two matches", "Contacts", "lost applet", "Lost Applet", "Lost Applet"},
        {"an unknown name: the first", "Nothing Such", "", "Accounts", "Find Accounts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, also to an empty text, so that no last find is carried over from the
        // case before.
        mgr->m_strLastFind = c.last;
        COVFindDlg dlg(mgr.get(), nullptr, c.asked);
        Run(dlg, [&](COVFindDlg& d) {
            // "Closed Accounts" has no view the user may open.
            EXPECT_EQ(Finds(d), (Lines{"Accounts", "Contacts", "Wide Contacts", "Lost Applet"}));
            EXPECT_EQ(Selected(d), c.selected);
            EXPECT_EQ(d.text(), c.title);
            EXPECT_EQ(ovui::Window::focus(), &Box(d, 0));
        });
    }
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(FindDialog, TheBoxesFollowTheFindShownAndOkFollowsTheBoxes) {
    // The keys are field names. "Location" is no field of the Contacts find but is one of
    // Accounts, so when Accounts is picked later its empty Location box proves that the presets
    // were dropped and not merely hidden.
    const std::map<std::string, std::string> presets = {{"Last Name", "Ashworth"}, {"Location", "Leeds"}};
    COVFindDlg dlg(mgr.get(), nullptr, "Contacts");
    dlg.m_pPresetValues = &presets;
    Lines seen;
    Run(dlg, [&](COVFindDlg& d) {
        // The preset of the first find shown; a field without a caption is labelled by its name.
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: Ashworth", "First Name: ", "Account: ", "OK enabled"}));
        Pick(d, "Wide Contacts");
        EXPECT_EQ(d.text(), "Wide Contacts");
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: ", "First Name: ", "Email: ", "Work Phone: ", "Title: ",
                                   "Work Location: ", "OK disabled"}));
        // Typed without clicking a box first, so this relies on a box having the focus after a
        // find was picked. One character enables OK and deleting it disables OK again, which shows
        // that the state follows each change.
        env.type("A");
        EXPECT_EQ(State(d, uint32_t(ovui::IDOK)), "enabled");
        env.key(ovui::VK_BACK);
        EXPECT_EQ(State(d, uint32_t(ovui::IDOK)), "disabled");
        // A value in the second box alone is enough for OK; the first one need not be filled.
        Type(d, {"", "Ana"});
        EXPECT_EQ(State(d, uint32_t(ovui::IDOK)), "enabled");
        // Another find empties the boxes; the presets are gone.
        Pick(d, "Contacts");
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: ", "First Name: ", "Account: ", "OK disabled"}));
        Pick(d, "Accounts");
        EXPECT_EQ(Boxes(d), (Lines{"Name: ", "Location: ", "Contact: ", "OK disabled"}));
        Type(d, {"Kettle", "Lee"});
        SaveAndReadBack(ovui::test::Env::render(d), "find-dialog");
    });
    // The dialog lets go of the caller's map during the run, so later use of the dialog cannot
    // bring the presets back.
    EXPECT_EQ(dlg.m_pPresetValues, nullptr);
}

TEST_F(FindDialog, OkSearchesTheFindsViewWithAPatternPerField) {
    struct Case {
        const char* what;
        const char* find;
        Lines typed;
        std::string statement;  // a text of the select the search sent
        std::string binds;      // the end of its bind values
        const char* specField;
        std::string spec;  // its search specification
        const char* applet;
        const char* field;
        std::string found;
    };
    // Each value becomes a quoted pattern with one asterisk at its end, and the asterisk reaches
    // the database as a percent sign: Harb gives "Harb*" in the specification and Harb% as bind
    // value. A quote within the value is doubled in the specification but single in the bind
    // value. A multi-value field is wrapped in EXISTS and searched through a subselect. With two
    // fields the row checks the second, whose value is bound last.
    const Case cases[] = {
        {"a name", "Accounts", {"Harb"}, "UCASE(T1.NAME) LIKE UCASE(?)", "Harb%", "Name", "\"Harb*\"",
         "Account Desk Applet", "Name", "Harbour Supplies"},
        {"one asterisk is enough", "Accounts", {"Harb*"}, "UCASE(T1.NAME) LIKE UCASE(?)", "Harb%", "Name",
         "\"Harb*\"", "Account Desk Applet", "Name", "Harbour Supplies"},
        {"a quote stays inside the literal", "Accounts", {"Harb\"our"}, "UCASE(T1.NAME) LIKE UCASE(?)",
         "Harb\"our%", "Name", "\"Harb\"\"our*\"", "Account Desk Applet", "Name", "<none>"},
        {"two fields", "Accounts", {"K", "Lee"}, "UCASE(T1.LOCATION) LIKE UCASE(?)", "Lee%", "Location",
         "\"Lee*\"", "Account Desk Applet", "Name", "Kettleby Mills"},
        {"a multi-value field", "Accounts", {"", "", "Ashw"},
         "T1.ROW_ID IN ( SELECT DISTINCT SQ1_T1.ACCOUNT_ID FROM ORVSALES.OV_CONTACT", "Ashw%", "Contact Last Name",
         "EXISTS (\"Ashw*\")", "Account Desk Applet", "Name", "Kettleby Mills"},
        {"another find's view", "Contacts", {"de V"}, "UCASE(T1.LAST_NAME) LIKE UCASE(?)", "de V%", "Last Name",
         "\"de V*\"", "Contact Desk Applet", "First Name", "Joost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVFindDlg dlg(mgr.get(), nullptr, c.find);
        EXPECT_EQ(Run(dlg, [&](COVFindDlg& d) {
            Type(d, c.typed);
            // Drops what was logged up to here, so that the statements taken after the run come
            // from the click on OK.
            TakeStatements();
            env.click(*d.getDlgItem(uint32_t(ovui::IDOK)), {4, 4});
            EXPECT_TRUE(d.ended());
        }), ovui::IDOK);
        EXPECT_TRUE(TakeShown().empty());
        COVFrame* applet = mgr->GetFrame(c.applet);
        ASSERT_NE(applet, nullptr);
        // The applet that was searched must also be the active one, so that the user ends up where
        // the records were found.
        EXPECT_EQ(mgr->GetActiveFrame(), applet);
        const Lines selects = TakeStatements("SELECT", c.statement);
        ASSERT_FALSE(selects.empty());
        // The bind values stand at the end of the logged text, so only the tail of the statement
        // is compared. The whole statement is printed on a mismatch.
        EXPECT_EQ(selects.front().substr(selects.front().size() - c.binds.size()), c.binds) << selects.front();
        std::string spec;
        applet->GetBusComp()->GetSearchSpec(c.specField, spec, 0);
        EXPECT_EQ(spec, c.spec);
        EXPECT_EQ(Value(applet->GetBusComp(), c.field), c.found);
        // The last find for the next dialog.
        EXPECT_EQ(mgr->m_strLastFind, c.find);
        ASSERT_NE(mgr->m_pLastFindValues, nullptr);
        Lines values = c.typed;
        // The dialog saves one value per box, filled or not. The typed list is padded with empty
        // texts to the same length; otherwise {"Harb"} would never equal the saved values.
        values.resize(OV_FIND_BOXES);
        EXPECT_EQ(*mgr->m_pLastFindValues, values);
    }
}

TEST_F(FindDialog, CtrlNMakesARecordFromTheValuesOnlyInTheFindsViews) {
    // The active view belongs to another find than Contacts, so Ctrl+N must do nothing: the dialog
    // stays open, Run() gives IDCANCEL and no record is pending.
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    COVFindDlg outside(mgr.get(), nullptr, "Contacts");
    EXPECT_EQ(Run(outside, [&](COVFindDlg& d) {
        Type(d, {"Quintal", "Rosa"});
        env.key('N', ovui::test::kCtrl);
        EXPECT_FALSE(d.ended());
    }), ovui::IDCANCEL);
    EXPECT_EQ(mgr->GetActiveFrame()->GetBusComp()->IsNewRecordPending(), 0);

    COVFrame* contacts = Build("Contact Desk View", "Contact Desk Applet");
    ASSERT_NE(contacts, nullptr);
    // The contact applet is given the focus before the dialog opens, so Ctrl+N is pressed in a
    // view of the Contacts find.
    mgr->FrameHasFocus(contacts);
    COVFindDlg inside(mgr.get(), nullptr, "Contacts");
    EXPECT_EQ(Run(inside, [&](COVFindDlg& d) {
        Type(d, {"Quintal", "Rosa"});
        env.key('N', ovui::test::kCtrl);
        EXPECT_TRUE(d.ended());
    }), ovui::IDOK);
    COVBusComp* bc = contacts->GetBusComp();
    EXPECT_EQ(bc->IsNewRecordPending(), 1);
    std::string name, text;
    // The pending record can be undone under the find's own wording, not just a general one for
    // new records.
    ASSERT_TRUE(bc->EnumUndo(1, name, text));
    EXPECT_EQ(name, bc->GetLocalString(OVSTR_FIND_NEW_RECORD));
    // Cleared just before the write, so that the single INSERT counted below is the one
    // WriteRecord() sent.
    TakeStatements();
    ASSERT_EQ(bc->WriteRecord(), 0);
    const Lines inserts = TakeStatements("INSERT INTO ORVSALES.OV_CONTACT", "");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_NE(inserts.front().find("Quintal"), std::string::npos) << inserts.front();
    EXPECT_NE(inserts.front().find("Rosa"), std::string::npos) << inserts.front();
    // Reads the row back from the database, since the logged INSERT alone would not show that both
    // names landed in their own columns.
    EXPECT_EQ(Sql("SELECT FIRST_NAME FROM OV_CONTACT WHERE LAST_NAME = 'Quintal'"), Lines{"Rosa"});
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(FindDialog, ANewRecordPicksTheOneRecordItsValuesFindInThePickList) {
    struct Case {
        const char* what;
        std::string account;
        std::string bind;  // the pick list's search value
        std::string picked;
    };
    // A pick needs exactly one match. "Kettle" finds one account, and its name, id and location
    // are all copied into the contact. The value with a quote finds none and "*" finds them all,
    // so both leave the three fields empty, which joined give "||". A lone asterisk gets no second
    // one and is bound as "%".
    const Case cases[] = {
        {"one account", "Kettle", "Kettle%", "Kettleby Mills|0-ACC2|Leeds"},
        {"a quote stays inside the literal", "Kettle\"by", "Kettle\"by%", "||"},
        {"every account: none picked", "*", "%", "||"},
    };
    COVFrame* contacts = Build("Contact Desk View", "Contact Desk Applet");
    ASSERT_NE(contacts, nullptr);
    COVBusComp* bc = contacts->GetBusComp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mgr->FrameHasFocus(contacts);
        COVFindDlg dlg(mgr.get(), nullptr, "Contacts");
        TakeStatements();
        EXPECT_EQ(Run(dlg, [&](COVFindDlg& d) {
            // Account is the third box of the Contacts find; the empty second value leaves the
            // first name blank.
            Type(d, {"Quintal", "", c.account});
            env.key('N', ovui::test::kCtrl);
        }), ovui::IDOK);
        EXPECT_TRUE(TakeShown().empty());
        const Lines picks = TakeStatements("SELECT", "FROM ORVSALES.OV_ACCOUNT");
        ASSERT_FALSE(picks.empty());
        // Several selects may read the account table, and the last of them is taken as the pick
        // list's search.
        EXPECT_EQ(picks.back().substr(picks.back().size() - c.bind.size()), c.bind) << picks.back();
        EXPECT_EQ(Value(bc, "Last Name"), "Quintal");
        EXPECT_EQ(Value(bc, "Account Name") + "|" + Value(bc, "Account Id") + "|" + Value(bc, "Work Location"), c.picked);
        // The pending record is undone, so that the next case starts again without one in the same
        // applet.
        ASSERT_EQ(bc->UndoRecord(0), 0);
    }
}

TEST_F(FindDialog, CtrlRRecallsTheLastFindAndCtrlQEmptiesTheBoxes) {
    COVFindDlg first(mgr.get(), nullptr, "Contacts");
    Run(first, [&](COVFindDlg& d) {
        // Without a last find Ctrl+R empties as Ctrl+Q does.
        Type(d, {"Ash"});
        env.key('R', ovui::test::kCtrl);
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: ", "First Name: ", "Account: ", "OK disabled"}));
        // The boxes are filled a second time because the values of this find must be saved by OK
        // for the next dialog to recall.
        Type(d, {"Ash", "Hel"});
        env.click(*d.getDlgItem(uint32_t(ovui::IDOK)), {4, 4});
    });
    // Opens on a different find than the one saved, so the recall has to switch the list back to
    // Contacts as well as fill the boxes.
    COVFindDlg next(mgr.get(), nullptr, "Wide Contacts");
    Run(next, [&](COVFindDlg& d) {
        EXPECT_EQ(Selected(d), "Wide Contacts");
        env.key('R', ovui::test::kCtrl);
        EXPECT_EQ(Selected(d), "Contacts");
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: Ash", "First Name: Hel", "Account: ", "OK enabled"}));
        // Ctrl+Q empties the boxes but keeps the recalled find selected, and neither key closes
        // the dialog.
        env.key('Q', ovui::test::kCtrl);
        EXPECT_EQ(Boxes(d), (Lines{"Last Name: ", "First Name: ", "Account: ", "OK disabled"}));
        EXPECT_FALSE(d.ended());
    });
}

TEST_F(FindDialog, AFindWithoutItsAppletOrAnOpenableViewShowsWhyAndBuildsNothing) {
    // The applet the find names is not in its view: the view is built, nothing is searched.
    COVFindDlg lost(mgr.get(), nullptr, "Lost Applet");
    Run(lost, [&](COVFindDlg& d) {
        Type(d, {"Harb"});
        env.click(*d.getDlgItem(uint32_t(ovui::IDOK)), {4, 4});
    });
    // The view's name below is already the new one, which shows the order of work: the view is
    // built first and the applet is looked up in it afterwards.
    EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_FIND_NO_APPLET});
    EXPECT_EQ(mgr->m_strViewName, "Account Desk View");
    // The find's views are no longer ones the user may open when OK comes: none is built.
    FindDlg closed(mgr.get(), nullptr, "Accounts");
    Run(closed, [&](COVFindDlg& d) {
        // Replaced inside the run, once the dialog has filled its own list. The find could be
        // opened when it was listed and no longer can when OK checks it.
        closed.ViewNames() = {"Closed Account View"};
        Type(d, {"Harb"});
        env.click(*d.getDlgItem(uint32_t(ovui::IDOK)), {4, 4});
    });
    EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_FIND_NOTHING});
    // Still the view from the first half of the test: the failed find left it in place.
    EXPECT_EQ(mgr->m_strViewName, "Account Desk View");
}

// The user may open none of the finds' views.
class FindWithoutViews : public FindDialog {
protected:
    // Access is removed while the database is being prepared, so the dialog finds no permitted
    // view from the start, unlike the test above, where the views change while it runs.
    void PrepareDatabase() override { Sql("DELETE FROM OV_VIEW_ACCESS"); }
};

TEST_F(FindWithoutViews, TheDialogShowsWhyAndCloses) {
    COVFindDlg dlg(mgr.get(), nullptr, nullptr);
    bool ran = false;
    EXPECT_EQ(Run(dlg, [&](COVFindDlg& d) {
        // The dialog has already ended itself when the modal run reaches this point. The flag
        // proves that the lambda was entered, since otherwise its check of ended() could be
        // skipped unnoticed.
        ran = true;
        EXPECT_TRUE(d.ended());
    }), ovui::IDCANCEL);
    EXPECT_TRUE(ran);
    EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_FIND_NOTHING});
}

}  // namespace
}  // namespace uiframe::test
