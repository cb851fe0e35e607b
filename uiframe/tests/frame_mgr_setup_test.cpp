/*
 * Checks the state a frame manager has right after its constructor, its lookups of live applets,
 * and the making of the UI service from its class name. The first test sets up the screen size and
 * user language in a fresh environment for each row, constructs a manager and compares its fields
 * with no other call in between. The lookup test needs a view on the screen, so it runs on the
 * session fixture's manager and builds one first. The service test needs no view and hands a bare
 * manager to the service.
 */
#include <gtest/gtest.h>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_internal.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

TEST(FrameMgrSetUp, ScreenAndLanguageDecideTheSectorsAndTheReadingOrder) {
    struct Case {
        ovui::Size screen;
        int primaryLanguage;
        const char* code;
        int small, rows, sectors, rightToLeft;
    };
    // Width 1024 and height 768 are the smallest values that still count as a large screen:
    // 1023x768 and 1280x767 each miss one of them by a pixel and get 3 rows instead of 4. With two
    // columns that makes 6 sectors instead of 8. Reading from right to left takes both a fitting
    // user language and a fitting code, and the last two rows break one of these conditions each.
    const Case cases[] = {
        {{1280, 1024}, 9, "ENU", 0, 4, 8, 0},
        {{1024, 768}, 9, "ENU", 0, 4, 8, 0},
        {{1023, 768}, 9, "ENU", 1, 3, 6, 0},
        {{1280, 767}, 9, "ENU", 1, 3, 6, 0},
        {{1280, 1024}, 1, "ARA", 0, 4, 8, 1},    // Arabic
        {{1280, 1024}, 13, "heb", 0, 4, 8, 1},   // Hebrew, the code in any case
        {{1280, 1024}, 13, "IWR", 0, 4, 8, 1},
        {{1280, 1024}, 41, "FAR", 0, 4, 8, 1},   // Farsi
        {{1280, 1024}, 1, "URD", 0, 4, 8, 1},
        {{1280, 1024}, 41, "PSH", 0, 4, 8, 1},
        {{1280, 1024}, 1, "PER", 0, 4, 8, 1},
        {{1280, 1024}, 1, "ENU", 0, 4, 8, 0},    // a right-to-left user with another language
        {{1280, 1024}, 9, "ARA", 0, 4, 8, 0},    // the language without a right-to-left user
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.cx << "x" << c.screen.cy << " " << c.primaryLanguage << " " << c.code);
        ovui::test::Env env;
        env.system.setScreenSize(c.screen);
        env.system.setUserPrimaryLanguage(c.primaryLanguage);
        // The setting belongs to the grids as a whole and not to one manager, so a right-to-left
        // row would carry over into the next one.
        ovui::SetupDataTblRTL(0);
        COVProductConfig config;
        // Zeroed so that the row count compared below must have been written by the constructor.
        config.m_maxYSectors = 0;
        COVFrameMgr mgr(&config, c.code, "ENU", 3);
        EXPECT_EQ(mgr.m_nScreenWidth, c.screen.cx);
        EXPECT_EQ(mgr.m_nScreenHeight, c.screen.cy);
        EXPECT_EQ(mgr.m_bSmallScreen, c.small);
        EXPECT_EQ(mgr.m_nColumns, 2);
        EXPECT_EQ(mgr.m_nRows, c.rows);
        EXPECT_EQ(mgr.m_nSectors, c.sectors);
        EXPECT_EQ(config.m_maxYSectors, c.rows);
        EXPECT_EQ(mgr.m_bRightToLeft, c.rightToLeft);
        EXPECT_EQ(ovui::dataTblRtl(), c.rightToLeft == 1);
        EXPECT_EQ(mgr.m_bViewReady, 1);
        EXPECT_EQ(mgr.m_nReportMenuPos, 3);
        EXPECT_EQ(mgr.m_strLanguage, c.code);
    }
    ovui::SetupDataTblRTL(0);
}

class FrameLookups : public UiSession {};

TEST_F(FrameLookups, LiveAppletsByNameAndInTurn) {
    ASSERT_EQ(mgr->BuildView("Bakery Toggle View", BUILDSCREEN_NAVIGATE, nullptr, 0, nullptr, nullptr), 1);
    COVFrame* toggle = mgr->GetFrame("Bakery Toggle Applet");
    COVFrame* batch = mgr->GetFrame("Batch Form Applet");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(mgr->GetFrame("Bakery Alternate Applet"), nullptr);  // a hidden partner is not live
    EXPECT_EQ(mgr->GetFrame("No Such Applet"), nullptr);
    EXPECT_EQ(mgr->GetNextFrame(toggle, 0), batch);
    EXPECT_EQ(mgr->GetNextFrame(batch, 0), toggle);
    // With two live applets the next and the previous one are the same, so the direction only
    // shows with the partner below.
    EXPECT_EQ(mgr->GetNextFrame(toggle, 1), batch);
    // The map also holds the hidden partner, which is how the test gets hold of a frame that
    // GetFrame answers with null.
    COVFrame* partner = mgr->m_frameMap.at("Bakery Alternate Applet");
    EXPECT_EQ(mgr->GetNextFrame(partner, 0), toggle);  // not live: the first
    EXPECT_EQ(mgr->GetNextFrame(partner, 1), batch);   // or the last
    EXPECT_EQ(mgr->GetMainWnd(), &main);
    EXPECT_EQ(mgr->GetActiveFrame(), toggle);
    mgr->FrameRotated();
    EXPECT_TRUE(mgr->IsAnyFrameRotated());
    mgr->FrameUnRotated();
    EXPECT_FALSE(mgr->IsAnyFrameRotated());
}

TEST(UIService, IsMadeByNameAndKeepsItsFrameManager) {
    const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVUIService");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(QRXClassIsKindOf(cls, OV_RUNTIME_CLASS(COVService)), 1);
    auto* service = dynamic_cast<COVUIService*>(cls->CreateObject());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetFrameMgr(), nullptr);
    COVFrameMgr mgr;
    service->SetFrameMgr(&mgr);
    EXPECT_EQ(service->GetFrameMgr(), &mgr);
    service->Release();  // the only reference: it deletes itself
    // The documents' and applets' classes are found by name too.
    EXPECT_EQ(QRXClassIsKindOf(QRXGetRuntimeClass("COVVelmorDoc"), OV_RUNTIME_CLASS(COVVelmorDoc)), 1);
    EXPECT_EQ(QRXClassIsKindOf(QRXGetRuntimeClass("COVFrame"), OV_RUNTIME_CLASS(COVFrame)), 1);
}

}  // namespace
}  // namespace uiframe::test
