// The view mode an applet opens a component in, and the row status a user's look clears.
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"

namespace {
constexpr const char* kAppletSearch = "Applet Search Spec Named Search";
}

// Puts the applet's search on the component and, when the applet is also the visibility applet,
// the view mode. A null applet name is looked up as an empty one. The named search is touched only
// if there is a parent, the applet has a search of its own, or the view mode really changed.
uint16_t COVBusComp::SetAppletViewMode(const char* applet, const char* visibilityApplet, uint16_t mode) {
    COVUdfFrame* def = nullptr;
    if (m_pModel->GetFrameDef(applet ? applet : "", def) || !def) {
        SetErrorMsg(m_pModel->GetErrorCode(), nullptr, m_pModel);
        return GetErrorCode();
    }
    bool apply = m_pParent || !def->m_searchSpec.empty();
    if (visibilityApplet && *visibilityApplet && def->m_name == visibilityApplet) {
        const int16_t before = m_nViewMode;
        if (uint16_t status = SetViewMode(mode, 0)) return status;
        apply = apply || m_nViewMode != before;
    }
    if (!apply) return 0;
    std::string old;
    SqlGetNamedSearch(kAppletSearch, old);
    if (uint16_t status = SqlSetNamedSearch(kAppletSearch, def->m_searchSpec.c_str(), 0)) return status;
    // Both texts are read back from the SQL object, so they are compared in the form it holds. If
    // the search differs from the one before, the component no longer counts as executed, because
    // its rows came from the old search.
    if (m_bExecuted) {
        std::string now;
        SqlGetNamedSearch(kAppletSearch, now);
        SetExecuted(old == now ? 1 : 0);
    }
    return 0;
}

// Turns the row status from yes to no, and only for a user whose row it is. A missing or inactive
// status field, or another value, ends the call with 0.
uint16_t COVBusComp::ResetRowStatus() {
    const COVSqlBCDef& def = *m_pSqlBCDef;
    COVField* field = nullptr;
    if (def.m_rowStatusField.empty() || !GetFieldDef(def.m_rowStatusField, field)) return 0;
    if (COVSqlField* sqlField = field->GetSqlField(); sqlField && sqlField->IsInactive(2)) return 0;
    std::string value;
    if (uint16_t status = FieldValue(def.m_rowStatusField, value)) return status;
    if (value != GetLocalString(OVSTR_FLAG_YES)) return 0;
    // The first owner field the definition names decides; an unreadable one owns nothing.
    auto holds = [&](const std::string& name, const std::string& expected) {
        std::string owner;
        LockErrorMsg();
        const bool same = FieldValue(name, owner) == 0 && owner == expected;
        UnLockErrorMsg();
        return same;
    };
    // The choice is exclusive: with a visibility link only the person field is compared, even if a
    // position field is named too.
    bool owned = false;
    if (!def.m_visMVLink.empty())
        owned = holds(def.m_personField, GetLoginName());
    else if (!def.m_positionField.empty())
        owned = holds(def.m_positionField, GetPositionId());
    else if (!def.m_ownerField.empty())
        owned = holds(def.m_ownerField, GetLoginId());
    if (!owned) return 0;
    return SetFieldValue(def.m_rowStatusField.c_str(), GetLocalString(OVSTR_FLAG_NO).c_str(), 0, 0);
}
