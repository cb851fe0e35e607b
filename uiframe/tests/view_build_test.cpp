#include <gtest/gtest.h>

#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

class ViewBuild : public UiSession {};

std::vector<std::string> Names(const std::vector<COVFrame*>& frames) {
    std::vector<std::string> out;
    for (COVFrame* f : frames) out.push_back(f ? f->GetName() : "<null>");
    return out;
}

TEST_F(ViewBuild, AppletsComeInDefinitionOrderAtTheirSectors) {
    ASSERT_EQ(mgr->BuildView("Bakery Home View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1)
        << testing::PrintToString(mgr->GetShownErrors());
    EXPECT_EQ(Names(mgr->m_frames),
              (std::vector<std::string>{"Bakery Form Applet", "Batch Form Applet", "Loaf Form Applet"}));
    EXPECT_EQ(mgr->m_strViewName, "Bakery Home View");
    ASSERT_NE(mgr->m_pBusObj, nullptr);
}

}  // namespace
}  // namespace uiframe::test
