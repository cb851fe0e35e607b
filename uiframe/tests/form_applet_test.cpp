// Form applets on a copy of the sample: the current record shown in display form, a typed value
// stored with SetFieldValue when the field is left and written with WriteRecord when the applet
// is left, what is refused on the way, query mode, and the applet's keys.
#include <gtest/gtest.h>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

using ovui::test::Log;

// Adds helpers that act through simulated mouse and keyboard input, and read results from the
// business component, the button or the message log, so that a test can tell what an editor shows
// from what has been stored.
class FormApplet : public UiSampleSession {
protected:
    // Takes the focus with a click 4 pixels inside the edit window, so that leaving the previous
    // field and activating this one go through the same input path a user takes.
    void Focus(COVUIField* editor) {
        ASSERT_NE(editor, nullptr);
        env.click(*editor->GetSubEdit(), {4, 4});
    }
    // Selects the whole text before typing, so that the typed characters replace the shown value
    // instead of being inserted into it. Nothing is stored until the field is left.
    void Retype(COVUIField* editor, const std::string& text) {
        Focus(editor);
        editor->SelectField();
        env.type(text);
    }
    // Reads the value held by the applet's business component. It can differ both from the text in
    // the editor and from the row in the database, and several tests compare all three.
    std::string Stored(COVFrame* frame, const char* field) {
        std::string value;
        frame->GetBusComp()->FieldValue(field, value);
        return value;
    }
    // Answers -1 when the control is missing or is no frame button, which cannot be confused with
    // the check states 0, 1 and 2.
    int CheckOf(COVFrame* frame, const char* control) {
        auto* box = dynamic_cast<COVFrameButton*>(frame->GetFieldItemWnd(control));
        return box ? box->getCheck() : -1;
    }
    // Counts messages that were posted, not sent, and matches the command in the low word of
    // wParam. The log keeps growing, so a test that wants the count of one action clears the log
    // just before it.
    int Posted(uint32_t command) {
        int n = 0;
        for (const Log::Entry& e : env.log().entries())
            if (e.kind == Log::Entry::Posted && e.message == ovui::WM_COMMAND && ovui::loWord(e.wParam) == command) ++n;
        return n;
    }
};

// Follows one value through its three places: the editor while typing, the business component once
// Tab leaves the field, and the database row once another applet becomes active.
TEST_F(FormApplet, ATypedValueIsStoredWhenTheFieldIsLeftAndWrittenWhenTheAppletIsLeft) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    // The first account by name, in display form.
    EXPECT_EQ(Editor(frame, "Name")->text(), "Blue Fern Studio");
    EXPECT_EQ(Editor(frame, "Location")->text(), "Utrecht");
    EXPECT_EQ(Editor(frame, "Main Phone")->text(), "+31 30 000 0303");
    EXPECT_EQ(Editor(Frame("Contact Entry Applet"), "Last Name")->text(), "de Vries");
    // The account applet has to be active here, because the write checked further down is
    // triggered by leaving it.
    ASSERT_EQ(mgr->GetActiveFrame(), frame);

    Retype(Editor(frame, "Name"), "Blue Fern Works");
    EXPECT_EQ(frame->GetActiveFieldItem(), Item(frame, "Name"));
    // The active control's status text, in the status bar and the status text control.
    EXPECT_EQ(StatusText(0), "The account's name");
    EXPECT_EQ(frame->GetFieldItemWnd("Status")->text(), "The account's name");
    EXPECT_EQ(Stored(frame, "Name"), "Blue Fern Studio");  // typing alone stores nothing
    EXPECT_EQ(frame->IsCurrentFieldModified(), 1);

    Traced("");
    // Tab leaves Name for Location within the same applet, so the value reaches the business
    // component while no UPDATE is issued and the row keeps its old name.
    env.key(ovui::VK_TAB);
    EXPECT_EQ(frame->GetActiveFieldItem(), Item(frame, "Location"));
    EXPECT_EQ(Stored(frame, "Name"), "Blue Fern Works");
    EXPECT_TRUE(Traced("UPDATE").empty());
    EXPECT_EQ(Sql("SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), std::vector<std::string>{"Blue Fern Studio"});

    // Moving to the contacts writes the account.
    Focus(Editor(Frame("Contact Entry Applet"), "Last Name"));
    EXPECT_EQ(mgr->GetActiveFrame(), Frame("Contact Entry Applet"));
    EXPECT_EQ(frame->IsFrameActive(), 0);
    // One field was changed, so exactly one UPDATE is expected. The fatal size check also protects
    // the reads of updates[0] that follow.
    const std::vector<std::string> updates = Traced("UPDATE");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].find("OV_ACCOUNT"), std::string::npos) << updates[0];
    EXPECT_NE(updates[0].find("Blue Fern Works"), std::string::npos) << updates[0];
    EXPECT_EQ(Sql("SELECT NAME FROM OV_ACCOUNT WHERE ROW_ID = '0-ACC3'"), std::vector<std::string>{"Blue Fern Works"});
    EXPECT_TRUE(mgr->GetShownErrors().empty()) << testing::PrintToString(mgr->GetShownErrors());
}

