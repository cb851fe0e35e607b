/*
 * Checks how the controls of a form become field items and how the notification forwarder treats
 * nested calls. The field item tests build one view in a UI session, look items up by control name
 * and compare the editor type, data type, limits and conversions that the bound fields gave them.
 * The forwarder tests need no session: a recording frame notes what reaches it and sends a second
 * notification from inside its own handler. What it has heard then tells which nested calls were
 * let through and which were dropped.
 */
#include <gtest/gtest.h>

#include "common/datum.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_notify.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

// Each test builds the view for itself, so a setting of the frame manager made before Fields()
// applies to that test's items.
class FieldItems : public UiSession {
protected:
    // Returns the first frame of the view, or null when the build left none. A failed build is
    // only reported by an EXPECT, which does not stop the test, so callers assert on the pointer
    // before using it.
    COVFrame* Fields() {
        EXPECT_EQ(mgr->BuildView("Fields View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1)
            << testing::PrintToString(mgr->GetShownErrors());
        return mgr->m_frames.empty() ? nullptr : mgr->m_frames[0];
    }
};

TEST_F(FieldItems, TextBoxesTakeTheirEditorFromTheBoundField) {
    struct Case {
        const char* control;
        int itemType;
        int dataType;
    };
    // The data type alone does not settle the editor: "Plain Opened" and "Opened" are both dates,
    // yet only the second gets the date editor. In the same way "Name", "Region" and "Region
    // Values" are all text but end as a text box, a pick list and a multi-value item.
    const Case cases[] = {
        {"Plain Opened", OV_FIELD_TEXTBOX, DTYPE_DATE},  // without the flag it stays a text box
        {"Opened", OV_ITEM_DATE, DTYPE_DATE},
        {"Closes At", OV_ITEM_TIME, DTYPE_TIME},
        {"Checked", OV_ITEM_DATETIME, DTYPE_DATETIME},
        {"Ovens", OV_ITEM_NUMBER, DTYPE_INTEGER},
        {"Rating", OV_ITEM_NUMBER, DTYPE_NUMBER},
        {"Turnover", OV_ITEM_NUMBER, DTYPE_CURRENCY},  // currency without the calculator: a number
        {"Notes", OV_FIELD_MULTILINE, DTYPE_NOTE},
        {"Region", OV_ITEM_PICKLIST, DTYPE_TEXT},
        {"Region Values", OV_ITEM_MULTIVALUE, DTYPE_TEXT},  // the multi-value applet wins
        {"Name", OV_FIELD_TEXTBOX, DTYPE_TEXT},
        {"Unbound", OV_FIELD_TEXTBOX, 13},  // a field the component does not know
    };
    COVFrame* frame = Fields();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        COVFieldItem* item = frame->GetFieldItem(c.control);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nItemType, c.itemType);
        EXPECT_EQ(item->m_nDataType, c.dataType);
        EXPECT_EQ(item->IsUIField(), 1);
        EXPECT_NE(dynamic_cast<COVUIField*>(frame->GetFieldItemWnd(item)), nullptr);  // each has its editor
    }
    EXPECT_EQ(frame->GetFieldItem("Notes")->m_nStyle & 0x4, 0x4u);  // multi-line
    // With no field to take limits from, the unbound box has a length of 32 and can be edited.
    EXPECT_EQ(frame->GetFieldItem("Unbound")->m_nMaxLength, 32);
    EXPECT_EQ(frame->GetFieldItem("Unbound")->m_bEditable, 1);
    EXPECT_EQ(frame->GetFieldItem("Rating")->m_nScale, 2);
}

TEST_F(FieldItems, ACurrencyBoxBecomesADetailFieldWithTheCalculatorWhenItIsOn) {
    // The switch goes on before the view is built, so the items find it set whenever they are
    // made. Without it the same control is a plain number item, as the table of the first test
    // shows.
    mgr->m_bCurrencyCalculator = 1;
    COVFrame* frame = Fields();
    ASSERT_NE(frame, nullptr);
    COVFieldItem* item = frame->GetFieldItem("Turnover");
    EXPECT_EQ(item->m_nItemType, OV_ITEM_DETAIL);
    EXPECT_EQ(item->m_strDetailApplet, "Currency Calculator");
}

TEST_F(FieldItems, LengthsCaptionsAndConversions) {
    COVFrame* frame = Fields();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFieldItem("Long Story")->m_nMaxLength, 16383);  // 20000 is cut
    // A check box of a form keeps an empty caption; a list column's takes the field name.
    EXPECT_EQ(frame->GetFieldItem("Open Box")->m_strCaption, "");
    // This column is described by hand and belongs to no form. No caption is set, so the item has
    // to take one from the field name.
    COVUdfField column;
    column.m_type = OV_FIELD_CHECKBOX;
    column.m_fieldName = "Open";
    COVFieldItem listColumn(frame, &column, FIELDITEM_LIST);
    EXPECT_EQ(listColumn.m_strCaption, "Open");
    EXPECT_EQ(listColumn.m_nKind, FIELDITEM_LIST);
    EXPECT_EQ(listColumn.m_nColumn, -1);
    EXPECT_EQ(listColumn.m_nDataType, DTYPE_BOOL);
    // Control ids are handed out in sequence within a frame, so an item made after the form's own
    // gets the id one above the last of them.
    EXPECT_EQ(listColumn.m_nControlId, frame->GetFieldItems().back()->m_nControlId + 1);
    // A number with a display format: display texts go back to stored texts, or are refused.
    COVFieldItem* rating = frame->GetFieldItem("Rating");
    // "2.5" is shown as "2.50" by the display format. The stored text in between is not compared;
    // instead it is displayed again, which proves that nothing was lost on the way back.
    std::string value = "2.5";
    ASSERT_EQ(rating->ToDisplay(value, 0), 1);
    EXPECT_EQ(value, "2.50");
    ASSERT_EQ(rating->ToStored(value, 0), 1);
    std::string again = value;
    ASSERT_EQ(rating->ToDisplay(again, 0), 1);
    EXPECT_EQ(again, "2.50");
    std::string bad = "two and a half";
    // A result of 0 is the refusal of a text that is not a number, where the successful
    // conversions above return 1.
    EXPECT_EQ(rating->ToStored(bad, 0), 0);
    // Without a format or value object nothing is converted.
    std::string text = "as typed";
    EXPECT_EQ(frame->GetFieldItem("Name")->ToStored(text, 0), 1);
    EXPECT_EQ(text, "as typed");
}

