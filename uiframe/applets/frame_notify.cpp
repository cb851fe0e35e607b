/*
 * Passes business component notifications on to the applet in m_pFrame, most of them through a
 * guard that keeps an int flag for the kind. The flags belong to this object, so a notification
 * running in one observer holds back nothing in another. A guarded notification that finds its
 * flag set is lost, not queued. The long-operation pair, the NotifyBeginNotifys pair and
 * NotifyGeneric skip the guard, so nested or repeated calls of these all reach the applet.
 */
#include "uiframe/applets/frame_notify.h"

#include "uiframe/applets/frame.h"

template <typename Call>
void COVFrameNotify::Guarded(int& flag, Call call) {
    // The flag is tested and set before call runs, since call is what can lead back into the same
    // notification on this object.
    if (flag) return;
    flag = 1;
    call();
    flag = 0;
}

// Begin and end both go through unconditionally: dropping a nested begin but not its end would
// leave the applet with an unbalanced pair.
void COVFrameNotify::NotifyBeginLongOp() { m_pFrame->NotifyBeginLongOp(); }
void COVFrameNotify::NotifyBeginNotifys() { m_pFrame->NotifyBeginNotifys(); }
void COVFrameNotify::NotifyBeginQuery() {
    Guarded(m_bBeginQuery, [&] { m_pFrame->NotifyBeginQuery(); });
}
void COVFrameNotify::NotifyChangeSelection() {
    Guarded(m_bChangeSelection, [&] { m_pFrame->NotifyChangeSelection(); });
}
void COVFrameNotify::NotifyDeleteRecord(int phase, int rowsKept) {
    Guarded(m_bDeleteRecord, [&] { m_pFrame->NotifyDeleteRecord(phase, rowsKept); });
}
void COVFrameNotify::NotifyEndLongOp() { m_pFrame->NotifyEndLongOp(); }
void COVFrameNotify::NotifyEndNotifys() { m_pFrame->NotifyEndNotifys(); }
void COVFrameNotify::NotifyEndQuery() {
    Guarded(m_bEndQuery, [&] { m_pFrame->NotifyEndQuery(); });
}
void COVFrameNotify::NotifyExecute() {
    Guarded(m_bExecute, [&] { m_pFrame->NotifyExecute(); });
}
void COVFrameNotify::NotifyGeneric(const char* name, const CStringArray& args) { m_pFrame->NotifyGeneric(name, args); }
void COVFrameNotify::NotifyLongOpProgress(const char* text) {
    Guarded(m_bLongOpProgress, [&] { m_pFrame->NotifyLongOpProgress(text); });
}
void COVFrameNotify::NotifyNewActiveField(const char* field) {
    // Shares m_bNewData with both NotifyNewData overloads, so an active-field change raised while
    // new data is being handled is dropped, and the reverse.
    Guarded(m_bNewData, [&] { m_pFrame->NotifyNewActiveField(field, nullptr); });
}
void COVFrameNotify::NotifyNewActiveRow() {
    Guarded(m_bNewActiveRow, [&] { m_pFrame->NotifyNewActiveRow(); });
}
void COVFrameNotify::NotifyNewData(const char* field) {
    Guarded(m_bNewData, [&] { m_pFrame->NotifyNewData(field); });
}
void COVFrameNotify::NotifyNewData() {
    Guarded(m_bNewData, [&] { m_pFrame->NotifyNewData(); });
}
void COVFrameNotify::NotifyNewFieldList() {
    Guarded(m_bNewFieldList, [&] { m_pFrame->NotifyNewFieldList(); });
}
void COVFrameNotify::NotifyNewRecord(int before) {
    Guarded(m_bNewRecord, [&] { m_pFrame->NotifyNewRecord(before); });
}
void COVFrameNotify::NotifyNewRecordData() {
    Guarded(m_bNewRecordData, [&] { m_pFrame->NotifyNewRecordData(); });
}
void COVFrameNotify::NotifyNewQuerySpec(const char* field) {
    Guarded(m_bNewQuerySpec, [&] { m_pFrame->NotifyNewQuerySpec(field); });
}
void COVFrameNotify::NotifyNewQuerySpec() {
    Guarded(m_bNewQuerySpec, [&] { m_pFrame->NotifyNewQuerySpec(); });
}
void COVFrameNotify::NotifyNewSelection(int selected) {
    Guarded(m_bNewSelection, [&] { m_pFrame->NotifyNewSelection(selected); });
}
void COVFrameNotify::NotifyScrollData(int forward) {
    // Scrolling has its own flag but also gives way to m_bNewData. The block is one-way:
    // NotifyNewData still runs during a scroll.
    if (m_bNewData) return;
    Guarded(m_bScrollData, [&] { m_pFrame->NotifyScrollData(forward); });
}
void COVFrameNotify::NotifySelModeChange(int multiSelect) {
    Guarded(m_bSelModeChange, [&] { m_pFrame->NotifySelModeChange(multiSelect); });
}
void COVFrameNotify::NotifyNoData() {
    Guarded(m_bNoData, [&] { m_pFrame->NotifyNoData(); });
}
void COVFrameNotify::NotifyPickRequired(const char* field) {
    Guarded(m_bPickRequired, [&] { m_pFrame->NotifyPickRequired(field); });
}
