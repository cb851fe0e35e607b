// What the history's and the bookmarks' tests share: a copy of the sample's database with the
// trail views of testing/fixtures/trails.rdef, a frame manager with its application model logged
// on as the sample's user (the views restricted as at start-up), the test main window, and a
// navigation history whose bar records what it is told.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/main_window.h"
#include "uiframe/testing/session.h"
#include "uiframe/testing/trail_frame.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {

// A history bar that keeps its step buttons' labels and its list's entries.
class RecordingThreadBar : public COVThreadBarIface {
public:
    void AppendThreadBtn(const char* text) override { buttons.push_back(text ? text : ""); }
    void RemoveLastThreadBtn() override {
        if (!buttons.empty()) buttons.pop_back();
    }
    void ClearThreadBtns() override { buttons.clear(); }
    int GetThreadBtnCount() const override { return static_cast<int>(buttons.size()); }
    void RepaintNow() override { ++repaints; }
    void ResetHistoryList() override { entries.clear(); }
    void AddHistoryEntry(const char* text) override { entries.push_back(text ? text : ""); }

    std::vector<std::string> buttons, entries;
    int repaints = 0;
};

class TrailSession : public ::testing::Test {
protected:
    void SetUp() override {
        LinkTestClasses();
        LinkTrailFrame();
        COVTestTrailFrame::s_refusePost = 0;
        COVTestTrailFrame::s_posts = 0;
        env.modal.answer(ovui::ModalKind::Dialog, "11448", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDOK; });
        ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
        m_entered = true;
        m_dir = ov::test::FreshTestFolder();
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(m_dir, "locks").c_str(), 1);
        std::string error;
        ASSERT_TRUE(storetest::CopySample(m_dir, m_secret, error)) << error;
        const std::string fixtures = ov::test::BuildDir() + "/uiframe/fixtures/";
        std::filesystem::copy_file(fixtures + "trails.db", ov::JoinPath(m_dir, "orvane.db"),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(storetest::HashSamplePasswordCheaply(ov::JoinPath(m_dir, "orvane.db"), m_secret, error)) << error;
        config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(config->ReadFile(ov::JoinPath(m_dir, "ORVANE.CFG").c_str()), 1);
        omtest::MakeClientRoot(m_dir);
        config->m_cdfName = fixtures + "trails.rep";
        config->m_applicationName = "Trail Test";
        MakeFrameMgr();
    }
    void TearDown() override {
        mgr.reset();
        COVDataMgrState::SetSystemPreferenceReader(nullptr);
        COVSqlBCDef::SetDataSourceFinder(nullptr);
        if (m_entered) QRXUIMgrDLLExit();
        unsetenv("ORVANE_LOCK_DIR");
    }

    // A frame manager made again on a new session of the same files, with a new history on the
    // same bar; the old one and its applets are gone.
    void MakeFrameMgr() {
        if (mgr) {
            // The definitions are loaded once per entry of the library.
            mgr.reset();
            QRXUIMgrDLLExit();
            ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
        }
        bar = RecordingThreadBar();
        mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
        auto* model = new COVUdfLoader(mgr.get());
        mgr->m_pModel = model;
        ASSERT_EQ(model->Load(config.get()), 0);
        ASSERT_EQ(model->SetupDataSource(), 0);
        ASSERT_EQ(model->Login(storetest::SampleLogon(m_secret), nullptr), 0);
        ASSERT_EQ(model->RestrictViews(), 0);
        if (!main.hostChild()) {
            ASSERT_TRUE(main.make(*mgr));
        } else {
            mgr->m_pHostChild = main.hostChild();
            main.frameMgr = mgr.get();
            mgr->CalculateSectors();
        }
        mgr->m_pThreadArray = std::make_unique<COVThreadArray>(mgr.get(), &bar);
        mgr->m_pThreadBar = &bar;
    }

    COVThreadArray& ThreadArray() { return *mgr->m_pThreadArray; }
    COVTestTrailFrame* Trail(const char* applet) { return dynamic_cast<COVTestTrailFrame*>(mgr->GetFrame(applet)); }
    // The live applet's component moved to the record whose field has that value; false when
    // no record has it.
    static bool MoveTo(COVFrame* applet, const char* field, const std::string& value) {
        COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
        if (!bc) return false;
        std::string current;
        for (uint16_t move = bc->Home(); move == 0; move = bc->NextRecord())
            if (bc->FieldValue(field, current) == 0 && current == value) return true;
        return false;
    }
    // The session file of the sample's user, once written; empty before.
    std::string SessionFile() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
            if (entry.path().extension() == ".osf") return entry.path().string();
        return "";
    }
    // The command sent to the main window as a toolbar button sends it.
    void Command(uint32_t id) { main.sendMessage(ovui::WM_COMMAND, id, 0); }

    ovui::test::Env env;
    ovui::Application app;
    std::unique_ptr<COVProductConfig> config;
    TestMainWindow main;
    RecordingThreadBar bar;
    std::unique_ptr<COVFrameMgr> mgr;

private:
    std::string m_dir, m_secret;
    bool m_entered = false;
};

}  // namespace uiframe::test
