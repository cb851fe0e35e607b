// The business object's bookmark: its components' bookmarks with its admin mode, ignore-context
// flag and named query, and the context a view gives one component.
#include "common/property_set.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"

uint16_t COVBusObj::CreateBookmark(COVBOBookmark*& bookmark, int ignoreContext) {
    // A bookmark passed in is filled again and its old component bookmarks are destroyed; one made
    // here belongs to the caller.
    if (!bookmark) bookmark = new COVBOBookmark;
    bookmark->m_bAdmin = m_bAdminMode;
    bookmark->m_bIgnoreContext = ignoreContext;
    bookmark->m_strQueryName = m_strNamedQuery;
    bookmark->m_arrBCBookmarks.clear();
    for (auto& [name, busComp] : m_mapBusComps) {
        // Children and aggregates are stored inside the bookmark of the component they belong to,
        // so listing them here would save them twice.
        if (busComp->HasParent() || busComp->m_pAggregateOwner) continue;
        COVBCBookmark* bcBookmark = nullptr;
        busComp->CreateBookmark(bcBookmark, 1);
        bookmark->m_arrBCBookmarks.emplace_back(bcBookmark);
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusObj::CreateBookmark(std::unique_ptr<COVPropertySet>& set, int ignoreContext) {
    COVBOBookmark* bookmark = nullptr;
    uint16_t status = CreateBookmark(bookmark, ignoreContext);
    std::unique_ptr<COVBOBookmark> owned(bookmark);
    set = owned->GetAsPropertySet("boBookmark");
    return status;
}

uint16_t COVBusObj::GotoBookmark(COVPropertySet* set) {
    COVBOBookmark bookmark;
    // Decoded into a local bookmark first, so a refused set changes neither the named query nor
    // the admin mode.
    if (!bookmark.SetAsPropertySet(set)) return Fail(OVMSG_BOOKMARK_REFUSED);
    return GotoBookmark(&bookmark);
}

uint16_t COVBusObj::GotoBookmark(COVBOBookmark* bookmark) {
    if (!bookmark) return Fail(OVMSG_BOOKMARK_REFUSED);
    // Only the name is recorded; the query itself is not applied here.
    m_strNamedQuery = bookmark->m_strQueryName;
    // Bookmark flag 1 with object mode 0 passes 0; flag 0 with mode 1 also passes 0.
    if (uint16_t status = SetAdminMode(bookmark->m_bAdmin ? m_bAdminMode : 0)) return status;
    uint16_t last = 0;
    uint16_t dependentFailure = 0;
    COVBusComp* failed = nullptr;
    for (const auto& bcBookmark : bookmark->m_arrBCBookmarks) {
        COVBusComp* busComp = nullptr;
        if (!IsBusCompLoaded(bcBookmark->m_strBusCompName, busComp)) {
            // A component that cannot be loaded is skipped and the rest are still restored.
            if (GetBusComp(bcBookmark->m_strBusCompName.c_str(), busComp) || !busComp) continue;
        }
        last = busComp->GotoBookmark(bcBookmark.get(), bookmark->m_bIgnoreContext, 1);
        // last holds only the latest result, so a top-level failure followed by a success returns
        // 0. The first failure of a child or aggregate is kept and wins over later results. failed
        // stops changing at that point too, so the message comes from the component whose status
        // is returned.
        if (last && !dependentFailure) failed = busComp;
        if (last && !dependentFailure && (busComp->HasParent() || busComp->m_pAggregateOwner)) dependentFailure = last;
    }
    const uint16_t status = dependentFailure ? dependentFailure : last;
    if (status) {
        SetErrorMsg(status, nullptr, failed);
        return status;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVBusObj::SetContext(const std::string& busCompName, COVPropertySet* set) {
    COVBCBookmark bookmark;
    if (!bookmark.SetAsPropertySet(set)) return Fail(OVMSG_BOOKMARK_REFUSED);
    return SetContext(busCompName, &bookmark);
}

uint16_t COVBusObj::SetContext(const std::string& busCompName, COVBCBookmark* bookmark) {
    COVBusComp* busComp = nullptr;
    if (!IsBusCompLoaded(busCompName, busComp)) {
        ClearErrorMsg();
        return 0;
    }
    uint16_t status = busComp->GotoBookmark(bookmark, 0, 1);
    // The component's missing-position status is replaced by this object's own message; other
    // failures keep the component's.
    if (status == OVMSG_POSITION_NOT_FOUND) return Fail(OVMSG_NO_RECORD_FOUND);
    if (status) {
        SetErrorMsg(status, nullptr, busComp);
        return status;
    }
    ClearErrorMsg();
    return 0;
}