// Compares stored and displayed forms for one record, then steps through three records to check
// how the flag's stored letter maps to the check box.
TEST_F(FormApplet, EveryKindShowsTheDisplayFormAndOnlyAnUpperCaseYChecksTheBox) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // The one applet of the view is the active one after the build.
    EXPECT_EQ(mgr->GetActiveFrame(), frame);
    EXPECT_EQ(frame->IsFrameActive(), 1);
    // Pairs the value as the business component returns it with the text expected in the editor,
    // for example stored 17:30:45 and shown 5:30:45 PM.
    struct Shown {
        const char* control;
        const char* stored;
        const char* shown;
    };
    const Shown shown[] = {
        {"Name", "Apple Corner", "Apple Corner"},
        {"Opened", "03/01/2024", "03/01/24"},
        {"Closes At", "17:30:45", "5:30:45 PM"},
        {"Checked", "03/01/2024 06:45:10", "03/01/24 6:45:10 AM"},
        {"Stock", "1250", "1,250"},
        {"Price", "2.567", "2.57"},  // the control's own format
        {"Notes", "Fresh fruit", "Fresh fruit"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.control);
        // The table names controls, while the business component is asked by field name, so the
        // item of the control supplies the field.
        EXPECT_EQ(Stored(frame, Item(frame, s.control)->m_strFieldName.c_str()), s.stored);
        EXPECT_EQ(Editor(frame, s.control)->text(), s.shown);
        // Filling an editor from the record must leave its modified flag clear, or untouched
        // fields would look like typed ones.
        EXPECT_EQ(Editor(frame, s.control)->GetModify(), 0);
        EXPECT_EQ(Editor(frame, s.control)->GetSubEdit()->caret(), 0);  // shown from its start
    }
    struct Flag {
        const char* stall;
        const char* stored;
        int check;
    };
    // The match is case sensitive: the stored letter "y" survives unchanged in the business
    // component, yet the box stays at 0.
    const Flag flags[] = {{"Apple Corner", "Y", 1}, {"Bread Row", "y", 0}, {"Cheese Lane", "N", 0}};
    for (size_t i = 0; i < std::size(flags); ++i) {
        SCOPED_TRACE(flags[i].stall);
        // The view opens on the first stall, so stepping starts with the second entry. The fatal
        // check stops the loop if there is no next record.
        if (i > 0) {
            ASSERT_EQ(frame->GetBusComp()->NextRecord(), 0);
        }
        EXPECT_EQ(Editor(frame, "Name")->text(), flags[i].stall);
        EXPECT_EQ(Stored(frame, "Open"), flags[i].stored);
        EXPECT_EQ(CheckOf(frame, "Open"), flags[i].check);
    }
    // A record without values empties the editors.
    EXPECT_EQ(Editor(frame, "Opened")->text(), "");
    EXPECT_EQ(Editor(frame, "Price")->text(), "");
}

