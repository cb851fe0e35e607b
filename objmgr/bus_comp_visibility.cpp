// The visibility row of a new record: the record is seen by the session's position through the
// definition's visibility link from the moment it is made.
#include <map>
#include <string>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/bc_guards.h"
#include "objmgr/bus_comp.h"
#include "objmgr/om_messages.h"

// Having no visibility link, no visibility component name or no current record counts as success,
// with nothing made.
uint16_t COVBusComp::InitVisibilityMvg() {
    const std::string& visName = m_pSqlBCDef->m_visIntersectionBC;
    if (m_pSqlBCDef->m_visMVLink.empty() || visName.empty() || !HasCurrentRecord()) return 0;
    // The auxiliary object is made on first need and kept for later records.
    if (!m_pVisSqlObj)
        if (uint16_t status = RegAuxSqlObj(visName, m_pVisSqlObj)) return status;
    COVRecord* record = m_arrRowCache[static_cast<size_t>(m_nActiveRow)];
    std::string id;
    if (uint16_t status = SqlGetIdValue(record, id)) return status;
    std::map<std::string, std::string> values;
    if (uint16_t status = m_pSqlObj->GetLinkFldVals(record, values)) return SetStatus(status, m_pSqlObj);
    auto fromVis = [&](uint16_t status) { return SetStatus(status, m_pVisSqlObj); };
    // The link spec joins two names with a slash: a definition "A" with visibility component "B"
    // gives "A/B", keyed by the record's id.
    if (uint16_t status = m_pVisSqlObj->SetLinkSpec(m_pSqlBCDef->m_name + "/" + visName, id, &values, 0))
        return fromVis(status);
    if (uint16_t status = m_pVisSqlObj->Execute(1, 0, 0)) return fromVis(status);
    if (uint16_t status = m_pVisSqlObj->NewRecord(&m_visRecord, 1, nullptr)) return fromVis(status);
    // Raised only once the new row exists, since WriteMvgVisRecord does nothing without it.
    m_bVisRecordPending = 1;
    if (uint16_t status = m_pVisSqlObj->SetFieldValue(OVSTR_VIS_POSITION_FIELD, GetPositionId())) {
        // Undoing the row must not disturb the errors already on the stack.
        omguard::ErrorLock lock(*this);
        m_pVisSqlObj->UndoRecord();
        m_bVisRecordPending = 0;
        return fromVis(status);
    }
    if (uint16_t status = WriteMvgVisRecord(nullptr)) return status;
    // Noted before activation, so DropVisibilityRow can still find the written row if SetMvgActive
    // fails.
    m_strVisRowOwnerId = id;
    if (uint16_t status = m_pSqlObj->SetMvgActive(id, m_pSqlBCDef->m_visMVLink, nullptr)) return SetStatus(status, m_pSqlObj);
    return 0;
}

uint16_t COVBusComp::WriteMvgVisRecord(COVBusComp* group) {
    if (!m_bVisRecordPending || !m_pVisSqlObj) return 0;
    // A group of another link gets 0 and the row stays pending; a null group skips this test.
    if (group && (!group->m_pMVLinkDef || group->m_pMVLinkDef->m_name != m_pSqlBCDef->m_visMVLink)) return 0;
    if (uint16_t status = m_pVisSqlObj->WriteRecord(nullptr, 1)) {
        omguard::ErrorLock lock(*this);
        m_pVisSqlObj->UndoRecord();
        m_bVisRecordPending = 0;
        return SetStatus(status, m_pVisSqlObj);
    }
    m_bVisRecordPending = 0;
    return 0;
}

uint16_t COVBusComp::DropVisibilityRow(const std::string& id) {
    if (!m_pVisSqlObj || id.empty() || m_strVisRowOwnerId != id) return 0;
    // Forgotten before the deletion, so a second call for the same id does nothing, even after a
    // failure.
    m_strVisRowOwnerId.clear();
    int moved = 0;
    // The row must be current before it is deleted; when positioning fails, the deletion is
    // skipped and that status is returned.
    uint16_t status = m_pVisSqlObj->PositionOnRec(&m_visRecord, moved);
    if (!status) status = m_pVisSqlObj->DeleteRecord(&m_visRecord, 1);
    return status ? SetStatus(status, m_pVisSqlObj) : 0;
}
