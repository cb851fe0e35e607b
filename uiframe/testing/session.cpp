/*
 * Gives each test a real application model whose data source is the recording connector. SetUp
 * writes a configuration file, reads it back and calls MakeFrameMgr, which a test may call again
 * for a fresh logon. The connector is the shared state: its recorded calls are taken after logon
 * and again by Prepared, and ScriptRows files the rows it is to answer with.
 */
#include "uiframe/testing/session.h"

#include <fstream>

#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/client_root.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "uiframe/uiframe.h"

namespace uiframe::test {

void UiSession::SetUp() {
    LinkTestClasses();
    // The error dialog is closed as it opens; the shown messages are in GetShownErrors.
    env.modal.answer(ovui::ModalKind::Dialog, "11448", [](ovui::ModalRequest&) -> intptr_t { return ovui::IDOK; });
    ASSERT_EQ(QRXUIMgrDLLInit("ENU"), 0);
    ASSERT_TRUE(conn) << conn.Error();
    conn->Reset();
    const std::string file = "uiframe_session.cfg";
    const std::string root = omtest::MakeClientRoot(ov::JoinPath(ov::CurrentDirectory(), "uiframe_client"));
    std::ofstream(file) << "[Orvane]\nApplicationName = Bakery Test\nDataSource = Rec\nEnableBasic = N\n"
                        << "EnableOLEAutomation = N\nEnableCORBA = N\n"
                        << "ClientRootDir = " << root << "\nRepositoryFile = " << ov::test::BuildDir()
                        << "/uiframe/fixtures/applets.rep\n"
                        << "[DataSources]\nRec = Recording\n[Rec]\nDLL = dmtestconn.dll\nConnectString = rec.db\n";
    config = std::make_unique<COVProductConfig>();
    ASSERT_EQ(config->ReadFile(file.c_str()), 1);
    MakeFrameMgr();
}

void UiSession::MakeFrameMgr() {
    // The old manager must be gone before the new one is built; the assignment below alone would
    // construct the new one while the old still lived.
    mgr.reset();
    mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
    auto* model = new COVUdfLoader(mgr.get());
    mgr->m_pModel = model;
    ASSERT_EQ(model->Load(config.get()), 0);
    COVDataSource* source = nullptr;
    ASSERT_EQ(model->GetDataSource("", source), 0);
    ASSERT_EQ(source->Init(), 0);
    COVDbConn* db = nullptr;
    ASSERT_EQ(model->Logon(source, "BAKER", "crust", db), 0);
    // The window is made once. On later calls it is only pointed at the new manager, as its old
    // pointer would refer to a destroyed one.
    if (!main.hostChild()) {
        ASSERT_TRUE(main.make(*mgr));
    } else {
        mgr->m_pHostChild = main.hostChild();
        main.frameMgr = mgr.get();
    }
    // Drops the calls made by loading and logging on, so Prepared starts with the test's own
    // statements.
    conn->TakeCalls();
}

void UiSession::TearDown() {
    mgr.reset();
    QRXUIMgrDLLExit();
}

std::vector<std::string> UiSession::Prepared() {
    std::vector<std::string> out;
    for (const std::string& call : conn->TakeCalls())
        if (call.rfind("prepare ", 0) == 0) out.push_back(call.substr(8));
    return out;
}

void UiSession::ScriptRows(COVBusComp* bc, const std::vector<std::map<std::string, std::string>>& rows) {
    ASSERT_NE(bc, nullptr);
    COVSqlObj* obj = nullptr;
    bc->GetSqlObj(obj);
    ASSERT_NE(obj, nullptr);
    // Executed first, since the field columns and the SQL text used below come from the query.
    ASSERT_EQ(bc->Execute(0, 1, 0), 0);
    std::vector<RecConnScript::Row> script;
    for (const auto& row : rows) {
        RecConnScript::Row columns;
        for (const auto& [name, value] : row) {
            COVSqlField* field = nullptr;
            ASSERT_EQ(obj->GetSqlField(name.c_str(), field), 0) << name;
            const auto column = static_cast<size_t>(field->m_nColumn);
            // Values go by column position, not map order: a field at column 3 grows the row to 4,
            // and columns not named stay empty.
            if (columns.size() <= column) columns.resize(column + 1);
            columns[column] = value;
        }
        script.push_back(std::move(columns));
    }
    conn->AddRows(obj->GetSqlText(), std::move(script));
}

std::vector<int> UiSession::ShownNumbers() const {
    std::vector<int> out;
    // stoi reads the leading digits and stops, so "27125: text" gives 27125; a line that does not
    // begin with a number throws.
    for (const std::string& line : mgr->GetShownErrors()) out.push_back(std::stoi(line));
    return out;
}

}  // namespace uiframe::test