// Apple Corner starts with Y, so the three clicks give 0, 1 and 0. Every click must reach the
// business component at once, without the field being left first.
TEST_F(FormApplet, AClickOnACheckBoxStoresItsFlagAndTheRecordIsWritten) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    ovui::Window* open = frame->GetFieldItemWnd("Open");
    ASSERT_NE(open, nullptr);
    struct Step {
        int check;
        const char* stored;
    };
    for (const Step& step : {Step{0, "N"}, Step{1, "Y"}, Step{0, "N"}}) {
        env.advance(1000);  // single clicks, not a double click
        // The click lands 5 pixels from the left edge at half height, where the box itself is
        // drawn.
        env.click(*open, {5, open->clientRect().bottom / 2});
        EXPECT_EQ(frame->GetActiveFieldItem(), Item(frame, "Open"));
        EXPECT_EQ(CheckOf(frame, "Open"), step.check);
        EXPECT_EQ(Stored(frame, "Open"), step.stored);
    }
    // Leaving the record writes it.
    ASSERT_EQ(frame->PostChangesToBC(1), 1);
    EXPECT_EQ(Sql("SELECT OPEN_FLG FROM OV_FORM_STALL WHERE ROW_ID = '1-STL1'"), std::vector<std::string>{"N"});
}

// The refusal is silent: SetFieldActive still answers 1, so a caller has to look at the active
// item or the window focus to notice that nothing moved.
TEST_F(FormApplet, AnInactiveAppletTakesNoFieldFocus) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    COVFrame* contacts = Frame("Contact Entry Applet");
    ASSERT_EQ(contacts->IsFrameActive(), 0);
    // Remembered before the call, because the check is that the focus stays wherever it was, not
    // that it is on a particular window.
    ovui::Window* focus = ovui::Window::focus();
    EXPECT_EQ(contacts->SetFieldActive(Item(contacts, "Email")), 1);
    EXPECT_EQ(contacts->GetActiveFieldItem(), nullptr);
    EXPECT_EQ(ovui::Window::focus(), focus);
}

TEST_F(FormApplet, AHiddenAppletIgnoresNotificationsUntilItIsVisibleAgain) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    COVFrame* contacts = Frame("Contact Entry Applet");
    COVUIField* lastName = Editor(contacts, "Last Name");
    ASSERT_EQ(lastName->text(), "de Vries");
    // Hidden before the account changes, so the contact's old name must stay in the editor both
    // after the move to the next account and after a direct notification.
    contacts->SetVisible(0);
    ASSERT_EQ(frame->GetBusComp()->NextRecord(), 0);  // Harbour Supplies, whose contacts differ
    EXPECT_EQ(Editor(frame, "Name")->text(), "Harbour Supplies");
    EXPECT_EQ(lastName->text(), "de Vries");
    contacts->GetBusComp()->NotifyNewData();
    EXPECT_EQ(lastName->text(), "de Vries");
    contacts->SetVisible(1);
    // Sent again once the applet is visible, since the notification that arrived while it was
    // hidden was dropped. Only after this one is the new contact's name checked.
    contacts->GetBusComp()->NotifyNewData();
    EXPECT_EQ(lastName->text(), "Moreira");
}

