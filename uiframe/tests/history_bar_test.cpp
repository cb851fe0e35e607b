// The navigation history driving the history bar on the sample's accounts: the step buttons of the
// thread in progress, a step button's click rebuilding its view, and the list of saved threads
// reopening one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiframe/controls/combo_boxes.h"
#include "uiframe/shell/thread_bar.h"
#include "uiframe/tests/trail_fixture.h"

namespace uiframe::test {
namespace {

using Texts = std::vector<std::string>;

class HistoryBar : public TrailSession {
protected:
    void SetUp() override {
        TrailSession::SetUp();
        if (HasFatalFailure()) return;
        bar = std::make_unique<COVThreadBar>(mgr.get(), COVThreadBar::kBaseId);
        bar->AddButton(COVThreadBar::kHistoryListCommand, 15410, "", "History", "", "", 0);
        ASSERT_TRUE(bar->Create(&main, 59404));
        mgr->m_pThreadBar = bar.get();
        ThreadArray().SetThreadBar(bar.get());
    }
    void TearDown() override {
        bar.reset();
        TrailSession::TearDown();
    }
    void Go(const char* view, BUILDSCREEN mode, const char* record) {
        ASSERT_EQ(mgr->BuildView(view, mode, nullptr, 1, nullptr, nullptr), 1);
        ASSERT_TRUE(MoveTo(mgr->m_pThreadFrame, mgr->m_strThreadField.c_str(), record));
    }
    Texts Buttons() const {
        Texts out;
        for (int i = 0; i < bar->GetThreadBtnCount(); ++i)
            out.push_back((bar->GetThreadBtn(i)->IsSelected() ? "> " : "") + bar->GetThreadBtn(i)->text());
        return out;
    }
    Texts Entries() const {
        Texts out;
        for (int i = 0; i < bar->GetHistoryList()->getCount(); ++i) out.push_back(bar->GetHistoryList()->getLBText(i));
        return out;
    }

    std::unique_ptr<COVThreadBar> bar;
};

TEST_F(HistoryBar, TheHistoryShowsItsThreadAsStepButtonsAndTheBarHandsChoicesBack) {
    Go("Account Trail View", BUILDSCREEN_NAVIGATE, "Harbour Supplies");
    Go("Contact Trail View", BUILDSCREEN_CONTINUE_THREAD, "de Vries");
    Go("Region Trail View", BUILDSCREEN_CONTINUE_THREAD, "Leeds");
    env.pump();
    EXPECT_EQ(Buttons(), (Texts{"Account: Harbour Supplies", "Contact: de Vries", "> Region:"}));
    // A click on the first step goes back to it: the trail is saved, the thread is cut there.
    env.click(*bar->GetThreadBtn(0), {4, 4});
    env.pump();
    EXPECT_EQ(mgr->m_strViewName, "Account Trail View");
    EXPECT_EQ(Buttons(), (Texts{"> Account:"}));
    EXPECT_EQ(Entries(), (Texts{"\tRegion Trail: Leeds", "\tContact Trail: de Vries", "Account Trail: Harbour Supplies"}));
    // The list reopens the newest saved trail.
    ASSERT_EQ(bar->OpenHistory(), 1);
    env.key(ovui::VK_HOME);
    env.key(ovui::VK_RETURN);
    env.pump();
    EXPECT_EQ(mgr->m_strViewName, "Region Trail View");
    EXPECT_EQ(Buttons(), (Texts{"Account: Harbour Supplies", "Contact: de Vries", "> Region:"}));
    EXPECT_FALSE(bar->GetHistoryList()->isVisible());
    EXPECT_EQ(mgr->GetShownErrors(), Texts{});
}

}  // namespace
}  // namespace uiframe::test
