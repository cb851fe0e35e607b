// Classes the repository fixtures name: a component that refuses observers, one that records its
// methods, one that answers the file of a field, an applet that cannot make the window of its
// control "Refused", one that gives text boxes and lists plain windows, the recording applets, the
// desk applet, the report engine and the list fixture's classes.
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/static_control.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "platform/ui/grid.h"
#include "uiframe/testing/list_test_classes.h"
#include "uiframe/testing/method_bus_comp.h"
#include "uiframe/exchange/report.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/testing/recording_frame.h"
#include "uiframe/testing/session.h"

// Stands for a component that cannot be observed: a caller gets the error both as the returned
// status and as the component's message, and no registration number.
class COVTestRefusingBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestRefusingBusComp)

public:
    uint16_t RegNotifyObj(COVBusCompNotify*, uint16_t& registration) override {
        registration = 0;
        SetErrorMsg(uiframe::test::kRefusedRegistration);
        return uiframe::test::kRefusedRegistration;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestRefusingBusComp, COVBusComp)

class COVTestRefusingFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestRefusingFrame)

protected:
    ovui::Window* CreateItemWindow(COVFieldItem& item, uint32_t exStyle, bool& failed) override {
        // Only this control fails, with failed set as well as null returned; the others take the
        // base's path, so one applet shows both outcomes.
        if (item.m_strControlName == "Refused") {
            failed = true;
            return nullptr;
        }
        return COVFrame::CreateItemWindow(item, exStyle, failed);
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestRefusingFrame, COVFrame)

// The file components' answer to "GetFile": the kind and the path of the field's file, the path
// being the field's value. While s_emptyIsNoRecord is set, writing an empty value answers 27125.
class COVTestFileBusComp : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestFileBusComp)

public:
    // Static, so it holds for every instance and outlives a test; whoever turns it on must turn it
    // off again.
    static inline int s_emptyIsNoRecord = 0;

protected:
    uint16_t SqlSetFieldValue(const char* field, const char* value) override {
        // Null and "" both count as empty. The check comes before the base call, so a refused
        // value never reaches it.
        if (s_emptyIsNoRecord && (!value || !*value)) return Fail(27125);
        return COVBusComp::SqlSetFieldValue(field, value);
    }
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        // The null check must come first, because building a std::string from null is undefined.
        if (!name || std::string(name) != "GetFile") return COVBusComp::DoInvokeMethod(name, args, result);
        // The count is checked before args[0] is read; with no argument there would be no such
        // element.
        if (uint16_t status = CheckNumMethodParms(name, args, 1)) return status;
        std::string path;
        if (uint16_t status = FieldValue(args[0], path)) return status;
        // A field holding "a.txt" gives "File,a.txt".
        result = "File," + path;
        return 0;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestFileBusComp, COVBusComp)

uint16_t COVTestMethodBusComp::DoInvokeMethod(const char* name, CStringArray&, std::string&) {
    // Noted before the outcome is chosen, so a refused "Burn" is listed too. The base is not
    // called: other names succeed without doing anything and leave the result untouched.
    s_invoked.push_back(name ? name : "");
    if (name && std::string(name) == "Burn") {
        SetErrorMsg(kBurnRefused);
        return kBurnRefused;
    }
    return 0;
}
OV_IMPLEMENT_DYNCREATE(COVTestMethodBusComp, COVBusComp)

// The editors' and the list's windows are not made by the applet base: here each is a plain
// frameless static, so the sizing of every control kind can be seen.
class COVTestWindowedFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestWindowedFrame)

protected:
    ovui::Window* CreateItemWindow(COVFieldItem& item, uint32_t exStyle, bool& failed) override {
        // Only these two kinds get the plain window; the rest keep the base's own.
        if (item.m_nItemType != OV_FIELD_TEXTBOX && item.m_nItemType != OV_FIELD_LIST)
            return COVFrame::CreateItemWindow(item, exStyle, failed);
        auto* window = new ovui::Static;
        window->setAutoDelete(true);
        const OVRect& r = item.m_rect;
        if (!window->create(item.m_strControlName, ovui::WS_CHILD | ovui::WS_VISIBLE, {r.left, r.top, r.right, r.bottom}, this,
                            item.m_nControlId)) {
            // Nothing else holds a window whose creation failed, so it is freed here.
            delete window;
            failed = true;
            return nullptr;
        }
        return window;
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestWindowedFrame, COVFrame)

int COVTestRecordingFrame::SetFrameActive(int active, COVFrame* other) {
    // The switch blocks only deactivation, where 0 is the refusal; activation still goes to the
    // base.
    if (!active && s_refuseDeactivation) return 0;
    return COVFrame::SetFrameActive(active, other);
}
OV_IMPLEMENT_DYNCREATE(COVTestRecordingFrame, COVFrame)