// Entering query mode changes the editors' limits, their read-only state and the kind of the check
// box. Undoing the query has to restore these, while the undo button stays read-only.
TEST_F(FormApplet, QueryModeTakesCriteriaInEveryEditorAndThreeStateBoxes) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVBusComp* bc = frame->GetBusComp();
    auto* undo = dynamic_cast<COVFrameButton*>(frame->GetFieldItemWnd("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->IsReadOnly(), 0);
    EXPECT_EQ(Editor(frame, "Closes At")->GetSubEdit()->IsReadOnly(), 1);  // a read-only control
    EXPECT_EQ(Editor(frame, "Name")->GetSubEdit()->limitText(), 100);

    ASSERT_EQ(bc->BeginQuery(), 0);
    // The low four bits of the style are the button kind. They are 6 during the query and 3 after
    // it, and the check state 2 then stands for a flag without a criterion.
    EXPECT_EQ(frame->GetFieldItemWnd("Open")->style() & 0xF, 6u);
    EXPECT_EQ(CheckOf(frame, "Open"), 2);
    EXPECT_EQ(Editor(frame, "Name")->text(), "");
    // A read-only control must accept a criterion, so the lock is lifted for the query and returns
    // with UndoQuery. The text limit follows the same course, from 100 to 0 and back to 100.
    EXPECT_EQ(Editor(frame, "Closes At")->GetSubEdit()->IsReadOnly(), 0);
    EXPECT_EQ(Editor(frame, "Name")->GetSubEdit()->limitText(), 0);
    EXPECT_EQ(undo->IsReadOnly(), 1);
    std::string track;
    frame->GetTrackText(track);
    EXPECT_EQ(track, "");

    struct Criterion {
        const char* spec;
        int check;
    };
    // Only the exact letters Y and N select a definite state. An empty criterion and the
    // lower-case "y" both show the third state, 2.
    const Criterion criteria[] = {{"Y", 1}, {"N", 0}, {"", 2}, {"y", 2}};
    for (const Criterion& c : criteria) {
        SCOPED_TRACE(c.spec);
        ASSERT_EQ(bc->SetSearchSpec("Open", c.spec, 0, 1), 0);
        ASSERT_EQ(bc->SetSearchSpec("Name", "A*", 0, 1), 0);
        // The criteria were set directly on the business component, so the applet is told to
        // display the query specification again before its controls are compared.
        frame->NotifyNewQuerySpec();
        EXPECT_EQ(CheckOf(frame, "Open"), c.check);
        EXPECT_EQ(Editor(frame, "Name")->text(), "A*");
    }
    // Typed criteria are stored as search specifications, not values.
    ASSERT_EQ(bc->SetSearchSpec("Open", "", 0, 1), 0);
    Retype(Editor(frame, "Name"), "Bread*");
    env.key(ovui::VK_TAB);
    std::string spec;
    bc->GetSearchSpec("Name", spec, 1);
    EXPECT_EQ(spec, "Bread*");

    // Leaves query mode without running the query. Ordinary editing limits must be back before the
    // next record is fetched.
    ASSERT_EQ(bc->UndoQuery(), 0);
    EXPECT_EQ(frame->GetFieldItemWnd("Open")->style() & 0xF, 3u);
    EXPECT_EQ(Editor(frame, "Closes At")->GetSubEdit()->IsReadOnly(), 1);
    EXPECT_EQ(Editor(frame, "Name")->GetSubEdit()->limitText(), 100);
    // The undo button stays read-only after the query and a new record.
    EXPECT_EQ(undo->IsReadOnly(), 1);
    ASSERT_EQ(bc->NextRecord(), 0);
    EXPECT_EQ(undo->IsReadOnly(), 1);
}

// The stored value is compared, not the typed text: 1250 typed over 1,250 is the same number, so
// the editor is reformatted and no commit becomes pending. Typing 1,300 stores 1300 and does make
// one pending.
TEST_F(FormApplet, AnotherDisplayFormOfTheSameValueOnlyRedisplays) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    Retype(Editor(frame, "Stock"), "1250");
    env.key(ovui::VK_TAB);
    EXPECT_EQ(Editor(frame, "Stock")->text(), "1,250");
    EXPECT_EQ(frame->GetBusComp()->IsCommitPending(), 0);
    Retype(Editor(frame, "Stock"), "1,300");
    env.key(ovui::VK_TAB);
    EXPECT_EQ(Stored(frame, "Stock"), "1300");
    EXPECT_EQ(frame->GetBusComp()->IsCommitPending(), 1);
}

