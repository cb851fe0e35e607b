// A business component's bookmark: what it holds of the component's query, link, view mode and
// record, and restoring them. A bookmark may come from outside: its named searches never set
// or remove one of the system's own, and a record id reaches the search only as a literal.
#include <memory>

#include "common/property_set.h"
#include "common/string_utils.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

// Saves a component's query state and current row in a bookmark and brings them back later. The
// property-set overloads convert and hand on to those that take a bookmark object. Capturing goes
// down into children and aggregates when asked. Restoring writes pending changes, drops the cached
// rows, then puts back link, view mode and searches before it executes the query, and looks for
// the saved row id in the result. Children are restored last, once their parent stands on its row.
uint16_t COVBusComp::CreateBookmark(COVBCBookmark*& bookmark, int withChildren) {
    if (!bookmark) bookmark = new COVBCBookmark;
    COVBCBookmark& bm = *bookmark;
    bm.m_strBusCompName = m_strName;
    bm.m_nViewMode = m_nViewMode;
    if (CanQuery()) {
        GetSearchSpec(bm.m_strSearchSpec);
        GetSortSpec(bm.m_strSortSpec);
    }
    // The caller may pass in a bookmark used before. Without a current record its old id must not
    // survive, because GotoBookmark takes an empty id to mean that no particular row is wanted.
    bm.m_strId.clear();
    if (HasCurrentRecord()) SqlGetIdValue(m_arrRowCache[static_cast<size_t>(m_nActiveRow)], bm.m_strId);
    if (m_pSqlObj) {
        m_pSqlObj->GetLinkSpec(bm.m_strLinkName, bm.m_strLinkSpec, bm.m_mapLinkFieldVals);
        bm.m_nFillMode = m_pSqlObj->GetFillMode();
    }
    COVLinkDef* link = nullptr;
    GetLinkDef(link);
    // When a link definition exists, its parent component replaces the name GetLinkSpec gave,
    // since GotoBookmark builds the link's full name from this value and the component's own name.
    if (link) bm.m_strLinkName = link->m_parentBusComp;
    bm.m_mapNamedSearches.clear();
    std::string name, spec, position;
    int system = 0;
    for (int first = 1; SqlEnumNamedSearches(first, name, spec, system, position); first = 0)
        if (!system) bm.m_mapNamedSearches[name] = spec;
    if (withChildren) {
        for (auto& [childName, child] : m_mapChildren) {
            // Starts as null so that the nested call allocates a fresh bookmark; the map entry
            // then takes ownership of it.
            COVBCBookmark* childBookmark = nullptr;
            child->CreateBookmark(childBookmark, 1);
            bm.m_mapChildBookmarks[childName].reset(childBookmark);
        }
        for (auto& [aggName, aggregate] : m_mapAggregates) {
            COVBCBookmark* aggBookmark = nullptr;
            aggregate->CreateBookmark(aggBookmark, 1);
            bm.m_mapAggBookmarks[aggName].reset(aggBookmark);
        }
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusComp::CreateBookmark(std::unique_ptr<COVPropertySet>& set, int withChildren) {
    COVBCBookmark* bookmark = nullptr;
    uint16_t status = CreateBookmark(bookmark, withChildren);
    // The other overload hands back a raw pointer it allocated, so it is owned here and freed once
    // converted.
    std::unique_ptr<COVBCBookmark> owned(bookmark);
    set = owned ? owned->GetAsPropertySet("") : nullptr;
    return status;
}

uint16_t COVBusComp::GotoBookmark(COVPropertySet* set, int ignoreContext, int searchLimited) {
    COVBCBookmark bookmark;
    if (!bookmark.SetAsPropertySet(set)) return Fail(OVMSG_BOOKMARK_REFUSED);
    return GotoBookmark(&bookmark, ignoreContext, searchLimited);
}

uint16_t COVBusComp::GotoBookmark(COVBCBookmark* bookmark, int ignoreContext, int searchLimited) {
    if (!bookmark || !bookmark->HasKnownModes()) return Fail(OVMSG_BOOKMARK_REFUSED);
    const COVBCBookmark& bm = *bookmark;
    // The cache is filled anew: the pending change is written first, as by every move.
    if (uint16_t status = WriteChildRecs()) return status;
    EmptyWorkSet();
    m_nActiveRow = -1;
    m_bPositionSearchLimited = searchLimited;
    // Clears the limit on each way out, including the many early returns below, so that it holds
    // for this one restore.
    struct ResetLimit {
        int& flag;
        ~ResetLimit() { flag = 0; }
    } resetLimit{m_bPositionSearchLimited};
    // All records only where the user may open a view of all of them.
    const bool allRecords = m_pModel && m_pModel->CanUseAllRecords(this);
    if (ignoreContext) SetViewMode(allRecords ? 3 : 0, 0);
    bool managerRetry = false;
    if (!m_pParent && !bm.m_strLinkName.empty()) {
        CMapStringToString values = bm.m_mapLinkFieldVals;
        // A saved parent of Account restored on a component named Contact gives the link name
        // Account/Contact. A component that has a parent skips this, as its link comes from that
        // parent.
        SqlSetLinkSpec((bm.m_strLinkName + "/" + m_strName).c_str(), bm.m_strLinkSpec.c_str(), &values, 1);
        COVLinkDef* link = nullptr;
        GetLinkDef(link);
        if (!m_bViewModeSet && link) {
            if (link->m_visRuleApplied == 1) {
                SetViewMode(3, 0);
            } else {
                int manager = 0;
                if (m_pModel->IsManagerPosition(GetPositionId(), manager)) {
                    SetErrorMsg(m_pModel->GetErrorCode(), nullptr, m_pModel);
                    return GetErrorCode();
                }
                if (manager && (link->m_visRuleApplied == 0 || link->m_visRuleApplied == 3)) {
                    SetViewMode(0, 0);
                    // The manager case starts in view mode 0. If the saved id is not found there,
                    // the loop below runs the query a second time in view mode 1.
                    managerRetry = true;
                }
            }
        }
    }
    // The named searches of the last bookmark or caller go; the system's own stay.
    CStringArray previous;
    std::string name, spec, position;
    int system = 0;
    for (int first = 1; SqlEnumNamedSearches(first, name, spec, system, position); first = 0)
        if (!system && !IsReservedNamedSearch(name)) previous.push_back(name);
    // The names were gathered first and are removed here, so the list is not changed while it is
    // being enumerated.
    for (const std::string& old : previous) SqlSetNamedSearch(old.c_str(), "", 0);
    // A saved mode 3 becomes 0 when all records are not allowed, so a bookmark cannot widen what
    // the user sees; other saved modes pass unchanged.
    if (!m_bViewModeSet) SetViewMode(bm.m_nViewMode == 3 && !allRecords ? 0 : static_cast<uint16_t>(bm.m_nViewMode), 0);
    bool restricted = false;
    if (ignoreContext && !m_pParent && !bm.m_strId.empty()) {
        std::string literal = bm.m_strId;
        if (!FieldDataToSearch(literal)) return Fail(OVMSG_POSITION_NOT_FOUND);
        SqlSetNamedSearch(kBookmarkIdSearchName, ("[Id] = " + literal).c_str(), 0);
        // With the id as the restriction, the saved search and sort specifications are left out,
        // and the loop takes the first row instead of searching by id.
        restricted = true;
    } else if (CanQuery()) {
        SetSearchSpec(bm.m_strSearchSpec);
        SetSortSpec(bm.m_strSortSpec, 0);
    }
    for (const auto& [searchName, text] : bm.m_mapNamedSearches)
        if (!IsReservedNamedSearch(searchName)) SqlSetNamedSearch(searchName.c_str(), text.c_str(), 0);

    uint16_t result = 0;
    COVRecord* record = nullptr;
    for (;;) {
        const int notify = IsNotifyEnabled();
        // Notification is switched back on only if it was on before, so a caller that had disabled
        // it finds it still disabled.
        if (notify) DisableNotify();
        const uint16_t status = Execute(0, 0, 0);
        if (notify) EnableNotify();
        if (status) return Fail(OVMSG_POSITION_NOT_FOUND);
        if (m_pSqlObj) m_pSqlObj->SetFillMode(static_cast<uint16_t>(bm.m_nFillMode));
        InsertWorkSet(0, record, 1);
        if (restricted) {
            if (SqlHome(record)) {
                DeleteWorkSet(0, 1);
                Home();
                return Fail(OVMSG_POSITION_NOT_FOUND);
            }
            break;
        }
        if (!bm.m_strId.empty()) {
            std::string id = bm.m_strId;
            if (!SqlPositionById(id, record)) break;
            if (managerRetry) {
                DeleteWorkSet(0, 1);
                // Cleared before the repeat, so the query runs at most twice; a second miss falls
                // through to the first row.
                managerRetry = false;
                if (uint16_t mode = SetViewMode(1, 0)) return mode;
                continue;
            }
        }
        if (SqlHome(record)) {
            DeleteWorkSet(0, 1);
            Home();
            // An empty result is a success when no row was saved, and a failure when one was.
            return bm.m_strId.empty() ? 0 : Fail(OVMSG_POSITION_NOT_FOUND);
        }
        // The first row becomes current in place of the lost one. The status is kept back until
        // the work set and the children match that row, then returned.
        if (!bm.m_strId.empty()) result = OVMSG_POSITION_NOT_FOUND;
        break;
    }
    if (SyncWorkSet()) return Fail(OVMSG_POSITION_NOT_FOUND);
    if (!bm.m_mapChildBookmarks.empty()) {
        for (auto& [childName, child] : m_mapChildren) {
            auto it = bm.m_mapChildBookmarks.find(childName);
            if (it != bm.m_mapChildBookmarks.end()) child->GotoBookmark(it->second.get(), 0, 0);
        }
    } else {
        UpdateLinks(0);
    }
    if (result) return Fail(result);
    ClearErrorMsg();
    return 0;
}