ovui::ScrollBar* COVTestActionFrame::AddScrollBar() {
    auto* item = new COVFieldItem(this, nullptr, FIELDITEM_FORM);
    item->m_nItemType = 26;
    item->m_strControlName = "Record Scroll Bar";
    m_fieldItems.push_back(item);
    auto* bar = new ovui::ScrollBar;
    bar->setAutoDelete(true);
    if (!bar->create(ovui::SBS_VERT | ovui::WS_CHILD | ovui::WS_VISIBLE, {480, 0, 496, 160}, this, item->m_nControlId)) {
        delete bar;
        return nullptr;
    }
    m_pScrollBarItem = item;
    return bar;
}
OV_IMPLEMENT_DYNCREATE(COVTestActionFrame, COVFrame)

// The desk fixture's applet: it fills itself, makes new records and sets values through its
// business component, as the applets' data display, record actions and field editing do; a
// refusal goes to the frame manager.
class COVTestDeskFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestDeskFrame)

public:
    void Populate() override {
        // The query runs once: a later call finds the component executed and keeps the current
        // row. Home is skipped when Execute fails, and either failure is reported.
        if (!m_pBusComp || m_pBusComp->IsExecuted()) return;
        if (m_pBusComp->Execute(0, 0, 0) || m_pBusComp->Home()) m_pFrameMgr->ProcessError(m_pBusComp);
    }
    void OnActionsNewrecord() override {
        if (m_pBusComp && m_pBusComp->NewRecord(1)) m_pFrameMgr->ProcessError(m_pBusComp);
    }
    int CanUpdate(COVFieldItem* item) override {
        // The order matters: item and component are tested before they are used, and a control
        // without a field name cannot be updated.
        return item && m_pBusComp && !item->m_strFieldName.empty() && m_pBusComp->CanUpdate(item->m_strFieldName.c_str());
    }
    void SetFieldValue(COVFieldItem* item, const char* text, int& ok) override {
        if (!item || !m_pBusComp) return;
        // ok changes only on a refusal; with no item or component the call returns with it
        // unchanged.
        if (m_pBusComp->SetFieldValue(item->m_strFieldName.c_str(), text, 0, 0)) {
            m_pFrameMgr->ProcessError(m_pBusComp);
            ok = 0;
        }
    }
};
OV_IMPLEMENT_DYNCREATE(COVTestDeskFrame, COVFrame)

// The engine the sample's reports name, "Report Engine": the report base itself, made by that
// class name, with what a test reads of it.
class COVTestReportEngine : public uiframe::test::ReportEngine {
public:
    // The runtime class is written out by hand because its name, "Report Engine", holds a space
    // and so cannot be a C++ identifier.
    static ov::Object* Make() { return new COVTestReportEngine; }
    static const ov::RuntimeClass ov_runtimeClass;
    const ov::RuntimeClass* GetRuntimeClass() const override { return &ov_runtimeClass; }
};
// The parent given here is COVReport, although the C++ base is uiframe::test::ReportEngine.
const ov::RuntimeClass COVTestReportEngine::ov_runtimeClass = {
    "Report Engine", static_cast<int>(sizeof(COVTestReportEngine)), ov::kNoSchema, &COVTestReportEngine::Make,
    &COVReport::ov_runtimeClass};
// Constructed during static initialization, so the name is registered without any call from a
// test, provided this object file is linked in.
static const ov::ClassRegistrar ov_registrar_COVTestReportEngine(&COVTestReportEngine::ov_runtimeClass);

namespace uiframe::test {
// Empty on purpose: the call from UiSession::SetUp refers to this object file, so the linker takes
// it from a static library together with the registrars above, which nothing else need name.
void LinkTestClasses() {}
// A setter is needed because COVTestFileBusComp is defined in this source file and is not visible
// to the tests.
void SetEmptyWritesAnswerNoRecord(int on) { COVTestFileBusComp::s_emptyIsNoRecord = on; }
}  // namespace uiframe::test

// --- The list fixture's classes ---------------------------------------------------------------

uint16_t COVTestGuardedBusComp::VerifyCanDelete(int& can) {
    if (!s_askOnDelete) return COVBusComp::VerifyCanDelete(can);
    // Deletion is allowed, yet a non-zero status comes back with it, so a caller sees both "can"
    // and a message to put to the user.
    can = 1;
    SetErrorMsg(kAskDelete);
    return kAskDelete;
}

uint16_t COVTestGuardedBusComp::SqlWriteRecord() {
    // On a refusal the base is not reached, so the record is not written.
    if (!s_refuseWrites) return COVBusComp::SqlWriteRecord();
    SetErrorMsg(kRefusedWrite);
    return kRefusedWrite;
}

// While refusing, the answer is 0 whatever strict says.
int COVTestGuardedBusComp::CanInsert(int strict) { return s_refuseNew ? 0 : COVBusComp::CanInsert(strict); }

