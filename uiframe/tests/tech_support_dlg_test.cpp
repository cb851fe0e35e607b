// The technical support dialog on a copy of the sample's data with the desk fixture's support
// entries: the session's texts, the schema version, the numbers (the word for none and a missing
// row give empty boxes), the link by its entry, a failing lookup that leaves the others be, and
// the double click on the repository file's line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datamgr/model/data_source.h"
#include "platform/ui/system.h"
#include "uiframe/dialogs/tech_support_dlg.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/tests/dialogs_fixture.h"
#include "utils/verinfo/verinfo.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

// Counts the openings of the repository file information.
class SupportDlg : public COVTechnicalSupportDlg {
public:
    using COVTechnicalSupportDlg::COVTechnicalSupportDlg;
    int shown = 0;

protected:
    void ShowRepositoryFileInfo() override { ++shown; }
};

class TechnicalSupport : public DeskSession {
protected:
    // The texts of the boxes, in the order of ids.
    static Lines Texts(SupportDlg& d, const std::vector<uint32_t>& ids) {
        Lines out;
        for (uint32_t id : ids) out.push_back(d.getDlgItem(id)->text());
        return out;
    }
    static std::string Numbers(SupportDlg& d) {
        std::string out;
        for (uint32_t id : {OVIDC_TS_NUMBER1, OVIDC_TS_NUMBER2, OVIDC_TS_NUMBER3, OVIDC_TS_NUMBER4})
            out += (out.empty() ? "" : " | ") + d.getDlgItem(id)->text();
        return out;
    }
    // Runs the dialog; drive acts inside the modal run.
    void Run(SupportDlg& dlg, const std::function<void(SupportDlg&)>& drive) {
        env.modal.answer(ovui::ModalKind::Dialog, "11468", [&](ovui::ModalRequest& r) -> intptr_t {
            EXPECT_EQ(r.window, &dlg);
            drive(dlg);
            env.click(*dlg.getDlgItem(uint32_t(ovui::IDOK)), {4, 4});
            EXPECT_TRUE(dlg.ended());
            return 0;
        });
        EXPECT_EQ(dlg.doModal(), ovui::IDOK);
    }
};

TEST_F(TechnicalSupport, ShowsTheSessionTheVersionsAndTheSupportEntries) {
    SupportDlg dlg(&main, mgr.get());
    Run(dlg, [&](SupportDlg& d) {
        EXPECT_EQ(Texts(d, {OVIDC_TS_REPOSITORY, OVIDC_TS_CONNECT, OVIDC_TS_FILE_SYSTEM, OVIDC_TS_TABLE_OWNER,
                            OVIDC_TS_LOGIN, OVIDC_TS_VERSION}),
                  (Lines{config->m_cdfName, "orvane.db", "FILES", "ORVSALES", "ORVDEMO", VersionString("ENU")}));
        // The four version numbers joined by single dots; the sample has no custom versions.
        EXPECT_EQ(Texts(d, {OVIDC_TS_SCHEMA, OVIDC_TS_DOCK_VERSION, OVIDC_TS_IMPORT_VERSION}), (Lines{"1.0.0.0", "", ""}));
        // Asia's value is the word for none (in another case), Europe has no row.
        EXPECT_EQ(Numbers(d), "+351 21 555 0100 |  |  | +1 617 555 0199");
        EXPECT_TRUE(d.getDlgItem(OVIDC_TS_LINK)->isVisible());
        EXPECT_EQ(d.GetSupportURL(), "https://support.orvane.example/desk");
        SaveAndReadBack(ovui::test::Env::render(d), "technical-support");
    });
    EXPECT_TRUE(TakeShown().empty());
    // The entries were searched by their names as values, never as search text.
    const Lines searches = TakeStatements("SELECT", "FROM ORVSALES.OV_SYSTEM_PREF");
    ASSERT_EQ(searches.size(), 5u);
    EXPECT_NE(searches.front().find("Support Line Main"), std::string::npos) << searches.front();
}

