// The operations whose behaviour comes with the work on navigation, selection, editing, pick
// lists, groups, bookmarks and scripts: until then they answer 0xFFFF, as a
// component answers what its kind does not support.
#include "objmgr/buscomp/bus_comp.h"

#include "objmgr/buscomp/bus_comp_notify.h"

uint16_t COVBusComp::DeleteAttachmentFile(const char*) { return OVSTAT_NOT_SUPPORTED; }
int COVBusComp::IsCommitPending() { return m_bCommitPending; }
int COVBusComp::IsNewRecordPending() { return m_bNewRecordPending; }
