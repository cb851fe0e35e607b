// The SQL trace and the label check log: entries as files beside this test (golden/), written
// to the trace file, to the text callback and to an external receiver; files made for their
// owner only in the log folder (the trace appended to an earlier one of its own); the SQL
// object's calls; the values of a secret field masked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/tests/test_messages.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/sql_trace.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_stmt.h"
#include "datamgr/tests/engine_test_util.h"
#include "datamgr/tests/store_test_util.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_folder.h"
#include "platform/core/tests/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Golden(const std::string& name) {
    const fs::path path = fs::path(ov::test::SourceDir()) / "datamgr/tests/golden" / name;
    EXPECT_TRUE(fs::exists(path)) << path;
    return Read(path);
}

// Writes down what it receives, secret values as a trace may show them.
class RecordingReceiver : public COVExternalSqlLog {
public:
    uint16_t LogStmt(const std::string& text, COVBindVarArray* binds, const std::string& label) override {
        m_journal += "LogStmt " + label + "\n" + text + "\n";
        if (!binds) {
            m_journal += "  (no bind array)\n";
            return 0;
        }
        m_journal += "  bind variables: " + std::to_string(binds->GetNumBindVars()) + "\n";
        int position = 0;
        COVBindVar* bind = nullptr;
        for (int more = binds->EnumBindVars(1, bind); more; more = binds->EnumBindVars(0, bind))
            m_journal += "  " + std::to_string(++position) + ": " + std::string(bind->GetTraceValue()) +
                         (bind->m_bSecret ? " (secret)" : "") + "\n";
        return 0;
    }
    uint16_t LogExecuteTime(long milliseconds) override {
        m_journal += "LogExecuteTime " + std::to_string(milliseconds) + "\n";
        return 0;
    }

    std::string m_journal;
};

// How often part occurs in text.
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string g_callbackText;
void CollectText(const char* text) { g_callbackText += text; }

class SqlTraceTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        m_dir = ov::test::FreshTestFolder();
        g_callbackText.clear();
    }

    fs::path m_dir;
};

// One case: what is traced; its golden files are <name>.trace (what the trace file and the text
// callback get) and <name>.receiver (what the external receiver gets).
struct TraceCase {
    const char* name;
    std::function<void(COVSqlTrace&)> trace;
};

TEST_F(SqlTraceTest, EntriesAsWritten) {
    const TraceCase cases[] = {
        {"no_binds",
         [](COVSqlTrace& t) {
             t.LogSqlStmt("SELECT\n      T1.ROW_ID,\n      T1.NAME\n   FROM\n      ORVSALES.O_ACCOUNT T1", nullptr, "Query", 0);
         }},
        {"empty_binds",
         [](COVSqlTrace& t) {
             COVBindVarArray none;
             t.LogSqlStmt("SELECT ROW_ID FROM ORVSALES.O_NOTE", &none, "Query", 0);
         }},
        // A password bound as secret, an empty value, and the repeat of a reused cursor.
        {"password_bind",
         [](COVSqlTrace& t) {
             COVBindVarArray binds;
             binds.AddBindVar("Field Office", nullptr, "?");
             binds.AddBindVar("Tr0ub4dor&3", nullptr, "?", true);
             binds.AddBindVar("", nullptr, "?");
             binds.AddBindVar("1-7QX", nullptr, "?");
             t.LogSqlStmt("UPDATE ORVSALES.O_NODE SET NAME = ?, ENCR_PASSWORD = ?, DESC_TEXT = ? WHERE ROW_ID = ?",
                          &binds, "INSERT/UPDATE", 1);
         }},
        {"times",
         [](COVSqlTrace& t) {
             for (long ms : {1005L, 999L, 0L, 61000L}) t.LogSqlExecuteTime(ms, 0);
         }},
        // Errors go to the trace text only.
        {"error", [](COVSqlTrace& t) { t.LogSqlError("The database refused the statement."); }},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string trace = Golden(name + ".trace");
        const std::string received = Golden(name + ".receiver");
        {
            // The trace file (read once closed: a statement without binds is not flushed on its
            // own) and the receiver.
            RecordingReceiver receiver;
            {
                COVSqlTrace t;
                ASSERT_TRUE(t.SetSqlLog(m_dir, name + ".trace"));
                t.SetExternalSqlLog(&receiver);
                c.trace(t);
            }
            EXPECT_EQ(Read(m_dir / (name + ".trace")), trace);
            EXPECT_EQ(receiver.m_journal, received);
        }
        {
            // The text callback in place of the file, which stays untouched.
            COVSqlTrace t;
            ASSERT_TRUE(t.SetSqlLog(m_dir, name + ".unused"));
            g_callbackText.clear();
            t.SetTextCallback(&CollectText);
            c.trace(t);
            EXPECT_EQ(g_callbackText, trace);
            EXPECT_EQ(Read(m_dir / (name + ".unused")), "");
        }
        {
            // The receiver only, with no trace file: it gets everything all the same.
            COVSqlTrace t;
            RecordingReceiver receiver;
            t.SetExternalSqlLog(&receiver);
            c.trace(t);
            EXPECT_EQ(receiver.m_journal, received);
            EXPECT_EQ(t.IsSqlLogOpen(), 0);
        }
    }
}

