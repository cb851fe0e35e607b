// COVTestTrailFrame, the applet class of the history's fixtures: it queries its component when it
// is asked to show its data and the component was not queried yet (as a form applet does), counts
// the requests to write its pending changes and refuses them while s_refusePost is set, and a
// test can give it an active control, as a field editor taking the focus would.
#pragma once
#include "uiframe/applets/frame.h"

class COVTestTrailFrame : public COVFrame {
    OV_DECLARE_DYNCREATE(COVTestTrailFrame)

public:
    static inline int s_refusePost = 0;
    static inline int s_posts = 0;
    void Populate() override;
    int PostChangesToBC(int) override {
        ++s_posts;
        return s_refusePost ? 0 : 1;
    }
    // The control of that name (null for none) becomes the active field item.
    void SetActiveControl(const char* controlName) {
        m_pActiveItem = controlName ? GetFieldItem(controlName) : nullptr;
    }
};

namespace uiframe::test {
// Makes sure the trail applet's class is part of the program.
void LinkTrailFrame();
}  // namespace uiframe::test
