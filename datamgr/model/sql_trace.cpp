/*
 * Writes the SQL trace and the label check log of a session, and connects both to the session
 * model. Trace text goes through WriteToSqlLog, which prefers the text callback to the file, while
 * statements and execution times are first offered to the external receiver. The label check log
 * has its own file but shares its last view and applet headers with the whole process, under a
 * lock. At the end, the model's methods choose the log folder and turn a failed open into an
 * error, and the free functions pass calls on when there is a model.
 */
#include "datamgr/model/sql_trace.h"

#include <mutex>
#include <utility>

#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/bind_var.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace {

// The last view and applet written to a label check log; the process keeps one pair for all its
// sessions.
struct LabelQAHeaders {
    // Guards both names; hold it from the comparison until the new name is stored, or two sessions
    // could both write the same header.
    std::mutex lock;
    std::string view;
    std::string applet;
};

LabelQAHeaders& LastLabelQAHeaders() {
    // Built on the first call, which C++ guarantees happens once even when threads race for it.
    static LabelQAHeaders headers;
    return headers;
}

}  // namespace

COVExternalSqlLog::COVExternalSqlLog() = default;
COVExternalSqlLog::~COVExternalSqlLog() = default;

// unique_ptr calls this only for a non-null pointer, so fclose is not given null.
void COVSqlTrace::FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

COVSqlTrace::COVSqlTrace() = default;
COVSqlTrace::~COVSqlTrace() = default;

COVSqlTrace::File COVSqlTrace::OpenLogFile(const std::string& folder, const std::string& name, bool append) {
    // A plain name only, so that no caller places a file outside the folder.
    if (!ov::IsPlainFileName(name)) return nullptr;
    const std::string path = ov::JoinPath(folder, name);
    std::string error;
    return File(append ? ov::OpenPrivateFileToAppend(path, error) : ov::CreatePrivateFile(path, error));
}

bool COVSqlTrace::SetSqlLog(const std::string& folder, const std::string& name) {
    // Set before the file is tried, so tracing stays on when the open fails. An empty name asks
    // for the switch alone and leaves a file opened earlier in place.
    m_bTracingOn = 1;
    if (name.empty()) return true;
    File file = OpenLogFile(folder, name, true);
    if (!file) return false;
    // The new file is already open when this assignment closes the old one, so a failed open
    // leaves the earlier trace in use.
    m_pSqlLogFile = std::move(file);
    return true;
}

bool COVSqlTrace::SetLabelQALog(const std::string& folder, const std::string& name) {
    File file = OpenLogFile(folder, name, false);
    if (!file) return false;
    m_pLabelQAFile = std::move(file);
    return true;
}

void COVSqlTrace::BeginEntry() {
    if (!m_pTextCallback && m_pSqlLogFile) std::fseek(m_pSqlLogFile.get(), 0, SEEK_END);
}

void COVSqlTrace::WriteToSqlLog(std::string_view text) {
    if (m_pTextCallback) {
        // The callback wants a terminated text, which a string_view need not be, hence the copy.
        // It lives only for this call, so the callback must not keep the pointer.
        m_pTextCallback(std::string(text).c_str());
    } else if (m_pSqlLogFile && !text.empty()) {
        std::fwrite(text.data(), 1, text.size(), m_pSqlLogFile.get());
    }
}

void COVSqlTrace::FlushSqlLog() {
    if (!m_pTextCallback && m_pSqlLogFile) std::fflush(m_pSqlLogFile.get());
}

void COVSqlTrace::LogSqlStmt(const std::string& text, COVBindVarArray* binds, const std::string& label, int) {
    // Comes before the WritesText test because the receiver gets statements even with no file or
    // callback. Its result is ignored, so it can't fail the statement; the label goes to it alone.
    if (m_pExternalSqlLog) m_pExternalSqlLog->LogStmt(text, binds, label);
    if (!WritesText()) return;
    BeginEntry();
    WriteToSqlLog("\n");
    WriteToSqlLog(text);
    WriteToSqlLog("\n");
    if (!binds) return;
    WriteToSqlLog("\n");
    for (int i = 0; i < binds->GetNumBindVars(); ++i) {
        // Numbered from 1: index 0 with the trace value 42 gives "Bind variable 1: 42".
        // GetTraceValue is used because it masks secret values.
        WriteToSqlLog(ov::Format("Bind variable %d: ", i + 1));
        WriteToSqlLog(binds->GetBindVar(i)->GetTraceValue());
        WriteToSqlLog("\n");
    }
    WriteToSqlLog("\n");
    FlushSqlLog();
}

