#include <gtest/gtest.h>

#include <string>

#include "common/commonlib.h"
#include "objmgr/objmgr.h"
#include "platform/core/resource.h"
#include "platform/ui/resources.h"
#include "uiframe/applets/frame.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {
namespace {

std::string Text(uint16_t id) {
    std::string t;
    return ov::LoadString(id, t) ? t : "<none>";
}

TEST(UiLibrary, LoadsOnceAndUnloadsAtTheLastExit) {
    EXPECT_EQ(QRXUIMgrUseCount(), 0);
    ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
    EXPECT_EQ(Text(23371), "Button");  // the pack's strings entered
    EXPECT_NE(ovui::Resources::findDialogTemplate(COVFrame::kTemplateId), nullptr);
    const std::string path = QRXGetRuntimeClass("covframe") ? QRXGetRuntimeClass("covframe")->className : "";
    EXPECT_EQ(path, "COVFrame");  // the library's classes are found by name
    EXPECT_EQ(QRXUIMgrDLLInit("ENU"), 0);  // a second entry loads nothing
    EXPECT_EQ(QRXUIMgrUseCount(), 2);
    QRXUIMgrDLLExit();
    EXPECT_EQ(Text(23371), "Button");
    QRXUIMgrDLLExit();
    EXPECT_EQ(Text(23371), "<none>");
    EXPECT_EQ(ovui::Resources::findDialogTemplate(COVFrame::kTemplateId), nullptr);
    EXPECT_EQ(QRXUIMgrUseCount(), 0);
    QRXUIMgrDLLExit();  // one exit too many changes nothing
    EXPECT_EQ(QRXUIMgrUseCount(), 0);
}

TEST(UiLibrary, APackThatCannotBeLoadedGivesMinusOneAndCountsNothing) {
    // The object manager is up already, so each failure is the pack's.
    ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
    for (const char* language : {"ZZQ", "NOENTRY", "../x", "", "EN/U"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(QRXUIMgrDLLInit(language), -1);
        // A failed entry does not stay counted: the next one tries again, and fails again.
        EXPECT_EQ(QRXUIMgrUseCount(), 0);
        EXPECT_EQ(QRXUIMgrDLLInit(language), -1);
        EXPECT_EQ(QRXUIMgrUseCount(), 0);
    }
    EXPECT_EQ(Text(23371), "<none>");
    ASSERT_EQ(QRXUIMgrDLLInit("enu"), 0);  // the code is taken in either case
    EXPECT_EQ(Text(23371), "Button");
    QRXUIMgrDLLExit();
    QRXObjMgrDLLExit();
}

}  // namespace
}  // namespace uiframe::test
