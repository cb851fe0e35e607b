// COVFrameNotify, an applet's observer of its business component: each notification goes to the
// applet operation of the same name, and one that arrives while its kind is still being handled
// is dropped.
#pragma once
#include "objmgr/buscomp/bus_comp_notify.h"

class COVFrame;

class COVFrameNotify : public COVBusCompNotify {
public:
    explicit COVFrameNotify(COVFrame* frame) : m_pFrame(frame) {}

    void NotifyBeginLongOp() override;
    void NotifyBeginNotifys() override;
    void NotifyBeginQuery() override;
    void NotifyChangeSelection() override;
    void NotifyDeleteRecord(int phase, int rowsKept) override;
    void NotifyEndLongOp() override;
    void NotifyEndNotifys() override;
    void NotifyEndQuery() override;
    void NotifyExecute() override;
    void NotifyGeneric(const char* name, const CStringArray& args) override;
    void NotifyLongOpProgress(const char* text) override;
    void NotifyNewActiveField(const char* field) override;
    void NotifyNewActiveRow() override;
    void NotifyNewData(const char* field) override;
    void NotifyNewData() override;
    void NotifyNewFieldList() override;
    void NotifyNewRecord(int before) override;
    void NotifyNewRecordData() override;
    void NotifyNewQuerySpec(const char* field) override;
    void NotifyNewQuerySpec() override;
    void NotifyNewSelection(int selected) override;
    void NotifyScrollData(int forward) override;
    void NotifySelModeChange(int multiSelect) override;
    // Not called by the business component.
    virtual void NotifyNoData();
    virtual void NotifyPickRequired(const char* field);

private:
    // Runs call unless flag is set, with the flag set meanwhile.
    template <typename Call>
    void Guarded(int& flag, Call call);

    int m_bBeginQuery = 0, m_bChangeSelection = 0, m_bDeleteRecord = 0, m_bEndQuery = 0, m_bExecute = 0;
    int m_bLongOpProgress = 0, m_bNewData = 0, m_bNewActiveRow = 0, m_bNewFieldList = 0, m_bNewRecord = 0;
    int m_bNewRecordData = 0, m_bNewQuerySpec = 0, m_bNewSelection = 0, m_bScrollData = 0, m_bSelModeChange = 0;
    int m_bNoData = 0, m_bPickRequired = 0;
    COVFrame* m_pFrame;
};
