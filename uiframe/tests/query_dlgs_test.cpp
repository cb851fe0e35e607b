// The named-query dialogs on the sample's saved queries: a save adds the row and applies it, a
// name the list has already is refused and the dialog stays, a blank name does nothing; a delete
// lists only what the user may delete and clears the applied query it deletes; without a
// business object save-as does nothing and delete closes. Driven by typing and clicks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/query_dlgs.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

class QueryDialogs : public DeskSession {
protected:
    void SetUp() override {
        DeskSession::SetUp();
        if (HasFatalFailure()) return;
        // The toolbar's query box, which each change fills again.
        ASSERT_TRUE(toolbar.make({0, 0, 300, 40}));
        ASSERT_TRUE(queries.create(ovui::CBS_DROPDOWNLIST | ovui::WS_VSCROLL, {4, 4, 204, 204}, &toolbar, 59400));
        mgr->m_pQueryCombo = &queries;
    }
    void TearDown() override {
        if (mgr) mgr->m_pQueryCombo = nullptr;
        DeskSession::TearDown();
    }
    // Runs the dialog; drive acts inside the modal run. The dialog's result.
    int Run(ovui::Dialog& dlg, const char* key, const std::function<void(ovui::Dialog&)>& drive) {
        env.modal.answer(ovui::ModalKind::Dialog, key, [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            drive(dlg);
            return ovui::IDCANCEL;
        });
        return dlg.doModal();
    }
    static Lines Listed(ovui::Dialog& d) {
        Lines out;
        auto* list = dynamic_cast<ovui::ListBox*>(d.getDlgItem(OVIDC_QUERY_LIST));
        for (int i = 0; i < list->getCount(); ++i)
            out.push_back((i == list->getCurSel() ? "> " : "") + list->getText(i));
        return out;
    }
    // The toolbar's box: each entry, the selected one marked.
    Lines Toolbar() const {
        Lines out;
        for (int i = 0; i < queries.getCount(); ++i)
            out.push_back((i == queries.getCurSel() ? "> " : "") + queries.getLBText(i));
        return out;
    }
    std::string Applied() const {
        std::string name;
        mgr->m_pBusObj->GetNamedQuery(name);
        return name;
    }
    void Click(ovui::Dialog& d, uint32_t id) { env.click(*d.getDlgItem(id), {4, 4}); }
    // The saved queries of the account object.
    Lines Stored() { return Sql("SELECT DESCRIPTION FROM OV_SAVED_QUERY WHERE BUSOBJ_NAME = 'Account' ORDER BY 1"); }

    Form toolbar;
    ovui::ComboBox queries;
};

