/*
 * Works out which views the user may open and takes a view through the two halves of its opening.
 * RestrictViews reads the user's rows once and fills m_setAccessibleViews and m_mapViewQuorixs,
 * which the enumerations and access questions then consult, so it has to run before them.
 * BeginSetupView opens an activation block on a business object and activates the fields the
 * view's applets need. EndSetupView closes that block and then applies bookmarks, queries and
 * drilldown, so it must follow on the same object. While it runs, m_strSetupView holds the view's
 * name for CanUseAllRecords.
 */
#include <algorithm>
#include <string>

#include "common/udf_app.h"
#include "common/udf_applet.h"
#include "datamgr/model/data_source.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

namespace {

// The view being opened while EndSetupView runs, so that its bookmarks ask about its screen.
class SetupViewScope {
public:
    // The old name is copied in the initializer list, before the body overwrites the same string.
    SetupViewScope(std::string& current, const std::string& view) : m_current(current), m_previous(current) {
        m_current = view;
    }
    // Restoring in the destructor covers every return, and a nested opening gives the outer view's
    // name back.
    ~SetupViewScope() { m_current = m_previous; }
    SetupViewScope(const SetupViewScope&) = delete;
    SetupViewScope& operator=(const SetupViewScope&) = delete;

private:
    // A reference, so the string it is bound to must outlive the scope.
    std::string& m_current;
    std::string m_previous;
};

}  // namespace

// Collects candidate views from the user's rows, then keeps those that a screen of the menu lists.
// Both members are only added to here, so a second run extends what the first one found.
uint16_t COVModel::RestrictViews() {
    COVBusObj* bo = nullptr;
    if (uint16_t status = GetBusObj("System", bo)) return status;
    COVBusComp* bc = nullptr;
    uint16_t status = bo->GetBusComp("View Access For User", bc);
    if (status) {
        // The error is taken over from bo before bo is released, because it may not outlive the
        // release.
        SetErrorMsg(status, nullptr, bo);
        bo->Release();
        return status;
    }
    COVSqlObj* sqlObj = nullptr;
    bc->GetSqlObj(sqlObj);
    std::set<std::string> candidates;
    // Without an SQL object no row is read and status stays 0: the candidates are then empty and
    // no view is added.
    if (sqlObj) {
        for (const char* field : {"View Name", "Local Access", "Auto Quorix Id"})
            if (!status) status = bc->ActivateField(field, "", "");
        // Every row: the data source's largest cursor does not cut the list.
        if (!status) status = bc->Execute(0, 0, 1);
        if (!status) status = bc->Home();
        COVDataSource* source = nullptr;
        // A data source that cannot be found counts as not docked, so the "Local Access" test
        // below applies.
        const bool docked = GetDataSource("", source) == 0 && source && source->m_bDocked;
        std::string local, view, script;
        // A nonzero result of NextRecord ends the loop without reaching status, so running out of
        // rows is no error. A failed field read goes into status and does fail the call.
        for (uint16_t move = status; !status && move == 0 && bc->CheckActiveRow() == 0; move = bc->NextRecord()) {
            if (!docked) {
                status = bc->FieldValue("Local Access", local);
                if (status) break;
                if (ov::EqualsNoCase(local, "N")) continue;
            }
            script.clear();
            status = bc->FieldValue("View Name", view);
            if (!status) status = bc->FieldValue("Auto Quorix Id", script);
            if (status) break;
            // The script is recorded whether or not the view became a candidate, so
            // m_mapViewQuorixs can name views that m_setAccessibleViews lacks.
            if (IsViewTCAccessible(view)) candidates.insert(view);
            if (!script.empty()) m_mapViewQuorixs[view] = script;
        }
        if (status) SetErrorMsg(status, nullptr, bc);
    }
    if (!status) {
        // Only views of the screen menu's screens can be opened.
        std::string screenName;
        int position = 0;
        // The first call starts the enumeration and position carries it on; the continue below
        // still sets first to 0. A screen without a definition is passed over and does not fail
        // the call.
        for (int first = 1; EnumMenuScreens(first, screenName, position); first = 0) {
            COVUdfScreen* screen = nullptr;
            if (GetScreenDef(screenName, screen) || !screen) continue;
            // With candidates A and B and a screen listing B and C, only B goes in: A is on no
            // screen and C is not granted.
            for (const std::string& view : screen->m_viewNames)
                if (candidates.count(view)) m_setAccessibleViews.insert(view);
        }
    }
    bc->Release();
    bo->Release();
    if (!status) ClearErrorMsg();
    return status;
}