// The box is read aloud over the telephone and copied into mails: the connect string is shown
// without its password, a braced one with a ";" in it included.
TEST_F(TechnicalSupport, TheConnectStringIsShownWithoutItsPassword) {
    COVDataSource* source = nullptr;
    ASSERT_EQ(mgr->m_pModel->GetDataSource("", source), 0);
    ASSERT_NE(source, nullptr);
    source->m_connectString = "DBF=orvane.db;UID=ORVDEMO;PWD={Ti;ger-9};Password=Rose7";
    SupportDlg dlg(&main, mgr.get());
    Run(dlg, [&](SupportDlg& d) { EXPECT_EQ(d.getDlgItem(OVIDC_TS_CONNECT)->text(), "DBF=orvane.db;UID=ORVDEMO"); });
}

TEST_F(TechnicalSupport, TheLinkShowsOnlyForAnAddress) {
    struct Case {
        const char* what;
        const char* statement;
        bool shown;
    };
    const Case cases[] = {
        {"no row", "DELETE FROM OV_SYSTEM_PREF WHERE NAME = 'Support Web Page'", false},
        {"an empty address", "INSERT INTO OV_SYSTEM_PREF (ROW_ID, NAME, VAL) VALUES ('1-DSP9', 'Support Web Page', '')",
         false},
        {"the word for none", "UPDATE OV_SYSTEM_PREF SET VAL = 'NONE' WHERE NAME = 'Support Web Page'", false},
        {"an address", "UPDATE OV_SYSTEM_PREF SET VAL = 'https://help.orvane.example' WHERE NAME = 'Support Web Page'",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql(c.statement);
        SupportDlg dlg(&main, mgr.get());
        Run(dlg, [&](SupportDlg& d) {
            EXPECT_EQ(d.getDlgItem(OVIDC_TS_LINK)->isVisible(), c.shown);
            EXPECT_EQ(d.GetSupportURL().empty(), !c.shown);
            EXPECT_EQ(Numbers(d), "+351 21 555 0100 |  |  | +1 617 555 0199");
        });
        EXPECT_TRUE(TakeShown().empty());
    }
}

TEST_F(TechnicalSupport, AFailedLookupIsShownAndTheOthersGoOn) {
    // The first entry's row cannot be read: its value is an error of the database.
    Sql("ALTER TABLE OV_SYSTEM_PREF RENAME TO OV_SYSTEM_PREF_ROWS");
    Sql("CREATE VIEW OV_SYSTEM_PREF AS SELECT ROW_ID, CREATED, CREATED_BY, LAST_UPD, LAST_UPD_BY, MODIFICATION_NUM, "
        "CONFLICT_ID, NAME, CASE WHEN NAME = 'Support Line Main' THEN json('broken') ELSE VAL END AS VAL "
        "FROM OV_SYSTEM_PREF_ROWS");
    SupportDlg dlg(&main, mgr.get());
    Run(dlg, [&](SupportDlg& d) {
        EXPECT_EQ(Numbers(d), "(unknown) |  |  | +1 617 555 0199");
        EXPECT_EQ(d.GetSupportURL(), "https://support.orvane.example/desk");
    });
    // One failure, the database's words behind it.
    EXPECT_EQ(TakeShown(), (std::vector<int>{27362, 27532}));
}

TEST_F(TechnicalSupport, ADoubleClickOnTheRepositoryFileOpensItsInformation) {
    SupportDlg dlg(&main, mgr.get());
    Run(dlg, [&](SupportDlg& d) {
        ovui::Window& file = *d.getDlgItem(OVIDC_TS_REPOSITORY);
        env.dblClick(file, {4, 4});
        EXPECT_EQ(d.shown, 1);
        // Elsewhere: another line, the dialog's own background.
        env.dblClick(*d.getDlgItem(OVIDC_TS_CONNECT), {4, 4});
        const ovui::Rect r = d.screenToClient(file.windowRect());
        env.dblClick(d, {r.right + 2 > d.clientRect().right ? 2 : r.right + 2, r.bottom + 2});
        env.dblClick(d, {2, d.clientRect().bottom - 2});
        EXPECT_EQ(d.shown, 1);
    });
}

}  // namespace
}  // namespace uiframe::test