TEST_F(QueryDialogs, SaveAsAddsTheCurrentQueryUnderTheNameAndAppliesIt) {
    COVFrame* accounts = Build("Account Desk View", "Account Desk Applet");
    ASSERT_NE(accounts, nullptr);
    COVBusComp* bc = accounts->GetBusComp();
    ASSERT_EQ(bc->SetSearchSpec("Location", "\"Lisbon\"", 0, 0), 0);
    ASSERT_EQ(bc->Execute(0, 0, 0), 0);
    Sql("INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES "
        "('1-DSQ1', 'Account', 'Leeds', 'x'), ('1-DSQ2', 'Contact', 'Elsewhere', 'y')");
    struct Case {
        const char* what;
        std::string typed;
        bool ended;
        std::vector<int> shown;
        Lines listed, stored;
    };
    const Case cases[] = {
        {"a new name", "Lisbon", true, {}, {"> Leeds"}, {"Leeds", "Lisbon"}},
        {"the same name with a trailing blank", "Lisbon ", false, {27346}, {"> Leeds", "Lisbon"}, {"Leeds", "Lisbon"}},
        {"no name", "", false, {}, {"> Leeds", "Lisbon"}, {"Leeds", "Lisbon"}},
        {"only blanks", "  ", false, {}, {"> Leeds", "Lisbon"}, {"Leeds", "Lisbon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVQuerySaveAsDlg dlg(mgr.get(), nullptr);
        Run(dlg, "15055", [&](ovui::Dialog& d) {
            EXPECT_EQ(Listed(d), c.listed);
            EXPECT_EQ(ovui::Window::focus(), d.getDlgItem(OVIDC_QUERY_NAME));
            env.type(c.typed);
            Click(d, uint32_t(ovui::IDOK));
            EXPECT_EQ(d.ended(), c.ended);
            if (!c.ended && c.typed == "Lisbon ") SaveAndReadBack(ovui::test::Env::render(d), "query-save-as");
        });
        EXPECT_EQ(TakeShown(), c.shown);
        EXPECT_EQ(Stored(), c.stored);
        // The query saved is the one that was applied, and it is the object's named query; the
        // toolbar lists the saved queries in the list's order, the new row first.
        EXPECT_EQ(Applied(), "Lisbon");
        EXPECT_EQ(Toolbar(), (Lines{"> Lisbon", "Leeds"}));
    }
    EXPECT_EQ(Sql("SELECT QUERY_TEXT LIKE '%Lisbon%' FROM OV_SAVED_QUERY WHERE DESCRIPTION = 'Lisbon'"), Lines{"1"});
}

TEST_F(QueryDialogs, DeleteRemovesThePickedQueryAndClearsItWhenApplied) {
    Sql("INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES "
        "('1-DSQ1', 'Account', 'Leeds', ''), ('1-DSQ2', 'Account', 'Lisbon', ''), ('1-DSQ3', 'Account', 'Utrecht', '')");
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    ASSERT_EQ(mgr->m_pBusObj->SetNamedQuery("Lisbon"), 0);
    struct Case {
        const char* what;
        int row;  // clicked, -1 none
        std::string applied;
        Lines stored;
    };
    const Case cases[] = {
        {"another query than the applied one", 2, "Lisbon", {"Leeds", "Lisbon"}},
        {"the applied one", 1, "", {"Leeds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVQueryDeleteDlg dlg(mgr.get(), nullptr);
        EXPECT_EQ(Run(dlg, "15054", [&](ovui::Dialog& d) {
            auto* list = dynamic_cast<ovui::ListBox*>(d.getDlgItem(OVIDC_QUERY_LIST));
            EXPECT_EQ(ovui::Window::focus(), list);
            EXPECT_EQ(Listed(d).front(), "> Leeds");
            const ovui::Rect r = list->getItemRect(c.row);
            env.click(*list, {r.left + 4, r.top + r.height() / 2});
            if (c.row == 2) SaveAndReadBack(ovui::test::Env::render(d), "query-delete");
            Click(d, uint32_t(ovui::IDOK));
        }), ovui::IDOK);
        EXPECT_TRUE(TakeShown().empty());
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_EQ(Toolbar().size(), c.stored.size());
    }
}

TEST_F(QueryDialogs, DeleteListsOnlyTheQueriesTheUserMayDelete) {
    Sql("INSERT INTO OV_SAVED_QUERY (ROW_ID, BUSOBJ_NAME, DESCRIPTION, QUERY_TEXT) VALUES "
        "('1-DSQ1', 'Desk Account', 'Team Leads', ''), ('1-DSQ2', 'Desk Account', 'Mine', ''),"
        "('1-DSQ3', 'Desk Account', 'Team North', '')");
    COVBusObj* bo = nullptr;
    ASSERT_EQ(model->GetBusObj("Desk Account", bo), 0);
    mgr->m_pBusObj = bo;  // the frame manager keeps its reference
    COVQueryDeleteDlg dlg(mgr.get(), nullptr);
    Run(dlg, "15054", [&](ovui::Dialog& d) {
        EXPECT_EQ(Listed(d), Lines{"> Mine"});
        Click(d, uint32_t(ovui::IDCANCEL));
    });
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(QueryDialogs, WithoutABusinessObjectSaveAsDoesNothingAndDeleteCloses) {
    ASSERT_EQ(mgr->m_pBusObj, nullptr);
    COVQuerySaveAsDlg save(mgr.get(), nullptr);
    Run(save, "15055", [&](ovui::Dialog& d) {
        EXPECT_EQ(Listed(d), Lines{});
        env.type("Anything");
        Click(d, uint32_t(ovui::IDOK));
        EXPECT_FALSE(d.ended());
    });
    COVQueryDeleteDlg del(mgr.get(), nullptr);
    EXPECT_EQ(Run(del, "15054", [&](ovui::Dialog& d) {
        Click(d, uint32_t(ovui::IDOK));
        EXPECT_TRUE(d.ended());
    }), ovui::IDOK);
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_SAVED_QUERY"), Lines{"0"});
}

}  // namespace
}  // namespace uiframe::test