// An applet without a window that records its notifications and, inside NotifyNewData(), sends
// the nested one under test to its forwarder.
class RecordingFrame : public COVFrame {
public:
    using COVFrame::NotifyNewActiveField;
    using COVFrame::NotifyNewData;
    using COVFrame::NotifyNewQuerySpec;
    // Entries are in order of arrival. NotifyNewData() is noted as "NewData()" and its overload
    // with a field as "NewData:" and the field's name, so the two cannot be confused.
    std::vector<std::string> heard;
    std::function<void()> nested;
    // Notes the call first and then runs nested while the forwarder's own NotifyNewData() is still
    // on the call stack, which is the situation the forwarder has to recognise. An empty nested is
    // skipped.
    void NotifyNewData() override {
        heard.push_back("NewData()");
        if (nested) nested();
    }
    void NotifyNewData(const char* field) override { heard.push_back(std::string("NewData:") + field); }
    void NotifyScrollData(int) override { heard.push_back("ScrollData"); }
    void NotifyNewActiveField(const char* field, const char*) override { heard.push_back(std::string("ActiveField:") + field); }
    void NotifyNewQuerySpec() override { heard.push_back("QuerySpec"); }
    void NotifyExecute() override { heard.push_back("Execute"); }
    void NotifyNewRecord(int) override { heard.push_back("NewRecord"); }
    void NotifyBeginNotifys() override { heard.push_back("BeginNotifys"); }
    void NotifyNoData() override { heard.push_back("NoData"); }
};

TEST(FrameNotify, ANestedNewDataOrScrollInsideNewDataIsDroppedOthersPass) {
    // heard is compared only when passes is true; for the dropped kinds it stays empty.
    struct Case {
        const char* name;
        std::function<void(COVFrameNotify&)> send;
        bool passes;
        const char* heard;
    };
    // While new data is being delivered, notifications of new data, scrolling and the active field
    // are held back, and the other kinds listed go through. For "execute" the frame hears
    // "NewData()" and "Execute"; for "scroll" it hears "NewData()" alone.
    const Case cases[] = {
        {"scroll", [](COVFrameNotify& n) { n.NotifyScrollData(1); }, false, ""},
        {"new data of a field", [](COVFrameNotify& n) { n.NotifyNewData("Name"); }, false, ""},
        {"new data", [](COVFrameNotify& n) { n.NotifyNewData(); }, false, ""},
        {"active field", [](COVFrameNotify& n) { n.NotifyNewActiveField("Name"); }, false, ""},
        {"query spec", [](COVFrameNotify& n) { n.NotifyNewQuerySpec(); }, true, "QuerySpec"},
        {"execute", [](COVFrameNotify& n) { n.NotifyExecute(); }, true, "Execute"},
        {"new record", [](COVFrameNotify& n) { n.NotifyNewRecord(0); }, true, "NewRecord"},
        {"bracket", [](COVFrameNotify& n) { n.NotifyBeginNotifys(); }, true, "BeginNotifys"},
        {"no data", [](COVFrameNotify& n) { n.NotifyNoData(); }, true, "NoData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFrame frame;
        COVFrameNotify notify(&frame);
        // The lambda holds c and notify by reference, which is sound because frame and its nested
        // function are used only within this pass of the loop.
        frame.nested = [&] { c.send(notify); };
        notify.NotifyNewData();
        std::vector<std::string> expected{"NewData()"};
        if (c.passes) expected.push_back(c.heard);
        EXPECT_EQ(frame.heard, expected);
        // Once the outer one is done the same kind passes again.
        frame.heard.clear();
        // Emptied so that the second send stands alone; in the "new data" case the handler would
        // otherwise try to nest once more.
        frame.nested = nullptr;
        c.send(notify);
        EXPECT_EQ(frame.heard.size(), 1u);
    }
}

TEST(FrameNotify, AKindThatReentersItselfIsDropped) {
    struct Reentering : RecordingFrame {
        COVFrameNotify* notify = nullptr;
        int depth = 0;
        void NotifyExecute() override {
            heard.push_back("Execute");
            // Only the first call sends again. If the forwarder let it through, the list would
            // hold two entries and the test would fail, instead of recursing without end.
            if (depth++ == 0) notify->NotifyExecute();
        }
    } frame;
    COVFrameNotify notify(&frame);
    // The forwarder needs the frame to be constructed, so the frame gets its pointer back only
    // afterwards, before the first notification.
    frame.notify = &notify;
    notify.NotifyExecute();
    EXPECT_EQ(frame.heard, (std::vector<std::string>{"Execute"}));
}

}  // namespace
}  // namespace uiframe::test
