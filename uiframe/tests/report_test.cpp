// The report base on a copy of the sample's data, made by the class name the reports give and
// exporting through unixODBC and its SQLite driver: the sample's reports fill their tables, a
// current-view report puts the view back, a report without fields takes every field of the
// reported types, an unknown field and a refused observer are shown, a failed export answers
// its status, and the preview starts a program of the program folder with an argument vector.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/repository/report_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/export/export.h"
#include "objmgr/tests/report_odbc.h"
#include "objmgr/tests/sample_fixture.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/process.h"
#include "platform/ui/status_bar.h"
#include "uiframe/applets/frame.h"
#include "uiframe/exchange/report.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/testing/session.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

class Reports : public DeskSession {
protected:
    void SetUp() override {
        DeskSession::SetUp();
        if (HasFatalFailure()) return;
        odbc.SetUp();
        if (HasFatalFailure()) return;
        config->m_reportsOdbcDataSource = omtest::kReportDsn;
        model->GetExportState().m_pLibrary = omtest::ReportOdbc::DriverManager();
        ASSERT_TRUE(status.create(&main));
        status.setIndicators({ovui::ID_SEPARATOR});
    }
    void TearDown() override {
        for (auto& restore : restores) restore();
        if (model) model->GetExportState().m_dataSources.clear();
        DeskSession::TearDown();
        odbc.TearDown();
    }
    // The definition, put back as it was when the test ends (the store keeps it for the process).
    COVReportDef* Def(const char* name) {
        COVReportDef* def = nullptr;
        EXPECT_EQ(model->GetReport(name, def), 0) << storetest::FirstMessage(*model);
        if (def) {
            auto kept = std::make_shared<std::tuple<std::string, std::string, CStringArray, std::string>>(
                def->m_name, def->m_previewCommand, def->m_fields, def->m_exportDataSource);
            restores.push_back([def, kept] {
                std::tie(def->m_name, def->m_previewCommand, def->m_fields, def->m_exportDataSource) = *kept;
            });
        }
        return def;
    }
    // The report made by its definition's class name and created on it.
    std::unique_ptr<ReportEngine> Make(COVReportDef* def) {
        if (!def) return nullptr;
        const ov::RuntimeClass* cls = QRXGetRuntimeClass(def->m_className.c_str());
        EXPECT_NE(cls, nullptr) << def->m_className;
        if (!cls) return nullptr;
        std::unique_ptr<ReportEngine> report(dynamic_cast<ReportEngine*>(cls->CreateObject()));
        EXPECT_NE(report, nullptr);
        if (report) {
            EXPECT_EQ(report->Create(def, mgr.get()), 1);
        }
        return report;
    }
    Lines Rows(const std::string& statement) const { return omtest::SqlRows(odbc.reportDb, statement); }
    Lines Tables() const { return Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); }
    // The business objects the model holds.
    int LoadedBusObjs() const {
        int count = 0;
        COVBusObj* bo = nullptr;
        for (int more = model->EnumLoadedBusObjs(1, bo); more; more = model->EnumLoadedBusObjs(0, bo)) ++count;
        return count;
    }
    static std::string Value(COVBusComp* bc, const char* field) {
        std::string value;
        return bc->FieldValue(field, value) ? "<none>" : value;
    }

    omtest::ReportOdbc odbc;
    ovui::StatusBar status;
    std::vector<std::function<void()>> restores;
};