int COVModel::IsViewAccessible(const std::string& view) const { return m_setAccessibleViews.count(view) ? 1 : 0; }

// The position is a plain index, and each call walks to it from the beginning. With two views, the
// calls leave 1, then 2, and the third returns 0 with an empty name. Views added between calls can
// shift what an index means.
int COVModel::EnumAccessibleViews(int first, std::string& view, size_t& position) const {
    if (first) position = 0;
    view.clear();
    if (position >= m_setAccessibleViews.size()) return 0;
    view = *std::next(m_setAccessibleViews.begin(), static_cast<std::ptrdiff_t>(position++));
    return 1;
}

// The views come in the screen's own order. An unknown screen and a screen with no accessible view
// both give 0 and an empty list.
int COVModel::GetAccessibleViews(const std::string& screenName, CStringArray& views) {
    views.clear();
    COVUdfScreen* screen = nullptr;
    if (GetScreenDef(screenName, screen) || !screen) return 0;
    for (const std::string& view : screen->m_viewNames)
        if (IsViewAccessible(view)) views.push_back(view);
    return views.empty() ? 0 : 1;
}

// Looks for an accessible view of the screen with visibility OV_VIS_ALL whose visibility applet is
// based on the named component. Views or applets without a definition are skipped, and the
// component name must match in case.
int COVModel::HasAllViewAccessible(const std::string& screenName, const std::string& busCompName) {
    CStringArray views;
    if (!GetAccessibleViews(screenName, views)) return 0;
    for (const std::string& name : views) {
        COVUdfView* view = nullptr;
        if (GetViewDef(name, view, 1) || !view) continue;
        if (view->m_visibility != OV_VIS_ALL || view->m_visibilityApplet.empty()) continue;
        COVUdfFrame* applet = nullptr;
        if (GetFrameDef(view->m_visibilityApplet, applet) == 0 && applet && applet->m_busCompName == busCompName)
            return 1;
    }
    return 0;
}

// With a view, only menu screens that list it count; with an empty name, every menu screen does.
// The view itself need not show all records: if its screen also has an accessible all-visibility
// view on the same component, the answer is 1.
int COVModel::CanUseAllRecords(const std::string& view, const std::string& busCompName) {
    std::string screenName;
    int position = 0;
    for (int first = 1; EnumMenuScreens(first, screenName, position); first = 0) {
        if (!view.empty()) {
            COVUdfScreen* screen = nullptr;
            if (GetScreenDef(screenName, screen) || !screen) continue;
            if (std::find(screen->m_viewNames.begin(), screen->m_viewNames.end(), view) == screen->m_viewNames.end())
                continue;
        }
        if (HasAllViewAccessible(screenName, busCompName)) return 1;
    }
    return 0;
}

// The view comes from m_strSetupView, which EndSetupView sets for its duration; while that is
// empty, any menu screen can grant the right.
int COVModel::CanUseAllRecords(const COVBusComp* busComp) {
    return busComp ? CanUseAllRecords(m_strSetupView, busComp->GetName()) : 0;
}

// An empty view name gives 0 even if a row without a view name has left a script in the map.
int COVModel::GetViewQuorix(const std::string& view, std::string& scriptId) const {
    scriptId.clear();
    auto it = m_mapViewQuorixs.find(view);
    if (view.empty() || it == m_mapViewQuorixs.end()) return 0;
    scriptId = it->second;
    return 1;
}

int COVModel::EnumViewQuorixs(int first, std::string& view, std::string& scriptId, size_t& position) const {
    if (first) position = 0;
    view.clear();
    scriptId.clear();
    if (position >= m_mapViewQuorixs.size()) return 0;
    auto it = std::next(m_mapViewQuorixs.begin(), static_cast<std::ptrdiff_t>(position++));
    view = it->first;
    scriptId = it->second;
    return 1;
}