void COVSqlTrace::LogSqlError(const std::string& text) {
    // Errors go to the text trace only; the external receiver has no call for them.
    if (!WritesText()) return;
    BeginEntry();
    WriteToSqlLog("\n");
    WriteToSqlLog(GetLocalString(kOVMsgSqlErrorStart));
    WriteToSqlLog(text);
    WriteToSqlLog(GetLocalString(kOVMsgSqlErrorEnd));
    FlushSqlLog();
}

void COVSqlTrace::LogSqlExecuteTime(long milliseconds, int) {
    if (m_pExternalSqlLog) m_pExternalSqlLog->LogExecuteTime(milliseconds);
    if (!WritesText()) return;
    BeginEntry();
    // Splits milliseconds into seconds and a remainder padded to three digits: 5007 gives 5 and 7,
    // written as "5.007".
    WriteToSqlLog(ov::Format("\n***** SQL Statement Execute Time: %ld.%03ld seconds *****\n", milliseconds / 1000,
                             milliseconds % 1000));
    FlushSqlLog();
}

void COVSqlTrace::LogLabelQAEntry(const std::string& viewName, const std::string& appletName,
                                  const std::string& resourceName, const char* ctrlIdName, const std::string& label,
                                  int labelWidth, int ctrlWidth) {
    if (!m_pLabelQAFile) return;
    std::string entry;
    {
        // The lock covers only the choice of headers; the file is written after it is released.
        LabelQAHeaders& last = LastLabelQAHeaders();
        std::lock_guard guard(last.lock);
        if (viewName != last.view) {
            entry += "\n\n" + std::string(50, '*') + "\nVIEW:  " + viewName + "\n" + std::string(40, '~');
            last.view = viewName;
            // Forgetting the applet makes a new view repeat the FRAME header, even when the same
            // applet was the last one in the view before.
            last.applet.clear();
        }
        if (appletName != last.applet) {
            entry += "\n\nFRAME: " + appletName + "\n" + std::string(35, '-');
            last.applet = appletName;
        }
    }
    entry += "\nResourceName: " + resourceName;
    if (ctrlIdName) entry += std::string("\nCtrlIdName:   ") + ctrlIdName;
    entry += "\nLabel:        " + label;
    entry += ov::Format("\nLabelWidth:   %d\nCtrlWidth:    %d\n", labelWidth, ctrlWidth);
    // A failed write costs the entry, never the check that wrote it.
    std::fwrite(entry.data(), 1, entry.size(), m_pLabelQAFile.get());
    std::fflush(m_pLabelQAFile.get());
}

// --- The session model's side ---------------------------------------------------------------

std::string COVModelPhysDef::GetLogFolder() const {
    // Without a configuration or a TempDir the logs go to the user's temporary folder.
    const std::string folder = m_pProductConfig ? m_pProductConfig->m_tempDir : std::string();
    if (folder.empty()) return ov::UserTempFolder();
    if (ov::IsAbsolutePath(folder)) return ov::NormalisePath(folder);
    // A relative folder counts from the configuration file's directory, not the working directory:
    // "logs" beside "C:\App\client.cfg" gives "C:\App\logs". The pointer can't be null here, as a
    // non-empty folder came from it.
    return ov::NormalisePath(ov::JoinPath(ov::DirName(m_pProductConfig->m_cfgFileName), folder));
}

uint16_t COVModelPhysDef::SetSqlLog(const std::string& path) {
    const std::string folder = GetLogFolder();
    // Despite its name, path must be a plain file name; one that is not is reported like a file
    // that can't be opened.
    if (!m_sqlTrace.SetSqlLog(folder, path)) return Fail(kOVMsgLogNotOpened, {path, folder});
    return 0;
}

uint16_t COVModelPhysDef::SetLabelQALog(const std::string& path) {
    const std::string folder = GetLogFolder();
    if (!m_sqlTrace.SetLabelQALog(folder, path)) return Fail(kOVMsgLogNotOpened, {path, folder});
    return 0;
}

void OVTraceSqlStmt(COVModelPhysDef* model, const std::string& text, COVBindVarArray* binds, const std::string& label,
                    int repeat) {
    if (model) model->LogSqlStmt(text, binds, label, repeat);
}

void OVTraceSqlExecuteTime(COVModelPhysDef* model, long milliseconds, int repeat) {
    if (model) model->LogSqlExecuteTime(milliseconds, repeat);
}

void OVTraceSqlError(COVModelPhysDef* model, COVObjectBase& errors) {
    if (!model) return;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    // An empty message writes no entry, which would otherwise be a start and end text with nothing
    // between.
    if (errors.GetErrorMsg(0, number, text, more) && !text.empty()) model->LogSqlError(text);
}