TEST_F(Reports, TheSampleReportsFillTheirTablesFromABusinessObjectOfTheirOwn) {
    struct Case {
        const char* report;
        Lines tables;
        std::string count;  // rows of the first table
    };
    const Case cases[] = {
        {"Account Contacts", {"Account Sheet", "Account Sheet Contacts"}, "3"},
        {"Contact Accounts", {"Account", "Contact", "Contact Accounts"}, "4"},
    };
    const int held = LoadedBusObjs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::filesystem::remove(odbc.reportDb);
        std::unique_ptr<ReportEngine> report = Make(Def(c.report));
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->Initialize(), 1);
        ASSERT_NE(report->Components(), nullptr);
        EXPECT_EQ(report->Components()->size(), 2u);  // the main component and the sub-report's
        EXPECT_EQ(report->Activated(), 1);
        EXPECT_EQ(LoadedBusObjs(), held + 1);
        EXPECT_EQ(report->ExportData(), 0);
        EXPECT_TRUE(TakeShown().empty());
        EXPECT_EQ(Tables(), c.tables);
        EXPECT_EQ(Rows("SELECT count(*) FROM \"" + c.tables.front() + "\""), Lines{c.count});
        // The export's progress reached the status bar; the report's own object is gone.
        EXPECT_EQ(status.getPaneText(0), "Exporting the report data...");
        report->ClearStatusMessage();
        EXPECT_EQ(status.getPaneText(0), "");
        EXPECT_EQ(report->Components(), nullptr);
        EXPECT_EQ(LoadedBusObjs(), held);
        EXPECT_FALSE(report->HasObserver());
    }
}

TEST_F(Reports, ACurrentViewReportExportsTheViewsQueryAndPutsTheViewBack) {
    struct Case {
        const char* report;
        std::string recordId;  // handed to the export
        Lines rows;
    };
    const Case cases[] = {
        {"Desk Current Accounts", "", {"Blue Fern Studio", "Harbour Supplies", "Kettleby Mills"}},
        {"Desk Current Account", "0-ACC1", {"Harbour Supplies"}},
    };
    COVFrame* accounts = Build("Account Desk View", "Account Desk Applet");
    ASSERT_NE(accounts, nullptr);
    COVBusComp* bc = accounts->GetBusComp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ASSERT_EQ(bc->Home(), 0);
        ASSERT_EQ(bc->NextRecord(), 0);
        ASSERT_EQ(Value(bc, "Name"), "Harbour Supplies");
        const int refs = bc->GetRefCount();
        std::unique_ptr<ReportEngine> report = Make(Def(c.report));
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->Initialize(), 1);
        EXPECT_EQ(report->BusObj(), mgr->m_pBusObj);
        EXPECT_EQ(report->CurrentRecordId(), c.recordId);
        EXPECT_EQ(bc->IsNotifyEnabled(), 0);
        EXPECT_EQ(report->ExportData(), 0);
        EXPECT_TRUE(TakeShown().empty());
        const std::string table = c.recordId.empty() ? "Desk Accounts" : "Desk Account";
        EXPECT_EQ(Rows("SELECT \"Name\" FROM \"" + table + "\" ORDER BY 1"), c.rows);
        // Back on its record, notifications on, the report's reference given back.
        EXPECT_EQ(Value(bc, "Name"), "Harbour Supplies");
        EXPECT_EQ(bc->IsNotifyEnabled(), 1);
        EXPECT_EQ(bc->GetRefCount(), refs);
    }
}

TEST_F(Reports, WithoutFieldsEveryFieldOfTheReportedTypesIsExported) {
    std::unique_ptr<ReportEngine> report = Make(Def("Desk Every Field"));
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->Initialize(), 1);
    TakeStatements();
    ASSERT_EQ(report->ExportData(), 0);
    // The definition's search; every field of the types the export writes, after the report
    // activated them all (the calculated and the multi-value ones too).
    EXPECT_EQ(Rows("SELECT \"Last Name\", \"First Name\", \"Birth Date\", \"Related Account Name\" FROM "
                   "\"Desk Contact Fields\""),
              Lines{"Moreira|Ana|03/12/1984|Harbour Supplies"});
    EXPECT_EQ(Rows("SELECT group_concat(name, ',') FROM pragma_table_info('Desk Contact Fields')"),
              Lines{"First Name,Last Name,Full Name,Email,Work Phone,Title,Birth Date,Account Name,Work Location,"
                    "Related Account Name,Related Account Location,Comments"});
    const Lines selects = TakeStatements("SELECT", "FROM ORVSALES.OV_CONTACT T1");
    ASSERT_FALSE(selects.empty());
    for (const char* column : {"T1.BIRTH_DATE", "T1.COMMENTS", "T1.WORK_PHONE", "T1.EMAIL"})
        EXPECT_NE(selects.front().find(column), std::string::npos) << column;
}

