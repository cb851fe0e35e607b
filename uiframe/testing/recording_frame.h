// Applet classes of the repository fixtures that record what they were asked to do.
// COVTestRecordingFrame counts how it was asked to show its data, and refuses to be deactivated
// while s_refuseDeactivation is set. COVTestActionFrame records the actions that the keys, the
// scroll bar and the methods ask for (by name, in order), and each PostChangesToBC commit flag.
#pragma once
#include <string>
#include <vector>

#include "uiframe/applets/frame.h"

namespace ovui {
class ScrollBar;
}

class COVTestRecordingFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestRecordingFrame)

public:
    static inline int s_refuseDeactivation = 0;
    int SetFrameActive(int active, COVFrame* other) override;
    void Populate() override { ++populates; }
    void NotifyNewQuerySpec() override { ++querySpecs; }
    int populates = 0, querySpecs = 0;
};

class COVTestActionFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestActionFrame)

public:
    void ExecuteQuery() override { actions.push_back("ExecuteQuery"); }
    void OnActionsCancelQuery() override { actions.push_back("CancelQuery"); }
    uint16_t OnActionsFirstrecord() override { return Record("First"); }
    uint16_t OnActionsLastrecord() override { return Record("Last"); }
    uint16_t OnActionsNextrecord() override { return Record("Next"); }
    uint16_t OnActionsPreviousrecord() override { return Record("Previous"); }
    uint16_t OnActionsNextset() override { return Record("NextSet"); }
    uint16_t OnActionsPreviousset() override { return Record("PreviousSet"); }
    int PostChangesToBC(int commit) override {
        commits.push_back(commit);
        return COVFrame::PostChangesToBC(commit);
    }
    // A record scroll bar below the controls, as the list kinds have.
    ovui::ScrollBar* AddScrollBar();

    std::vector<std::string> actions;
    std::vector<int> commits;

private:
    uint16_t Record(const char* action) {
        actions.push_back(action);
        return 0;
    }
};