// With createBO the object is made here and handed back in bo; without it the caller's bo is used
// and must not be null. On success the activation block is still open, for EndSetupView to close.
uint16_t COVModel::BeginSetupView(const std::string& view, COVBusObj*& bo, CStringArray& bcNames, int createBO,
                                  int adminMode) {
    COVUdfView* def = nullptr;
    if (uint16_t status = GetViewDef(view, def, 1)) return status;
    if (createBO) {
        bo = nullptr;
        if (uint16_t status = GetBusObj(def->m_busObjName.c_str(), bo)) return status;
    }
    if (uint16_t status = bo->SetAdminMode(adminMode)) {
        SetErrorMsg(status, nullptr, bo);
        return status;
    }
    // Opened before the first field is activated, so that the fields of all the applets fall into
    // one block.
    bo->BeginActivationBlock();
    bcNames.clear();
    std::string appletName;
    OVRect rect{};
    uint16_t status = 0;
    int position = 0;
    for (int first = 1; !status && def->EnumFrames(first, appletName, rect, position); first = 0) {
        COVUdfFrame* applet = nullptr;
        if ((status = GetFrameDef(appletName, applet)) != 0) break;
        COVBusComp* bc = nullptr;
        if ((status = bo->GetBusComp(applet->m_busCompName.c_str(), bc)) != 0) {
            SetErrorMsg(status, nullptr, bo);
            break;
        }
        bc->ActivateFields(applet);
        // The thread field is activated on the component of the thread applet, so it waits until
        // that applet comes up.
        if (appletName == def->m_threadApplet && !def->m_threadField.empty())
            bc->ActivateField(def->m_threadField, "", "");
        // Applets on Account, Contact and Account again give the names Account, Contact: each
        // once, in order of first use.
        if (std::find(bcNames.begin(), bcNames.end(), applet->m_busCompName) == bcNames.end())
            bcNames.push_back(applet->m_busCompName);
        // The toggle applets' fields are activated on this applet's component, whatever component
        // they name themselves. A toggle without a definition is passed over.
        for (const std::string& toggle : applet->m_toggleApplets) {
            COVUdfFrame* other = nullptr;
            if (GetFrameDef(toggle, other) == 0 && other) bc->ActivateFields(other);
        }
    }
    if (!status) ClearErrorMsg();
    return status;
}

uint16_t COVModel::BeginSetupView(const std::string& view, COVBusObj*& bo, int createBO, int adminMode) {
    CStringArray names;
    return BeginSetupView(view, bo, names, createBO, adminMode);
}

// The order matters: the block ends first, then come the whole object's bookmark, the query list,
// one component's context and the drilldown. Each step runs only if those before it succeeded, and
// bcName serves both of the last two.
uint16_t COVModel::EndSetupView(COVBusObj* bo, const std::string& view, COVBOBookmark* boBookmark,
                                COVBCBookmark* bcBookmark, const std::string& bcName, const std::string& drillField,
                                const std::string& drillValue, uint16_t viewMode, int applyDefaultQuery,
                                const char* preferredQuery, CStringArray& queryNames, std::string& currentQuery,
                                int& hasQueryList) {
    SetupViewScope scope(m_strSetupView, view);
    bo->EndActivationBlock();
    uint16_t status = 0;
    if (boBookmark) status = bo->GotoBookmark(boBookmark);
    if (!status) status = bo->BuildQueryList(queryNames, currentQuery, hasQueryList, applyDefaultQuery, preferredQuery);
    if (!status && bcBookmark) status = bo->SetContext(bcName, bcBookmark);
    if (!status && !drillField.empty()) status = bo->DrillDownByField(bcName, drillField, drillValue, view, viewMode);
    if (status) {
        SetErrorMsg(status, nullptr, bo);
    } else {
        ClearErrorMsg();
    }
    return status;
}

uint16_t COVModel::EndSetupView(COVBusObj* bo, const std::string& view, COVPropertySet* boBookmark,
                                COVPropertySet* bcBookmark, const std::string& bcName, const std::string& drillField,
                                const std::string& drillValue, uint16_t viewMode, int applyDefaultQuery,
                                const char* preferredQuery, CStringArray& queryNames, std::string& currentQuery,
                                int& hasQueryList) {
    std::unique_ptr<COVBOBookmark> boMark;
    std::unique_ptr<COVBCBookmark> bcMark;
    if (boBookmark) {
        boMark = std::make_unique<COVBOBookmark>();
        if (!boMark->SetAsPropertySet(boBookmark)) return Fail(OVMSG_BOOKMARK_REFUSED);
    }
    if (bcBookmark) {
        bcMark = std::make_unique<COVBCBookmark>();
        if (!bcMark->SetAsPropertySet(bcBookmark)) return Fail(OVMSG_BOOKMARK_REFUSED);
    }
    // The bookmarks are only lent: the local owners keep them alive until the call returns. A null
    // property set stays a null bookmark, whose step is skipped.
    return EndSetupView(bo, view, boMark.get(), bcMark.get(), bcName, drillField, drillValue, viewMode,
                        applyDefaultQuery, preferredQuery, queryNames, currentQuery, hasQueryList);
}
