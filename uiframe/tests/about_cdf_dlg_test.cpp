// The repository file's information: which compile record each radio button shows and when it
// is offered, the version and the path, and what the editable form adds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datamgr/repository/cdf.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "uiframe/dialogs/about_cdf_dlg.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// Sets the time and source a case looks for and gives the other two texts fixed values. Each
// strncpy stops one byte short of its array, so the last byte keeps what the record was created
// with.
COVCdfCompileInfo Compile(uint32_t time, const char* source) {
    COVCdfCompileInfo info;
    info.m_compileTime = time;
    std::strncpy(info.m_text1, source, sizeof(info.m_text1) - 1);
    std::strncpy(info.m_text2, "F", sizeof(info.m_text2) - 1);
    std::strncpy(info.m_text6, "repoc", sizeof(info.m_text6) - 1);
    return info;
}

class AboutRepository : public DialogsTest {};

TEST_F(AboutRepository, EachRecordHasItsButtonAndTheFullOneIsShownFirst) {
    COVCdfVersionInfo version;
    std::strncpy(version.m_versionText, "Sales 3.1", sizeof(version.m_versionText) - 1);
    // The two times lie 400 - 365 = 35 days of 86400 seconds apart, so the time box can be seen to
    // change when the other record is shown.
    const COVCdfCompileInfo full = Compile(86400 * 365, "sales.rdef"), incremental = Compile(86400 * 400, "patch.rdef");
    struct Case {
        const char* what;
        const COVCdfCompileInfo* full;
        const COVCdfCompileInfo* incremental;
        int editable;
        const char* fullState;
        const char* incrementalState;
        const char* cancel;
        std::vector<std::string> shown;         // the source and the tool boxes at the opening
        std::vector<std::string> afterIncremental;  // the same after a click on Incremental
    };
    // An empty afterIncremental skips the click, as in the two rows whose Incremental button is
    // disabled. In the last row there is no record at all, so both radio buttons are disabled and
    // the boxes are expected empty.
    const Case cases[] = {
        {"both", &full, &incremental, 0, "enabled", "enabled", "hidden", {"sales.rdef", "repoc"}, {"patch.rdef", "repoc"}},
        {"no incremental", &full, nullptr, 0, "enabled", "disabled", "hidden", {"sales.rdef", "repoc"}, {}},
        {"none, editable", nullptr, nullptr, 1, "disabled", "disabled", "enabled", {"", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVAboutCDFDlg dlg(nullptr, &version, c.full, c.incremental, "/srv/orvane/orvane.rep", c.editable);
        // Registered before doModal, because the checks run inside that call while the dialog is
        // open. The captured references stay valid since the dialog ends within the same pass of
        // the loop.
        env.modal.answer(ovui::ModalKind::Dialog, "11438", [&](ovui::ModalRequest& r) -> intptr_t {
            auto& d = *static_cast<COVAboutCDFDlg*>(r.window);
            EXPECT_EQ(d.getDlgItem(OVIDC_CDF_VERSION_NUMBER)->text(), std::to_string(kCdfFormatVersion));
            EXPECT_EQ(d.getDlgItem(OVIDC_CDF_VERSION_TEXT)->text(), "Sales 3.1");
            EXPECT_EQ(d.getDlgItem(OVIDC_CDF_FILE)->text(), "/srv/orvane/orvane.rep");
            EXPECT_EQ(State(d, OVIDC_CDF_FULL), c.fullState);
            EXPECT_EQ(State(d, OVIDC_CDF_INCREMENTAL), c.incrementalState);
            EXPECT_EQ(State(d, ovui::IDCANCEL), c.cancel);
            // Both sides are reduced to a bool: a cleared read-only bit must go with a nonzero
            // editable, as in the last row.
            EXPECT_EQ((d.getDlgItem(OVIDC_CDF_VERSION_TEXT)->style() & ovui::ES_READONLY) == 0, c.editable != 0);
            // This local hides the record of the same name above, so the checks below reach the
            // record through c.full.
            auto* full = dynamic_cast<ovui::Button*>(d.getDlgItem(OVIDC_CDF_FULL));
            EXPECT_EQ(full->getCheck(), c.full ? 1 : 0);
            // Boxes 1 and 6 show m_text1 and m_text6, here the source and the tool, in the order
            // the cases list them.
            const std::vector<std::string> shown = {d.getDlgItem(OVIDC_CDF_COMPILE[1])->text(),
                                                    d.getDlgItem(OVIDC_CDF_COMPILE[6])->text()};
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(d.getDlgItem(OVIDC_CDF_COMPILE[0])->text().empty(), c.full == nullptr);
            if (!c.afterIncremental.empty()) {
                // Kept before the click because both records are shown in the same boxes, and the
                // click replaces the text.
                const std::string fullTime = d.getDlgItem(OVIDC_CDF_COMPILE[0])->text();
                env.click(*d.getDlgItem(OVIDC_CDF_INCREMENTAL), {4, 4});
                EXPECT_EQ((std::vector<std::string>{d.getDlgItem(OVIDC_CDF_COMPILE[1])->text(),
                                                    d.getDlgItem(OVIDC_CDF_COMPILE[6])->text()}),
                          c.afterIncremental);
                EXPECT_NE(d.getDlgItem(OVIDC_CDF_COMPILE[0])->text(), fullTime);
            }
            d.endDialog(ovui::IDOK);
            return ovui::IDOK;
        });
        EXPECT_EQ(dlg.doModal(), ovui::IDOK);
    }
}

}  // namespace
}  // namespace uiframe::test
