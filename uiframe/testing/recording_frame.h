// COVTestRecordingFrame, an applet class of the repository fixture that counts how it was asked
// to show its data, and that refuses to be deactivated while s_refuseDeactivation is set.
#pragma once
#include "uiframe/applets/frame.h"

class COVTestRecordingFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestRecordingFrame)

public:
    static inline int s_refuseDeactivation = 0;
    int SetFrameActive(int active, COVFrame* other) override;
    void Populate() override { ++populates; }
    void NotifyNewQuerySpec() override { ++querySpecs; }
    int populates = 0, querySpecs = 0;
};