// Refusing a value happens in two steps. The Tab key restores the stored date and posts a command,
// and the message itself appears when that command is handled.
TEST_F(FormApplet, AnUnreadableDateIsShownAgainAndItsErrorComesOnceTheKeyIsDone) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* opened = Editor(frame, "Opened");
    Retype(opened, "someday");
    // Typing may have logged messages already, so the count below covers the Tab key alone.
    env.log().clear();
    env.key(ovui::VK_TAB);
    EXPECT_EQ(Posted(COVFrameMgr::kCmdProcessError), 1);
    EXPECT_EQ(opened->text(), "03/01/24");                     // the stored value again
    EXPECT_EQ(frame->GetActiveFieldItem(), Item(frame, "Opened"));  // the field focus stays
    // Handles the posted command. Before this call the error is only queued, afterwards it has
    // been shown and the focus is in the refused editor.
    env.pump();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21550});
    EXPECT_EQ(ovui::Window::focus(), opened->GetSubEdit());
    EXPECT_EQ(Stored(frame, "Opened"), "03/01/2024");
}

// ProcessError drops 27133 without showing it and still clears the pending message, whereas 21550
// is shown and the focus ends in the active control's editor.
TEST_F(FormApplet, ARequiredPickIsNoErrorAndOtherErrorsAreShownAtTheActiveControl) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    Focus(Editor(frame, "Location"));
    mgr->SetErrorMsg(27133);
    frame->ProcessError();
    EXPECT_TRUE(mgr->GetShownErrors().empty());
    EXPECT_FALSE(mgr->HasErrorMsg());
    Focus(Editor(frame, "Name"));
    mgr->SetErrorMsg(21550);
    frame->ProcessError();
    EXPECT_EQ(ShownNumbers(), std::vector<int>{21550});
    EXPECT_EQ(ovui::Window::focus(), Editor(frame, "Name")->GetSubEdit());
}