TEST_F(Reports, AFailedInitializeIsShownAndPutsBackWhatItSetUp) {
    // An unknown field of a report on its own object: 27366 with the field and the component;
    // the object goes again.
    const int held = LoadedBusObjs();
    std::unique_ptr<ReportEngine> own = Make(Def("Desk Unknown Field"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Initialize(), 0);
    EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_REPORT_NO_FIELD});
    EXPECT_EQ(own->Components(), nullptr);
    EXPECT_EQ(LoadedBusObjs(), held);
    // On the current view: its component is given back with its notifications on.
    COVFrame* accounts = Build("Account Desk View", "Account Desk Applet");
    ASSERT_NE(accounts, nullptr);
    COVBusComp* bc = accounts->GetBusComp();
    const int refs = bc->GetRefCount();
    COVReportDef* def = Def("Desk Current Accounts");
    def->m_fields.push_back("Turnover Forecast");
    std::unique_ptr<ReportEngine> current = Make(def);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Initialize(), 0);
    EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_REPORT_NO_FIELD});
    EXPECT_EQ(bc->IsNotifyEnabled(), 1);
    EXPECT_EQ(bc->GetRefCount(), refs);
    EXPECT_EQ(current->BusObj(), nullptr);
    // The view's component cannot go to its first record (its new record lacks its name): the
    // active applet's post of its changes shows the refused write first (its answer is not
    // checked), then the report shows the component's message, as the frame manager has none.
    def->m_fields.pop_back();
    mgr->FrameHasFocus(accounts);
    ASSERT_EQ(bc->NewRecord(0), 0);
    std::unique_ptr<ReportEngine> moved = Make(def);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Initialize(), 0);
    EXPECT_EQ(TakeShown(), (std::vector<int>{27497, 27497}));
    EXPECT_EQ(bc->IsNotifyEnabled(), 1);
    EXPECT_EQ(bc->GetRefCount(), refs);
    ASSERT_EQ(bc->UndoRecord(0), 0);
}

TEST_F(Reports, ARefusedObserverIsShownAndTheReportGoesOn) {
    std::unique_ptr<ReportEngine> report = Make(Def("Desk Refused Observer"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Initialize(), 1);
    // The component's refusal behind the message.
    EXPECT_EQ(TakeShown(), (std::vector<int>{OVMSG_REPORT_NO_PROGRESS, kRefusedRegistration}));
    EXPECT_FALSE(report->HasObserver());
    EXPECT_EQ(report->ExportData(), 0);
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Desk Refused\""), Lines{"3"});
}

TEST_F(Reports, AFailedExportAnswersItsStatusAfterTheRestore) {
    const int held = LoadedBusObjs();
    std::unique_ptr<ReportEngine> report = Make(Def("Account Contacts"));
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->Initialize(), 1);
    odbc.failCall("SQLConnect", 1);
    odbc.failCall("SQLConnect", 2);
    // The report command previews only after an export that answered 0.
    EXPECT_EQ(report->ExportData(), 27220);
    EXPECT_EQ(TakeShown(), std::vector<int>{27220});
    EXPECT_EQ(LoadedBusObjs(), held);
    EXPECT_EQ(report->Components(), nullptr);
}

TEST_F(Reports, AnEmptyIdentifyingTextExportsNothingAndStillRestores) {
    const int held = LoadedBusObjs();
    COVReportDef* def = Def("Account Contacts");
    def->m_name.clear();
    std::unique_ptr<ReportEngine> report = Make(def);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Initialize(), 1);
    EXPECT_EQ(report->Components(), nullptr);
    EXPECT_EQ(report->ExportData(), 0);
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(Tables(), Lines{});
    EXPECT_EQ(LoadedBusObjs(), held);
}

