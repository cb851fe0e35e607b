// The operations whose behaviour comes with the work on navigation, selection, editing, pick
// lists, groups, bookmarks and scripts: until then they answer 0xFFFF, as a
// component answers what its kind does not support.
#include "objmgr/bus_comp.h"

#include "objmgr/bus_comp_notify.h"

// Association calls touch neither the selection nor the rows, so a refusal leaves the component as
// it was.
uint16_t COVBusComp::AssocCurrentRow(int) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::AssocSelection(int) { return OVSTAT_NOT_SUPPORTED; }
// As an int the refusal is 65535: not zero, and not negative either, so a caller has to compare it
// with the status itself rather than test its truth or sign.
int COVBusComp::CanSetActiveRow(int, int) { return OVSTAT_NOT_SUPPORTED; }
int COVBusComp::CanSetPrimary(const char*) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::DeleteAttachmentFile(const char*) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::ExportReportData(const char*, COVReportDef*, int, std::map<std::string, COVBusComp*>*) {
    return OVSTAT_NOT_SUPPORTED;
}
// The name is emptied before the refusal, so text from an earlier call cannot pass for an answer.
uint16_t COVBusComp::GetMVGName(const char*, std::string& name) {
    name.clear();
    return OVSTAT_NOT_SUPPORTED;
}
// The caller's pointer becomes null, so no component left in it from before is used or released by
// mistake.
uint16_t COVBusComp::GetMvgBusComp(const char*, COVBusComp*& group, int) {
    group = nullptr;
    return OVSTAT_NOT_SUPPORTED;
}
uint16_t COVBusComp::GetPickList(const char*, COVBusComp*& pick) {
    pick = nullptr;
    return OVSTAT_NOT_SUPPORTED;
}
int COVBusComp::HasPickList(const char*) { return OVSTAT_NOT_SUPPORTED; }
// This and the next method do not refuse: they report the component's own pending flags.
int COVBusComp::IsCommitPending() { return m_bCommitPending; }
int COVBusComp::IsNewRecordPending() { return m_bNewRecordPending; }
uint16_t COVBusComp::OnAddAssociation(int) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::OnGetAssocList(COVAssocList*) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::OnGetPickList(COVBusComp*) { return OVSTAT_NOT_SUPPORTED; }
// Both strings stay as the caller passed them.
uint16_t COVBusComp::OnPrimarySet(const char*, std::string&, std::string&) { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::PickCurrentRow() { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::PickNoRow() { return OVSTAT_NOT_SUPPORTED; }
uint16_t COVBusComp::SqlCreateAssocList(COVSqlBCDef*, COVBusObj*) { return OVSTAT_NOT_SUPPORTED; }
// Zeroing the flag makes a refused check read as an ordinary value; the text itself is not
// changed.
uint16_t COVBusComp::CheckSpecialPickValue(std::string&, int& special) {
    special = 0;
    return OVSTAT_NOT_SUPPORTED;
}