TEST_F(SqlTraceTest, EntriesAreAppendedAndARemovedReceiverGetsNothing) {
    RecordingReceiver receiver;
    {
        COVSqlTrace t;
        ASSERT_TRUE(t.SetSqlLog(m_dir, "both.trace"));
        t.SetExternalSqlLog(&receiver);
        t.LogSqlStmt("SELECT ROW_ID FROM ORVSALES.O_NOTE", nullptr, "Query", 0);
        t.LogSqlExecuteTime(1005, 0);  // flushes what came before
        EXPECT_EQ(Read(m_dir / "both.trace"), "\nSELECT ROW_ID FROM ORVSALES.O_NOTE\n"
                                              "\n***** SQL Statement Execute Time: 1.005 seconds *****\n");
        t.SetExternalSqlLog(nullptr);
        t.LogSqlStmt("DELETE FROM ORVSALES.O_NOTE", nullptr, "INSERT/UPDATE", 0);
    }
    EXPECT_EQ(receiver.m_journal, "LogStmt Query\nSELECT ROW_ID FROM ORVSALES.O_NOTE\n  (no bind array)\nLogExecuteTime 1005\n");
    EXPECT_EQ(Read(m_dir / "both.trace"), "\nSELECT ROW_ID FROM ORVSALES.O_NOTE\n"
                                          "\n***** SQL Statement Execute Time: 1.005 seconds *****\n"
                                          "\nDELETE FROM ORVSALES.O_NOTE\n");
}

