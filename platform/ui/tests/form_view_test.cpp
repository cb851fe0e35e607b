/*
 * Builds a form view from an in-memory dialog template inside a frame and checks its creation, key
 * routing, data exchange and document ownership. The Forms fixture registers the template before
 * it creates the form, since the form finds its controls' description there by id. TestForm lists
 * its fields in one exchange function that serves both directions, and the table-driven test runs
 * it with good and bad input. The last test follows a document from its template to the frame that
 * closing it destroys.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/painter.h"
#include "platform/ui/testing/memory_resources.h"
#include "platform/ui/tests/frame_fixture.h"

namespace ovui::test {
namespace {

constexpr uint16_t kFormTemplate = 30300;
constexpr uint32_t kNameEdit = 100, kHour = 101, kActive = 102, kCity = 103, kState = 104;
const Color kFormBrush = Color::rgb(220, 230, 200);

void addFormTemplate(MemoryResources& res) {
    ov::DialogTemplate d;
    d.id = kFormTemplate;
    d.cx = 300;
    d.cy = 200;
    d.style = WS_CHILD;
    const uint32_t c = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The order of the items is the Tab order. The check box has three states, so that the value 2
    // can be stored, and the two combo boxes differ in that kCity takes free text while kState can
    // only select a listed item.
    d.items = {{kNameEdit, "Edit", "", {8, 8, 150, 28}, c, 0},
               {kHour, "Edit", "", {8, 36, 150, 56}, c, 0},
               {kActive, "Button", "Active", {8, 64, 150, 84}, c | BS_AUTO3STATE, 0},
               {kCity, "ComboBox", "", {8, 92, 150, 200}, c | CBS_DROPDOWN, 0},
               {kState, "ComboBox", "", {160, 92, 290, 200}, c | CBS_DROPDOWNLIST, 0}};
    res.table().dialogs.push_back(d);
    res.enter();
}

class TestForm : public FormView {
public:
    TestForm() : FormView(kFormTemplate) {}
    std::string name, city, state;
    int hour = 0, active = 0;
    int low = 0, high = 23;

protected:
    // The order matters: a failing step ends the exchange, so fields before it are already
    // transferred and fields after it are untouched. The range check stands right after the
    // transfer of hour because it judges the member just filled.
    void doDataExchange(DataExchange& dx) override {
        ddxText(dx, kNameEdit, name);
        ddxText(dx, kHour, hour);
        ddvMinMaxInt(dx, hour, low, high);
        ddxCheck(dx, kActive, active);
        ddxCBString(dx, kCity, city);
        ddxCBString(dx, kState, state);
    }
    ColorSpec onCtlColor(Window* child, int ctlType) override {
        ColorSpec spec = FormView::onCtlColor(child, ctlType);
        // Only the form's own background gets the test colour. The controls also ask through this
        // method and keep what the base class chose.
        if (ctlType == CTLCOLOR_DLG && child == this) spec.brush = Brush(kFormBrush);
        return spec;
    }
};

// Counts close-all requests and closes nothing, so that a test can tell the template's part from
// the document's own closing.
class NoteTemplate : public DocTemplate {
public:
    using DocTemplate::DocTemplate;
    int closeAlls = 0;
    void closeAllDocuments(bool) override { ++closeAlls; }  // the documents stay
};

// FrameFixture is a base, so the main frame exists before the members below and outlives them. The
// form is destroyed before the child frame it sits in.
class Forms : public ::testing::Test, public FrameFixture {
public:
    void SetUp() override {
        addFormTemplate(res);
        ASSERT_TRUE(child.create(&ws(), "form"));
        ASSERT_TRUE(form.create(WS_CHILD | WS_VISIBLE, {0, 0, 300, 200}, &child));
        child.setActiveView(&form, false);
        ws().mdiActivate(&child);
    }
    // The id must belong to an edit control of the form, because the cast result is dereferenced
    // without a check.
    Edit& edit(uint32_t id) { return *dynamic_cast<Edit*>(form.childFromControlId(id)); }
    ComboBox& combo(uint32_t id) { return *dynamic_cast<ComboBox*>(form.childFromControlId(id)); }
    MemoryResources res;
    ChildFrame child;
    TestForm form;
};

TEST_F(Forms, AFormViewIsMadeFromItsTemplateAsTheFramesFirstPane) {
    EXPECT_EQ(form.controlId(), 0xE900u);
    EXPECT_EQ(form.children().size(), 5u);
    EXPECT_EQ(form.childFromControlId(kActive)->text(), "Active");
    EXPECT_EQ(child.activeView(), &form);
    Picture p = Env::render(form);
    EXPECT_EQ(p.pixel(250, 50), kFormBrush);
    // No template has the id 1, so creation reports failure.
    FormView none(1);
    EXPECT_FALSE(none.create(WS_CHILD, {0, 0, 10, 10}, &child));
}

TEST_F(Forms, KeysGoToTheParentFramesBeforeTheDialogNavigation) {
    // Tab is in the table with 15401, a command that no handler here accepts. The key is still
    // used up by the table, which is why the focus does not move until the table is removed.
    AccelTable table = AccelTable::create({{FVIRTKEY | FCONTROL, 'N', 15400}, {FVIRTKEY, VK_TAB, 15401}});
    frame.setAccelTable(&table);
    frame.handles.command = 15400;
    edit(kNameEdit).setFocus();
    env.key('N', kCtrl);
    EXPECT_EQ(journal, (Journal{"main:command 15400"}));
    // Tab is the frame's too, while the frame has it in its table; else it navigates.
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), &edit(kNameEdit));
    frame.setAccelTable(nullptr);
    env.key(VK_TAB);
    EXPECT_EQ(Window::focus(), &edit(kHour));
}

TEST_F(Forms, DataExchangeMovesValuesBothWaysAndStopsAtTheFirstFailure) {
    combo(kCity).addString("Harbour");
    combo(kState).addString("Northmere");
    combo(kState).addString("Harbourside");
    // To the controls: the initial update puts the members in.
    form.name = "Dale Corvin";
    form.hour = 7;
    form.active = 2;
    form.city = "Elsewhere";
    form.state = "Harb";
    form.onInitialUpdate();
    EXPECT_EQ(edit(kNameEdit).text(), "Dale Corvin");
    EXPECT_EQ(edit(kHour).text(), "7");
    EXPECT_EQ(dynamic_cast<Button*>(form.childFromControlId(kActive))->getCheck(), 2);
    EXPECT_EQ(combo(kCity).text(), "Elsewhere");
    // The list matched "Harb" as a prefix and selected the full item, whereas the editable kCity
    // simply shows a text that is not in its list.
    EXPECT_EQ(combo(kState).getLBText(combo(kState).getCurSel()), "Harbourside");
    // An unchanged text keeps the control's modify flag; a changed one resets it.
    edit(kNameEdit).setModify(true);
    edit(kHour).setModify(true);
    form.hour = 8;
    // The name is written again with the same text and keeps its flag; the hour goes from 7 to 8
    // and loses it.
    EXPECT_TRUE(form.updateData(false));
    EXPECT_TRUE(edit(kNameEdit).getModify());
    EXPECT_FALSE(edit(kHour).getModify());

    struct Case {
        const char* what;
        const char* hourText;
        int low, high;
        bool ok;
        int hour;           // the member afterwards
        const char* box;    // the message shown, nullptr none
    };
    // The member starts at 8 in each case. Text that is no integer leaves the 8, while an integer
    // out of range has already been stored when the range check fails, hence -1 and 75. The
    // overflow case allows up to INT_MAX so that the conversion fails and not the range check.
    const Case cases[] = {
        {"integer", " 42 ", 0, 59, true, 42, nullptr},
        {"negative", "-5", -10, 10, true, -5, nullptr},
        {"not a number", "4x", 0, 59, false, 8, "Please enter an integer."},
        {"empty", "", 0, 59, false, 8, "Please enter an integer."},
        {"overflow", "99999999999", 0, INT_MAX, false, 8, "Please enter an integer."},
        {"below the range", "-1", 0, 23, false, -1, "Please enter an integer between 0 and 23."},
        {"above the range", "75", 0, 59, false, 75, "Please enter an integer between 0 and 59."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.hour = 8;
        form.low = c.low;
        form.high = c.high;
        // The members are reset and the controls get other values, so a match afterwards proves
        // that the exchange really copied them.
        form.name.clear();
        form.active = 0;
        edit(kNameEdit).setText("Mira Holt");
        edit(kHour).setText(c.hourText);
        dynamic_cast<Button*>(form.childFromControlId(kActive))->setCheck(1);
        combo(kCity).setText("Harbour");
        edit(kNameEdit).setFocus();
        env.prompt.boxes.clear();
        // The answer to the message box must be scripted before updateData, which shows the box
        // while it runs.
        if (c.box) env.prompt.script(IDOK);
        EXPECT_EQ(form.updateData(true), c.ok);
        EXPECT_EQ(form.hour, c.hour);
        EXPECT_EQ(form.name, "Mira Holt");  // before the failure
        if (c.box) {
            ASSERT_EQ(env.prompt.boxes.size(), 1u);
            EXPECT_EQ(env.prompt.boxes[0].text, c.box);
            EXPECT_EQ(env.prompt.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(Window::focus(), &edit(kHour));
            int start = -1, end = -1;
            edit(kHour).getSel(start, end);
            EXPECT_EQ(start, 0);
            // The whole rejected text is selected for retyping: 0 to 2 for "4x", and 0 to 0 for
            // the empty text.
            EXPECT_EQ(end, int(std::string(c.hourText).size()));
            EXPECT_EQ(form.active, 0);  // the exchange stopped
        } else {
            EXPECT_TRUE(env.prompt.boxes.empty());
            EXPECT_EQ(form.active, 1);
            EXPECT_EQ(form.city, "Harbour");
            // The list box is not touched in this loop; it still holds the selection made by the
            // initial update, and the full item replaces the shorter "Harb".
            EXPECT_EQ(form.state, "Harbourside");
        }
    }
}

TEST_F(Forms, TemplatesMakeDocumentsWhoseCloseDestroysTheirFrames) {
    int made = 0;
    auto owned = std::make_unique<NoteTemplate>(
        18500, [this, &made] { ++made; return std::make_unique<NoteDocument>(journal); }, nullptr, nullptr);
    // The raw pointer is taken before the move, since the application owns the template
    // afterwards.
    NoteTemplate* t = owned.get();
    EXPECT_EQ(app.addDocTemplate(std::move(owned)), t);
    ASSERT_EQ(app.docTemplates().size(), 1u);
    EXPECT_EQ(app.docTemplates()[0]->menuId(), 18500u);
    Document* doc = t->createNewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(doc->docTemplate(), t);
    // The form view made with the document in its context belongs to it.
    ChildFrame* frame2 = new ChildFrame;
    // The frame and the view delete themselves when their windows are destroyed, so neither
    // pointer may be used once the document is closed.
    frame2->setAutoDelete(true);
    ASSERT_TRUE(frame2->create(&ws(), "applet"));
    auto* view = new TestForm;
    view->setAutoDelete(true);
    const CreateContext context{nullptr, doc, t};
    ASSERT_TRUE(view->create(WS_CHILD | WS_VISIBLE, {0, 0, 300, 200}, frame2, kFirstPaneId, &context));
    frame2->setActiveView(view, false);
    EXPECT_EQ(view->document(), doc);
    EXPECT_EQ(frame2->document(), doc);
    EXPECT_EQ(doc->views(), (std::vector<View*>{view}));
    // The template's close-all does nothing here; closing the document destroys the frame.
    t->closeAllDocuments(false);
    EXPECT_EQ(t->closeAlls, 1);
    EXPECT_EQ(t->documents().size(), 1u);
    // Saved while the frame still exists; after the close only the id can be asked about.
    const WindowId frameId = frame2->id();
    doc->onCloseDocument();
    EXPECT_FALSE(Window::isWindow(frameId));
    EXPECT_TRUE(t->documents().empty());
}

}  // namespace
}  // namespace ovui::test