TEST_F(Reports, TheBaseDoesNotPrintSaveOrSendAndUnlocksItsDataSource) {
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    config->m_bHoldExportOdbcConnection = 1;
    COVReportDef* def = Def("Account Contacts");
    def->m_exportDataSource.clear();  // the configuration's report data source
    std::unique_ptr<ReportEngine> report = Make(def);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(def->m_exportDataSource, omtest::kReportDsn);
    EXPECT_EQ(report->Print(), 0xFFFF);
    EXPECT_EQ(report->SaveAs("out.html", OV_REPORT_HTML), 0xFFFF);
    EXPECT_EQ(report->SendReport("Accounts"), 0xFFFF);
    ASSERT_EQ(report->Initialize(), 1);
    ASSERT_EQ(report->ExportData(), 0);
    EXPECT_EQ(model->GetExportState().m_dataSources.count(omtest::kReportDsn), 1u);
    report->UnlockDataSource();
    EXPECT_TRUE(model->GetExportState().m_dataSources.empty());
    config->m_bHoldExportOdbcConnection = 0;
}

// The preview's program writes its arguments into a pipe the test reads.
class ReportPreview : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        if (HasFatalFailure()) return;
        pipe = ov::JoinPath(dir, "viewer.pipe");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    }
    // The arguments the viewer wrote, up to its closing line "."; "<none>" when none came.
    Lines Received() {
        const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        std::string text;
        // The bound is a safety net only: a started viewer writes at once.
        while (text.size() < 2 || text.compare(text.size() - 2, 2, ".\n") != 0) {
            if (ov::WaitReadable({fd}, std::chrono::seconds(30)) != 0) break;
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, size_t(n));
        }
        close(fd);
        if (text.empty()) return {"<none>"};
        Lines lines;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        if (!lines.empty() && lines.back() == ".") lines.pop_back();
        return lines;
    }
    std::string pipe;
};

TEST_F(ReportPreview, TheProgramGetsItsArgumentsWithoutAShell) {
    struct Case {
        std::string commandLine;  // after the program and the pipe
        Lines arguments;
    };
    const Case cases[] = {
        {"\"Account Sheet\" a;b $(id) 'x y'", {"Account Sheet", "a;b", "$(id)", "x y"}},
        {"\"say \"\"hi\"\"\" |", {"say \"hi\"", "|"}},
        {"", {}},
    };
    COVReportDef* def = Def("Account Contacts");
    for (const std::string& program : {std::string("orvtestviewer"), ov::ProgramFolder() + "/orvtestviewer"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program + " " + c.commandLine);
            def->m_previewCommand = program + " " + pipe + " " + c.commandLine;
            std::unique_ptr<ReportEngine> report = Make(def);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->Preview(), 0);
            EXPECT_TRUE(TakeShown().empty());
            EXPECT_EQ(Received(), c.arguments);
        }
    }
    // An empty command line starts nothing and says nothing.
    def->m_previewCommand.clear();
    EXPECT_EQ(Make(def)->Preview(), 0);
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(ReportPreview, AProgramOutsideTheProgramFolderIsRefused) {
    COVReportDef* def = Def("Account Contacts");
    const std::string copy = ov::JoinPath(dir, "orvtestviewer");
    std::filesystem::copy_file(ov::ProgramFolder() + "/orvtestviewer", copy);
    const std::string climb = std::filesystem::relative(copy, ov::ProgramFolder()).string();
    ASSERT_EQ(climb.rfind("../", 0), 0u) << climb;
    const std::string commandLines[] = {
        copy + " " + pipe,                              // the same program elsewhere
        climb + " " + pipe,                             // a relative path out of the folder
        "/bin/sh -c \"echo started > " + pipe + "\"",  // a shell
        "orvtestviewer-missing " + pipe,                // no such program
        ". " + pipe,                                    // the folder itself
    };
    for (const std::string& line : commandLines) {
        SCOPED_TRACE(line);
        def->m_previewCommand = line;
        std::unique_ptr<ReportEngine> report = Make(def);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->Preview(), 0);
        ASSERT_EQ(mgr->GetShownErrors().size(), 1u);
        EXPECT_NE(mgr->GetShownErrors().front().find(line), std::string::npos) << mgr->GetShownErrors().front();
        EXPECT_EQ(TakeShown(), std::vector<int>{OVMSG_REPORT_NOT_STARTED});
    }
}

}  // namespace
}  // namespace uiframe::test