uint16_t COVTestGuardedBusComp::SqlEnd(COVRecord* record) {
    // A forced failure skips the base's own end of the record.
    if (!s_failEnd) return COVBusComp::SqlEnd(record);
    SetErrorMsg(kFailedEnd);
    return kFailedEnd;
}
OV_IMPLEMENT_DYNCREATE(COVTestGuardedBusComp, COVBusComp)
void COVTestListFrame::NotifyNewData() {
    // Each notice is noted before the base handles it, so notices raised from within the base call
    // come after it in the list.
    told.push_back("NotifyNewData");
    COVFrameList::NotifyNewData();
}
void COVTestListFrame::NotifyScrollData(int down) {
    told.push_back("NotifyScrollData " + std::to_string(down));
    COVFrameList::NotifyScrollData(down);
}
void COVTestListFrame::NotifyNewRecord(int before) {
    told.push_back("NotifyNewRecord " + std::to_string(before));
    COVFrameList::NotifyNewRecord(before);
}
void COVTestListFrame::NotifyDeleteRecord(int announce, int fromEnd) {
    // Only calls with announce 0 are noted: (0, 2) adds "NotifyDeleteRecord 0 2" and (1, 2) adds
    // nothing. The base receives both.
    if (announce == 0) told.push_back("NotifyDeleteRecord 0 " + std::to_string(fromEnd));
    COVFrameList::NotifyDeleteRecord(announce, fromEnd);
}
OV_IMPLEMENT_DYNCREATE(COVTestListFrame, COVFrameList)

uint16_t COVTestCrateBaseBusComp::SqlGetAggregateBC(const char*, COVBusComp*& busComp) {
    // Cleared first, so every failing return leaves the caller with null.
    busComp = nullptr;
    COVModel* model = GetModel();
    COVSqlBCDef* def = nullptr;
    // No model, a failed lookup and a missing definition all give the same answer, that aggregates
    // are not supported.
    if (!model || model->GetSqlBCDef("Crate Groups", def, 1, 0) || !def) return OVSTAT_NOT_SUPPORTED;
    model->ConstructBusComp(def, GetBusObj(), busComp, 0, nullptr);
    return busComp ? 0 : OVSTAT_NOT_SUPPORTED;
}
OV_IMPLEMENT_DYNCREATE(COVTestCrateBaseBusComp, COVBusComp)

uint16_t COVTestCrateGroupsBusComp::SqlGetAggregateSpec(CStringArray& spec) {
    spec = m_spec;
    return 0;
}

// Replaces the grouping with the comma-separated names, trimmed and without blanks: "Kind,
// ,Colour" gives Kind and Colour. Null or "" leaves no grouping field, and then all rows form one
// group.
uint16_t COVTestCrateGroupsBusComp::SqlSetAggregateSpec(const char* spec) {
    m_spec.clear();
    for (const std::string& name : ov::Split(spec ? spec : "", ','))
        if (!ov::Trim(name).empty()) m_spec.emplace_back(ov::Trim(name));
    // The grouping fields are read whatever the applet activated.
    for (const std::string& field : m_spec)
        if (uint16_t status = ActivateField(field, "", "")) return status;
    // Sorts on the grouping fields, so groups come in their order. Skipping repeats does not
    // depend on it, as m_seenGroups remembers each group since the last SqlHome.
    return SetSortSpec(spec ? spec : "", 1);
}

// The group of a row is its values in the order of m_spec; false means a value could not be read.
bool COVTestCrateGroupsBusComp::GroupOf(COVRecord* record, CStringArray& values) {
    values.clear();
    for (const std::string& field : m_spec) {
        std::string value;
        if (COVBusComp::SqlFieldValue(record, field, value)) return false;
        values.push_back(value);
    }
    return true;
}

// Moves on until a row's group is new or the status is non-zero. With rows A, A, B, SqlHome stops
// at the first A; SqlNextRecord then reads the second A, finds it seen and stops at B. The base's
// SqlNextRecord is named explicitly, as the override would call back into this method.
uint16_t COVTestCrateGroupsBusComp::SkipSameGroup(COVRecord* record, uint16_t status) {
    CStringArray group;
    while (!status && GroupOf(record, group) && m_seenGroups.count(group)) status = COVBusComp::SqlNextRecord(record);
    if (!status) m_seenGroups.insert(group);
    return status;
}

uint16_t COVTestCrateGroupsBusComp::SqlHome(COVRecord* record) {
    // Without this a second pass would find every group already seen and return no rows.
    m_seenGroups.clear();
    return SkipSameGroup(record, COVBusComp::SqlHome(record));
}

uint16_t COVTestCrateGroupsBusComp::SqlNextRecord(COVRecord* record) {
    return SkipSameGroup(record, COVBusComp::SqlNextRecord(record));
}
OV_IMPLEMENT_DYNCREATE(COVTestCrateGroupsBusComp, COVBusComp)

void COVTestTotalRowList::NotifyNewData() {
    // The base goes first, so the total is added after the list has taken in its new data.
    COVFrameList::NotifyNewData();
    if (!m_pGrid || !m_bVisible) return;
    // The pointer is put at the append position, so the insert lands below the last row. The row
    // is put in the grid alone; no record is made for it.
    m_pGrid->setPointer(0, ovui::CDataTbl::AppendRow);
    m_pGrid->insertRecord({"Total"});
    m_bTotalRowShown = 1;
}
OV_IMPLEMENT_DYNCREATE(COVTestTotalRowList, COVFrameList)
