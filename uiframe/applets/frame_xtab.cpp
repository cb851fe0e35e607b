/*
 * Shows a list over an aggregate business component, whose aggregate spec is the comma-separated
 * fields of the visible columns. DeclareFrame swaps the aggregate in for the base component when
 * that can aggregate; otherwise m_pAggregate is not set and the applet works as a plain list.
 * Column changes by the user flow from the list into the spec and run the query again, while
 * NotifyExecute carries a changed spec back into the columns. During a query the hidden columns
 * are shown, and their flags are put back when it ends.
 */
#include "uiframe/applets/frame_xtab.h"

#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/system.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_notify.h"

OV_IMPLEMENT_DYNCREATE(COVFrameXTab, COVFrameList)

namespace {
constexpr uint16_t kMsgNoXTabBusComp = 21484;
}  // namespace

COVFrameXTab::COVFrameXTab() = default;

COVFrameXTab::~COVFrameXTab() = default;

// Follows the column order: Region, hidden Year and Product give "Region,Product". With no visible
// field the result is empty.
std::string COVFrameXTab::VisibleFieldSpec() const {
    std::string spec;
    for (unsigned i = 0; i < GetNumColumns(); ++i) {
        const COVFieldItem* column = GetColumn(i);
        if (column->m_bHidden || column->m_strFieldName.empty()) continue;
        if (!spec.empty()) spec += ",";
        spec += column->m_strFieldName;
    }
    return spec;
}

int COVFrameXTab::DeclareFrame(COVUdfFrame* def) {
    COVBusObj* bo = GetAppletHost() ? GetAppletHost()->GetBusObj() : nullptr;
    COVBusComp* base = nullptr;
    if (!bo || bo->GetBusComp(def->m_busCompName.c_str(), base) != 0 || !base) {
        if (GetAppletHost()) {
            GetAppletHost()->ErrorStack().SetErrorMsg(kMsgNoXTabBusComp, CStringArray{def->m_busCompName, def->m_name}, bo);
            GetAppletHost()->ProcessError();
        }
        return 0;
    }
    if (base->CanAggregate()) {
        COVBusComp* aggregate = nullptr;
        if (base->DeactivateFields() != 0 || base->GetAggregateBC("", aggregate) != 0 || !aggregate) {
            if (GetAppletHost()) GetAppletHost()->ProcessError(base);
            return 0;
        }
        m_pBaseBusComp = base;
        m_pAggregate = aggregate;
        // m_pBusComp must be set before the base class declares the frame.
        m_pBusComp = aggregate;
    } else {
        m_pBusComp = base;
    }
    return COVFrameList::DeclareFrame(def);
}

int COVFrameXTab::InitializeFrame() {
    // A failure is reported but does not stop the frame from being initialized.
    if (m_pAggregate && m_pAggregate->DeactivateFields() != 0 && GetAppletHost()) GetAppletHost()->ProcessError(m_pAggregate);
    return COVFrameList::InitializeFrame();
}

void COVFrameXTab::Populate() {
    if (m_pAggregate) {
        CStringArray spec;
        m_pAggregate->GetAggregateSpec(spec);
        // A spec that is already there is kept; the visible columns supply one only when it is
        // empty.
        if (spec.empty() && m_pAggregate->SetAggregateSpec(VisibleFieldSpec()) != 0 && GetAppletHost())
            GetAppletHost()->ProcessError(m_pAggregate);
    }
    COVFrame::Populate();
}

void COVFrameXTab::RearrangeColumns(CStringArray& captions) {
    // The list is rearranged first, because VisibleFieldSpec reads the new order from it.
    COVFrameList::RearrangeColumns(captions);
    if (!m_pAggregate) return;
    NotifyNoData();
    ovui::WaitCursor wait;
    uint16_t status = m_pAggregate->SetAggregateSpec(VisibleFieldSpec());
    // Each step runs only if the one before succeeded. Reaching the end of the rows just means an
    // empty result and is not reported.
    if (status == 0) status = m_pAggregate->Execute(0, 0, 0);
    if (status == 0) status = m_pAggregate->Home();
    if (status != 0 && !COVBusComp::IsEndOfRows(status) && GetAppletHost()) GetAppletHost()->ProcessError(m_pAggregate);
}

void COVFrameXTab::NotifyBeginQuery() {
    if (m_pAggregate) {
        m_savedHidden.clear();
        for (unsigned i = 0; i < GetNumColumns(); ++i) {
            COVFieldItem* column = GetColumn(i);
            m_savedHidden.push_back(column->m_bHidden);
            // Hidden columns are opened so that they can take criteria too; the flags are saved by
            // position.
            column->m_bHidden = 0;
        }
    }
    COVFrameList::NotifyBeginQuery();
}

void COVFrameXTab::NotifyEndQuery() {
    if (m_pAggregate) {
        // Restored by position, so the columns must keep their order during the query.
        for (unsigned i = 0; i < GetNumColumns() && i < m_savedHidden.size(); ++i)
            GetColumn(i)->m_bHidden = m_savedHidden[i];
        m_savedHidden.clear();
    }
    COVFrameList::NotifyEndQuery();
    // Makes the next NotifyExecute rebuild the columns even if the spec looks unchanged.
    if (m_pAggregate) m_bRefreshColumns = 1;
}

void COVFrameXTab::NotifyExecute() {
    COVFrameList::NotifyExecute();
    if (!m_pAggregate) return;
    CStringArray spec;
    m_pAggregate->GetAggregateSpec(spec);
    bool changed = m_bRefreshColumns != 0;
    if (!changed) {
        CStringArray shown;
        for (unsigned i = 0; i < GetNumColumns(); ++i)
            if (!GetColumn(i)->m_bHidden) shown.push_back(GetColumn(i)->m_strFieldName);
        // Order counts: Region, Year against Year, Region is a change.
        changed = shown != spec;
    }
    if (!changed) return;
    CStringArray captions;
    for (const std::string& field : spec)
        if (COVFieldItem* column = GetColumn(field.c_str())) captions.push_back(column->m_strCaption);
    m_bRefreshColumns = 0;
    // The base version is called by name, since this class's override would set the spec and
    // execute again.
    COVFrameList::RearrangeColumns(captions);
}

void COVFrameXTab::KillFrame() {
    if (m_pAggregate) {
        // The notify object is unregistered before it is deleted, and m_pBusComp, which points to
        // the aggregate, is cleared before the release so that the base class does not see it.
        if (m_pNotify) m_pAggregate->UnRegNotifyObj(m_nRegistration);
        delete m_pNotify;
        m_pNotify = nullptr;
        m_pBusComp = nullptr;
        m_pAggregate->Release();
        m_pAggregate = nullptr;
    }
    COVFrame::KillFrame();
}