TEST_F(SqlTraceTest, FilesAreMadeForTheirOwnerInTheFolder) {
    // The trace goes on at the end of an earlier file of its name, which stays; the label check
    // log replaces one. A link at either name is not followed.
    std::ofstream(m_dir / "old.trace") << "an earlier session's trace\n";
    const fs::path outside = m_dir / "outside.txt";
    std::ofstream(outside) << "keep";
    fs::create_symlink(outside, m_dir / "link.log");
    fs::create_symlink(outside, m_dir / "link.trace");
    COVSqlTrace t;
    ASSERT_TRUE(t.SetSqlLog(m_dir, "old.trace"));
    EXPECT_FALSE(t.SetSqlLog(m_dir, "link.trace"));
    ASSERT_TRUE(t.SetLabelQALog(m_dir, "link.log"));
    EXPECT_EQ(t.IsSqlLogOpen(), 1);
    EXPECT_EQ(t.IsLabelQALogOpen(), 1);
    t.LogSqlError("lost connection");
    const std::string trace = Read(m_dir / "old.trace");
    EXPECT_EQ(trace.rfind("an earlier session's trace\n", 0), 0u) << trace;
    EXPECT_NE(trace.find("lost connection"), std::string::npos) << trace;
    EXPECT_EQ(Read(outside), "keep");
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.trace"));
    EXPECT_FALSE(fs::is_symlink(m_dir / "link.log"));
    COVSqlTrace fresh;
    ASSERT_TRUE(fresh.SetSqlLog(m_dir, "new.trace"));
    for (const char* name : {"new.trace", "link.log"}) {
        struct stat st{};
        ASSERT_EQ(stat((m_dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }

    // Names that would leave the folder, and a name that cannot be created: refused, and the
    // file open before stays the one written to.
    fs::create_directory(m_dir / "busy.trace");
    const std::string outsideName = (m_dir / "abs.trace").string();
    for (const std::string& name : {std::string("../up.trace"), std::string("sub/in.trace"), outsideName,
                                    std::string(".."), std::string("."), std::string("a\\..\\b"),
                                    std::string("busy.trace")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(t.SetSqlLog(m_dir, name));
        EXPECT_FALSE(t.SetLabelQALog(m_dir, name));
    }
    EXPECT_FALSE(t.SetLabelQALog(m_dir, ""));
    EXPECT_FALSE(fs::exists(m_dir / "abs.trace"));
    EXPECT_FALSE(fs::exists(m_dir.parent_path() / "up.trace"));
    t.LogSqlExecuteTime(999, 0);
    EXPECT_NE(Read(m_dir / "old.trace").find("0.999 seconds"), std::string::npos);

    // An empty name switches tracing on and opens nothing.
    COVSqlTrace quiet;
    EXPECT_TRUE(quiet.SetSqlLog(m_dir, ""));
    EXPECT_EQ(quiet.IsTracingOn(), 1);
    EXPECT_EQ(quiet.IsSqlLogOpen(), 0);
}

TEST_F(SqlTraceTest, LabelCheckLog) {
    COVSqlTrace t;
    // Nothing is written, nor remembered, while the log is closed.
    t.LogLabelQAEntry("Trace Contact View", "Account Form Applet", "IDD_ACCOUNT_FORM", "IDC_NAME", "Name", 28, 80);
    ASSERT_TRUE(t.SetLabelQALog(m_dir, "labels.log"));
    // The headers once per view and applet; a control without an id name has no CtrlIdName line;
    // a new view writes its applet's header again.
    t.LogLabelQAEntry("Trace Account View", "Account Form Applet", "IDD_ACCOUNT_FORM", "IDC_NAME", "Name", 28, 80);
    t.LogLabelQAEntry("Trace Account View", "Account Form Applet", "IDD_ACCOUNT_FORM", nullptr, "Main Phone #", 77, 80);
    t.LogLabelQAEntry("Trace Account View", "Contact List Applet", "IDD_CONTACT_LIST", "IDC_LAST_NAME", "Last Name", 54, 60);
    t.LogLabelQAEntry("Trace Contact View", "Contact List Applet", "IDD_CONTACT_LIST", "IDC_LAST_NAME", "Last Name", 54, 60);
    EXPECT_EQ(Read(m_dir / "labels.log"), Golden("label_check.log"));
    // The last view and applet are the process's: another session's log goes on from them.
    COVSqlTrace other;
    ASSERT_TRUE(other.SetLabelQALog(m_dir, "other.log"));
    other.LogLabelQAEntry("Trace Contact View", "Contact List Applet", "IDD_CONTACT_LIST", "IDC_FIRST_NAME",
                          "First Name", 60, 60);
    EXPECT_EQ(Read(m_dir / "other.log"), Golden("label_check_second.log"));
    // The label check log is not the SQL trace.
    EXPECT_EQ(t.IsSqlLogOpen(), 0);
}

// The session model's side: the log folder of the configuration, 27421, and the calls of the SQL
// object and the connectors.
TEST(SqlTraceModelTest, SessionTraceInTheLogFolder) {
    enginetest::Session session;
    COVModelPhysDef& model = session.Model();
    COVProductConfig* config = model.GetProductConfig();
    ASSERT_NE(config, nullptr);
    const std::string dir = ov::test::FreshTestFolder();

    config->m_tempDir.clear();
    EXPECT_EQ(model.GetLogFolder(), ov::UserTempFolder());
    // A relative folder lies under the configuration file's folder.
    config->m_tempDir = "logs";
    EXPECT_EQ(model.GetLogFolder(), ov::NormalisePath(ov::JoinPath(ov::DirName(config->m_cfgFileName), "logs")));
    config->m_tempDir = dir;
    EXPECT_EQ(model.GetLogFolder(), dir);

    EXPECT_EQ(model.SetSqlLog("../session.trace"), kOVMsgLogNotOpened);
    EXPECT_EQ(MessageNumbers(model), std::vector<uint16_t>{kOVMsgLogNotOpened});
    const std::string message = FirstMessageText(model);
    EXPECT_NE(message.find("../session.trace"), std::string::npos) << message;
    EXPECT_NE(message.find(dir), std::string::npos) << message;
    EXPECT_EQ(model.SetLabelQALog(dir + "/labels.log"), kOVMsgLogNotOpened);
    EXPECT_EQ(model.GetSqlTrace().IsLabelQALogOpen(), 0);

    ASSERT_EQ(model.SetSqlLog("session.trace"), 0);
    ASSERT_EQ(model.SetLabelQALog("labels.log"), 0);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "labels.log"));

    COVBindVarArray binds;
    binds.AddBindVar("1-7QX", nullptr, "?");
    OVTraceSqlStmt(&model, "SELECT NAME FROM ORVSALES.O_ACCOUNT WHERE ROW_ID = ?", &binds,
                   model.GetLocalString(kOVMsgSelectTraceLabel), 0);
    OVTraceSqlExecuteTime(&model, 1005, 0);
    // The first message of the object's stack; an object without messages traces nothing.
    COVObject failing;
    failing.SetErrorMsg(kOVMsgLogNotOpened, {"x.trace", "/nowhere"});
    failing.AddErrorMsg(27422, "second", 1);
    OVTraceSqlError(&model, failing);
    COVObject clean;
    OVTraceSqlError(&model, clean);
    // No model: nothing happens.
    OVTraceSqlStmt(nullptr, "SELECT 1", nullptr, "", 0);
    OVTraceSqlExecuteTime(nullptr, 1, 0);
    OVTraceSqlError(nullptr, failing);

    const std::string firstText = FirstMessageText(failing);
    EXPECT_EQ(Read(fs::path(dir) / "session.trace"),
              "\nSELECT NAME FROM ORVSALES.O_ACCOUNT WHERE ROW_ID = ?\n\nBind variable 1: 1-7QX\n\n"
              "\n***** SQL Statement Execute Time: 1.005 seconds *****\n"
              "\n***** SQL Error *****\n" + firstText + "\n***** End of SQL Error *****\n");

    // With the login's text callback, the text goes there and no longer to the file.
    g_callbackText.clear();
    model.SetSqlTextCallback(&CollectText);
    OVTraceSqlExecuteTime(&model, 999, 0);
    EXPECT_EQ(g_callbackText, "\n***** SQL Statement Execute Time: 0.999 seconds *****\n");
    EXPECT_EQ(Read(fs::path(dir) / "session.trace").find("0.999"), std::string::npos);
}

// The SQL object's own entries: each SELECT under its label with its time, again when its cursor
// runs once more; a failed query's and a failed write's message as error entries; a write that
// touched no row is no database failure.
TEST(SqlTraceModelTest, TheSqlObjectTracesItsQueriesTimesAndFailures) {
    enginetest::Session session;
    COVModelPhysDef& model = session.Model();
    RecordingReceiver receiver;
    model.SetExternalSqlLog(&receiver);
    g_callbackText.clear();
    model.SetSqlTextCallback(&CollectText);
    auto def = enginetest::BusComp("Trace Part", "O_PART", {{"Name", "NAME"}});
    COVSqlObj* obj = session.NewSqlObj(*def);
    ASSERT_NE(obj, nullptr);
    const std::string errorStart = "\n***** SQL Error *****\n";

    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    EXPECT_EQ(Occurrences(receiver.m_journal, "LogStmt " + model.GetLocalString(kOVMsgSelectTraceLabel) + "\nSELECT"), 1)
        << receiver.m_journal;
    EXPECT_EQ(Occurrences(receiver.m_journal, "LogExecuteTime "), 1) << receiver.m_journal;
    EXPECT_EQ(Occurrences(g_callbackText, "SQL Statement Execute Time: "), 1) << g_callbackText;
    EXPECT_EQ(Occurrences(g_callbackText, errorStart), 0);
    // Run again on its own cursor: the statement is traced again, and its time.
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    EXPECT_EQ(Occurrences(receiver.m_journal, "LogStmt " + model.GetLocalString(kOVMsgSelectTraceLabel) + "\nSELECT"), 2)
        << receiver.m_journal;
    EXPECT_EQ(Occurrences(receiver.m_journal, "LogExecuteTime "), 2) << receiver.m_journal;

    session.Script().FailCall("execute", 27346);
    ASSERT_EQ(obj->SetSearchSpec("[Name] = 'Bolt'"), 0);
    EXPECT_NE(obj->Execute(0, 0, 0), 0);
    EXPECT_EQ(Occurrences(g_callbackText, errorStart + FirstMessageText(*obj)), 1) << g_callbackText;
    session.Script().FailCall("execute", 0);

    // A fetch the database refuses is traced once, however often it is reported again.
    ASSERT_EQ(obj->SetSearchSpec(""), 0);
    session.Script().FailFetchAfter(0, 27960);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    COVRecord row;
    EXPECT_NE(obj->Home(&row), 0);
    EXPECT_NE(obj->Home(&row), 0);
    EXPECT_EQ(Occurrences(g_callbackText, errorStart + FirstMessageText(*obj)), 1) << g_callbackText;
    session.Script().FailFetchAfter(-1, 0);

    COVSqlStmtArray batch;
    batch.AddSqlStmt("DELETE FROM ORV.O_PART", nullptr, "", 1);
    session.Script().SetWriteRows(0);
    EXPECT_NE(obj->WriteRecordArray(batch), 0);
    EXPECT_EQ(Occurrences(g_callbackText, errorStart), 2) << "no row touched: " << g_callbackText;
    session.Script().FailCall("write", 27537);
    EXPECT_EQ(obj->WriteRecordArray(batch), 27537);
    EXPECT_EQ(Occurrences(g_callbackText, errorStart), 3) << g_callbackText;
    EXPECT_EQ(Occurrences(g_callbackText, errorStart + FirstMessageText(*obj)), 1) << g_callbackText;
    session.Script().FailCall("write", 0);
    obj->DoFinishWriteRecord(1);
    model.SetExternalSqlLog(nullptr);
    obj->Release();
}

// A field defined secret: its values are bound as secret, so the trace and the receiver show them
// masked, whether searched for or written; a field that is not keeps its values in the clear.
TEST(SqlTraceModelTest, TheValuesOfASecretFieldAreMasked) {
    enginetest::Session session("TableOwner = ORV\n", "sql_trace");
    COVModelPhysDef& model = session.Model();
    RecordingReceiver receiver;
    model.SetExternalSqlLog(&receiver);
    g_callbackText.clear();
    model.SetSqlTextCallback(&CollectText);
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(COVDataMgrState::GetState()->GetDefStore()->GetSqlBCDef("Badge", def, 1, 0), 0);
    COVSqlObj* obj = session.NewSqlObj(*def);
    ASSERT_NE(obj, nullptr);
    const std::string code = "kite-7Q41";

    ASSERT_EQ(obj->SetSearchSpec("[Access Code] = '" + code + "' AND [Holder] = 'Ines Rocha'"), 0);
    ASSERT_EQ(obj->Execute(0, 0, 0), 0) << FirstMessageText(*obj);
    COVRecord record;
    ASSERT_EQ(obj->NewRecord(&record, 0, "1-B1"), 0) << FirstMessageText(*obj);
    ASSERT_EQ(obj->SetFieldValue("Holder", "Ines Rocha"), 0);
    ASSERT_EQ(obj->SetFieldValue("Access Code", code), 0);
    COVSqlStmtArray batch;
    ASSERT_EQ(obj->WriteRecord(&batch, 1), 0) << FirstMessageText(*obj);
    // The connector traces each write statement before it runs it.
    COVSqlStmt* stmt = nullptr;
    for (int more = batch.EnumSqlStmts(1, stmt); more; more = batch.EnumSqlStmts(0, stmt))
        OVTraceSqlStmt(&model, stmt->m_strSql, stmt->m_pBindVars.get(), "INSERT/UPDATE", 0);
    ASSERT_EQ(obj->FinishTransaction(1), 0);

    for (const std::string* text : {&g_callbackText, &receiver.m_journal}) {
        SCOPED_TRACE(*text);
        EXPECT_EQ(text->find(code), std::string::npos);
        EXPECT_NE(text->find("Ines Rocha"), std::string::npos);
    }
    // Once in the query's bind values, once in the INSERT's.
    EXPECT_EQ(Occurrences(g_callbackText, std::string(kOVSecretValueMask) + "\n"), 2) << g_callbackText;
    EXPECT_EQ(Occurrences(receiver.m_journal, std::string(kOVSecretValueMask) + " (secret)"), 2) << receiver.m_journal;
    model.SetExternalSqlLog(nullptr);
    obj->Release();
}

}  // namespace
