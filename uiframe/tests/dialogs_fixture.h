// What the dialog tests share: the object manager started (the common library's texts), the
// interface's pack entered for the whole suite (its templates and localized words), one Env per
// test, and the dialog's state read from its controls.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "objmgr/objmgr.h"
#include "platform/core/file.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/env.h"
#include "uiframe/tests/windows.h"

namespace uiframe::test {

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(QRXObjMgrDLLInit("ENU"), 0);
        std::string error;
        Pack() = ovui::ResourcePack::load("ENU", error);
        ASSERT_NE(Pack(), nullptr) << error;
    }
    static void TearDownTestSuite() {
        Pack().reset();
        QRXObjMgrDLLExit();
    }
    static std::unique_ptr<ovui::ResourcePack>& Pack() {
        static std::unique_ptr<ovui::ResourcePack> pack;
        return pack;
    }

    // "hidden", "disabled" or "enabled".
    static std::string State(const ovui::Dialog& dlg, uint32_t id) {
        const ovui::Window* w = dlg.getDlgItem(id);
        if (!w) return "missing";
        if (!w->isVisible()) return "hidden";
        return w->isEnabled() ? "enabled" : "disabled";
    }

    ovui::test::Env env;
};

// The bytes of a file the test wrote or read back; "<missing>" when there is none.
inline std::string FileText(const std::string& path) {
    std::string error;
    return ov::ReadFileBytes(path, error).value_or("<missing>");
}

// Saves the picture under build/pictures/ and reads the file back: the same size and pixels.
inline void SaveAndReadBack(const ovui::test::Picture& picture, const std::string& name) {
    SavePicture(picture, name);
    const ovui::Bitmap back = ovui::Bitmap::fromFile(ov::test::PicturesDir() + "/" + name + ".png");
    ASSERT_FALSE(back.isNull()) << name;
    ASSERT_EQ(back.size(), picture.size());
    int differ = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) differ += !(back.pixel(x, y) == picture.pixel(x, y));
    EXPECT_EQ(differ, 0) << name;
}

}  // namespace uiframe::test