// Shows which failed writes count as success for the caller: the flag and the empty name keep ok
// at 1 and post nothing, but the text "many" in Stock sets ok to 0 and posts one error command.
TEST_F(FormApplet, WritesThatFindNoRecordAreSilentForFlagsAndEmptyValues) {
    COVFrame* frame = Build("Stall Entry View");
    ASSERT_NE(frame, nullptr);
    // Stays switched on for the whole loop and is switched off again before the last check.
    SetEmptyWritesAnswerNoRecord(1);
    struct Case {
        const char* control;
        const char* value;
        int ok;
    };
    const Case cases[] = {{"Open", "", 1}, {"Name", "", 1}, {"Stock", "many", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        env.log().clear();
        // Starts at 1 in every pass, so a 0 afterwards can only have been written by
        // SetFieldValue.
        int ok = 1;
        frame->SetFieldValue(Item(frame, c.control), c.value, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(Posted(COVFrameMgr::kCmdProcessError), c.ok ? 0 : 1);
        // Handles a posted error before the next case clears the log. After the loop exactly one
        // error has been shown, the one for Stock.
        env.pump();
    }
    SetEmptyWritesAnswerNoRecord(0);
    EXPECT_EQ(ShownNumbers().size(), 1u);
}

// An applet whose every write stores the same field again meanwhile, made after its view.
class ReenteringFrame : public COVFrame {
public:
    // Runs in the middle of the outer StoreFieldData, which calls it to write the value. The
    // nested store must return at once without coming back here, otherwise this override would
    // call itself without end. The base class then carries out the real write.
    void SetFieldValue(COVFieldItem* item, const char* value, int& ok) override {
        ++writes;
        inner.push_back(StoreFieldData(item));
        COVFrame::SetFieldValue(item, value, ok);
    }
    // Counts entries into the override, so 1 after one store proves that the nested call never
    // reached the write.
    int writes = 0;
    // Keeps the answers of the nested stores, which are 1 although they store nothing.
    std::vector<int> inner;
};

TEST_F(FormApplet, AStoreStartedWhileOneRunsAnswersOneAndStoresNothing) {
    ASSERT_NE(Build("Stall Entry View"), nullptr);
    // Not owned by a smart pointer here; the test ends its life with KillFrame after deactivating
    // it.
    auto* frame = new ReenteringFrame;
    ASSERT_EQ(frame->Create("Stall Form Applet", nullptr, mgr.get()), 1);
    // Making an applet's editors, each taking the focus, stores nothing.
    EXPECT_EQ(frame->writes, 0);
    EXPECT_EQ(frame->GetBusComp()->IsCommitPending(), 0);
    // The order matters: a hidden applet ignores notifications, so it is made visible and active
    // before NotifyNewData fills its editors with the current record.
    frame->SetVisible(1);
    ASSERT_EQ(frame->SetFrameActive(1, nullptr), 1);
    frame->NotifyNewData();
    COVFieldItem* name = frame->GetFieldItem("Name");
    // Puts the text straight into the editor window without any key, then asks for the store by
    // hand, so the single write comes from the call under test.
    frame->GetFieldItemWnd(name)->setText("Apple Court");
    EXPECT_EQ(frame->StoreFieldData(name), 1);
    EXPECT_EQ(frame->writes, 1);
    EXPECT_EQ(frame->inner, std::vector<int>{1});
    std::string value;
    frame->GetBusComp()->FieldValue("Name", value);
    EXPECT_EQ(value, "Apple Court");
    frame->SetFrameActive(0, nullptr);
    frame->KillFrame();
}

// Type lies between Location and Main Phone. On an existing record Tab stops there in both
// directions; on a new record it is passed over, so Location leads to Main Phone and back.
TEST_F(FormApplet, TabSkipsLockedControlsOnlyOnANewRecord) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    struct Case {
        bool newRecord;
        const char* from;
        bool backwards;
        const char* to;
    };
    // The cases for a new record come last, because once created the record stays pending for the
    // remaining passes.
    const Case cases[] = {
        {false, "Location", false, "Type"},
        {false, "Main Phone", true, "Type"},
        {true, "Location", false, "Main Phone"},
        {true, "Main Phone", true, "Location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.newRecord ? " new" : "") + (c.backwards ? " back" : ""));
        // Creates the new record only once; the second such case reuses the one still pending.
        if (c.newRecord && !frame->GetBusComp()->IsNewRecordPending()) {
            ASSERT_EQ(frame->GetBusComp()->NewRecord(0), 0);
        }
        Focus(Editor(frame, c.from));
        env.key(ovui::VK_TAB, c.backwards ? ovui::test::kShift : ovui::test::kNoMods);
        COVUIField* to = Editor(frame, c.to);
        EXPECT_EQ(ovui::Window::focus(), to->GetSubEdit());
        EXPECT_EQ(frame->GetActiveFieldItem(), Item(frame, c.to));
    }
    // Drops the unsaved record so that the test does not leave it waiting to be written.
    frame->GetBusComp()->UndoRecord(0);
}

// The same keys mean different things by mode: in a query they become applet actions, outside it
// Escape is an undo in the editor and no action is recorded.
TEST_F(FormApplet, EnterAndEscapeRunAndCancelAQueryAndEscapeUndoesTypingOtherwise) {
    auto* frame = dynamic_cast<COVTestActionFrame*>(Build("Recording Entry View"));
    ASSERT_NE(frame, nullptr);
    COVBusComp* bc = frame->GetBusComp();
    COVUIField* name = Editor(frame, "Name");
    // Query mode lasts through both keys, since the frame only notes the actions. That is why
    // Escape still yields CancelQuery after Return, and why UndoQuery succeeds later.
    ASSERT_EQ(bc->BeginQuery(), 0);
    Focus(name);
    env.key(ovui::VK_RETURN);
    env.key(ovui::VK_ESCAPE);
    EXPECT_EQ(frame->actions, (std::vector<std::string>{"ExecuteQuery", "CancelQuery"}));
    // In context-help mode the applet translates nothing.
    ovui::Application::enterContextHelpMode();
    env.key(ovui::VK_RETURN);
    ovui::Application::exitContextHelpMode();
    EXPECT_EQ(frame->actions.size(), 2u);
    ASSERT_EQ(bc->UndoQuery(), 0);

    Retype(name, "Zed");
    env.log().clear();
    env.key(ovui::VK_ESCAPE);
    // Escape must arrive at the editor as one WM_UNDO, which brings the record's name back in
    // place of the typed text.
    EXPECT_EQ(env.log().count(Log::Entry::Sent, ovui::WM_UNDO), 1);
    EXPECT_EQ(name->text(), "Blue Fern Studio");
    EXPECT_EQ(frame->actions.size(), 2u);
}

TEST_F(FormApplet, TheKeyboardsContextMenuOpensAtTheEditorsClientOrigin) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* name = Editor(frame, "Name");
    Focus(name);
    std::vector<std::string> items;
    // The answer is registered before the key is pressed, because the menu is modal and is over by
    // the time env.key returns. The handler copies the items while the menu is up and returns 0,
    // so no command is chosen.
    env.modal.answer(ovui::ModalKind::PopupMenu, "FieldEditMenu", [&](ovui::ModalRequest&) -> intptr_t {
        for (const ovui::Menu::Item& item : ovui::MenuService::trackedMenu()->items())
            items.push_back(item.flags & ovui::MF_SEPARATOR ? "-" : item.text + (item.flags & ovui::MF_GRAYED ? " (grey)" : ""));
        return 0;
    });
    env.log().clear();
    env.key(ovui::VK_APPS);
    // The menu has to open at a real screen position, so the test computes the editor's client
    // origin and looks for exactly one WM_CONTEXTMENU sent to that editor with these coordinates.
    const ovui::Point origin = name->GetSubEdit()->clientToScreen(ovui::Point{0, 0});
    int atOrigin = 0;
    for (const Log::Entry& e : env.log().entries())
        if (e.kind == Log::Entry::Sent && e.message == ovui::WM_CONTEXTMENU && e.hwnd == name->GetSubEdit()->id() &&
            e.lParam == ovui::makeLParam(origin.x, origin.y))
            ++atOrigin;
    EXPECT_EQ(atOrigin, 1);
    // The edit commands, then the applet's record commands (nothing typed: no undo) and its
    // drill-downs that have a text.
    const std::vector<std::string> expected = {
        "Cu&t (grey)", "&Copy (grey)", "&Paste", "Clear (grey)", "Select &All", "-", "New Record",
        "Delete Record", "Copy Record", "Undo Record (grey)", "-", "Go to Region (grey)",
        "Market stalls", "Gone", "Cycle A", "Cycle B"};
    EXPECT_EQ(items, expected);
}

// StoreRedoData(1) saves typed text and StoreRedoData(0) puts it back. The saved text has to
// survive a cancelled edit and a later save that finds nothing typed.
TEST_F(FormApplet, TypedTextSavedForRedoComesBackMarkedAsTyped) {
    COVFrame* frame = Build("Account Entry View");
    ASSERT_NE(frame, nullptr);
    COVUIField* location = Editor(frame, "Location");
    Focus(location);
    EXPECT_EQ(frame->StoreRedoData(1), 0);  // nothing typed
    Retype(location, "Rotterdam");
    EXPECT_EQ(frame->StoreRedoData(1), 1);
    frame->NotifyNewData(Item(frame, "Location"));  // the edit is cancelled
    EXPECT_EQ(location->text(), "Utrecht");
    EXPECT_EQ(location->GetModify(), 0);
    EXPECT_EQ(frame->StoreRedoData(1), 0);  // unchanged text keeps the saved one
    // Restoring also sets the modified flag and the focus, so the text is treated as typed and
    // would be stored when the field is left.
    EXPECT_EQ(frame->StoreRedoData(0), 1);
    EXPECT_EQ(location->text(), "Rotterdam");
    EXPECT_EQ(location->GetModify(), 1);
    EXPECT_EQ(ovui::Window::focus(), location->GetSubEdit());
    // Restored once: the redo text is gone.
    location->SetModify(0);
    frame->NotifyNewData(Item(frame, "Location"));
    // Answers 1 even with nothing left to restore, so the return value does not tell whether text
    // came back; the unchanged Utrecht does.
    EXPECT_EQ(frame->StoreRedoData(0), 1);
    EXPECT_EQ(location->text(), "Utrecht");
}

}  // namespace
}  // namespace uiframe::test
