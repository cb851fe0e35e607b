// An observer that records every notification it gets as one line of text ("NotifyExecute",
// "NotifyStateChanged bExecuted 1", ...), in order.
#pragma once
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp_notify.h"

// A test registers the observer with a component's RegNotifyObj, lets the component work and
// compares what Take returns. Every override goes through Add, which builds a string of its own,
// so nothing passed to a notification has to outlive the call.
class COVRecordingObserver : public COVBusCompNotify {
public:
    // The lines recorded since the last take.
    std::vector<std::string> Take();
    // The recorded lines that begin with prefix, forgetting all.
    std::vector<std::string> Take(const std::string& prefix);

    void NotifyBeginLongOp() override { Add("NotifyBeginLongOp"); }
    void NotifyBeginNotifys() override { Add("NotifyBeginNotifys"); }
    void NotifyBeginQuery() override { Add("NotifyBeginQuery"); }
    void NotifyChangeSelection() override { Add("NotifyChangeSelection"); }
    void NotifyDeleteRecord(int phase, int rowsKept) override;
    // Only the row number gets into the line; the record is not looked at, here and in
    // NotifyInsertWorkSet.
    void NotifyDeleteWorkSet(uint16_t row, COVRecord*) override;
    void NotifyDestroy() override { Add("NotifyDestroy"); }
    void NotifyEndLongOp() override { Add("NotifyEndLongOp"); }
    void NotifyEndNotifys() override { Add("NotifyEndNotifys"); }
    void NotifyEndQuery() override { Add("NotifyEndQuery"); }
    void NotifyExecute() override { Add("NotifyExecute"); }
    void NotifyGeneric(const char* name, const CStringArray& args) override;
    void NotifyInfo() override { Add("NotifyInfo"); }
    void NotifyInsertWorkSet(uint16_t row, COVRecord*) override;
    void NotifyLongOpProgress(const char* text) override { Add("NotifyLongOpProgress", text); }
    void NotifyNewActiveField(const char* field) override { Add("NotifyNewActiveField", field); }
    void NotifyNewActiveRow() override { Add("NotifyNewActiveRow"); }
    // With the field "Name" the line is "NotifyNewData Name". A null field gives the same line as
    // the overload without a field, so the two cannot be told apart then.
    void NotifyNewData(const char* field) override { Add("NotifyNewData", field); }
    void NotifyNewData() override { Add("NotifyNewData"); }
    void NotifyNewDataWS(const char* field) override { Add("NotifyNewDataWS", field); }
    void NotifyNewFieldList() override { Add("NotifyNewFieldList"); }
    void NotifyNewPrimary() override { Add("NotifyNewPrimary"); }
    void NotifyNewRecord(int before) override;
    void NotifyNewRecordData() override { Add("NotifyNewRecordData"); }
    void NotifyNewRecordDataWS() override { Add("NotifyNewRecordDataWS"); }
    void NotifyNewQuerySpec(const char* field) override { Add("NotifyNewQuerySpec", field); }
    void NotifyNewQuerySpec() override { Add("NotifyNewQuerySpec"); }
    void NotifyNewSelection(int selected) override;
    // The list comes by a reference that could be written to, but the observer only reads it and
    // joins the ids with single spaces.
    void NotifyNewSelIds(CStringArray& ids) override;
    void NotifyScrollData(int forward) override;
    void NotifySelModeChange(int multiSelect) override;
    void NotifyStateChanged(const char* name, int value) override;

private:
    // The default null stands for a notification without argument, which is recorded as its name
    // alone.
    void Add(const std::string& name, const char* argument = nullptr);
    // Kept in order of arrival and growing until a Take empties it.
    std::vector<std::string> m_lines;
};
