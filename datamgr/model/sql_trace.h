// The SQL trace of one session and its label check log. Statements with their bind values,
// execution times and database errors are written to the trace file, or to the text callback
// given at login in its place, and handed to an installed external receiver; the label check log
// records the labels and widths of each applet's controls, so that translated labels can be
// checked for size. Both files are for their owner only, in the session's log folder: the trace
// goes on at the end of an earlier trace file of the user's own (never removed), the label check
// log is made new; a value bound as secret is written masked. Tracing never fails what it traces.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "datamgr/repository/ov_object.h"
#include "platform/core/object.h"

class COVBindVarArray;
class COVModelPhysDef;

// The trace or log file cannot be created (the name as given, the log folder).
inline constexpr uint16_t kOVMsgLogNotOpened = 27421;
// The texts that open and close an error entry, and the label of the SQL object's SELECTs.
inline constexpr uint16_t kOVMsgSqlErrorStart = 26133;
inline constexpr uint16_t kOVMsgSqlErrorEnd = 26155;
inline constexpr uint16_t kOVMsgSelectTraceLabel = 26690;

// A receiver of every traced statement with its bind variables and of every execution time,
// whether or not a trace file is open; the script trace implements it.
class COVExternalSqlLog : public ov::Object {
public:
    COVExternalSqlLog();
    ~COVExternalSqlLog() override;

    // One statement before it runs; binds is null when the statement has no bind array. A bind
    // variable marked secret must not be shown in the clear.
    virtual uint16_t LogStmt(const std::string& text, COVBindVarArray* binds, const std::string& label) = 0;
    virtual uint16_t LogExecuteTime(long milliseconds) = 0;
};

// Receives every piece of trace text in place of the trace file.
using OVSqlTextCallback = void (*)(const char* text);

class COVSqlTrace : public COVObject {
public:
    COVSqlTrace();
    // Closes both files.
    ~COVSqlTrace() override;
    COVSqlTrace(const COVSqlTrace&) = delete;
    COVSqlTrace& operator=(const COVSqlTrace&) = delete;

    // Switches tracing on; a non-empty name opens the trace file of that name in folder, in place
    // of one opened before, to append to it (made new when missing). False, with nothing changed
    // but the switch, when the name is not a plain file name or the file is no regular file of
    // the user's own or cannot be made.
    bool SetSqlLog(const std::string& folder, const std::string& name);
    // Opens the label check log of that name in folder, made new in place of an earlier file.
    bool SetLabelQALog(const std::string& folder, const std::string& name);
    // Not owned; null removes it.
    void SetExternalSqlLog(COVExternalSqlLog* log) { m_pExternalSqlLog = log; }
    void SetTextCallback(OVSqlTextCallback callback) { m_pTextCallback = callback; }

    int IsTracingOn() const { return m_bTracingOn; }
    int IsSqlLogOpen() const { return m_pSqlLogFile ? 1 : 0; }
    int IsLabelQALogOpen() const { return m_pLabelQAFile ? 1 : 0; }

    // repeat (a statement of a reused cursor run again) changes nothing that is written.
    void LogSqlStmt(const std::string& text, COVBindVarArray* binds, const std::string& label, int repeat);
    void LogSqlError(const std::string& text);
    void LogSqlExecuteTime(long milliseconds, int repeat);
    // One entry of the label check log, only while it is open; ctrlIdName may be null. The view
    // and applet headers are written when they differ from the last ones written in the process.
    void LogLabelQAEntry(const std::string& viewName, const std::string& appletName, const std::string& resourceName,
                         const char* ctrlIdName, const std::string& label, int labelWidth, int ctrlWidth);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // The file of that plain name in folder: appended to (an earlier one of the user's own kept),
    // or else made new in place of an earlier one.
    static File OpenLogFile(const std::string& folder, const std::string& name, bool append);
    bool WritesText() const { return m_pTextCallback || m_pSqlLogFile; }
    // An entry starts at the end of the file.
    void BeginEntry();
    // To the text callback when there is one, else to the trace file.
    void WriteToSqlLog(std::string_view text);
    void FlushSqlLog();

    int m_bTracingOn = 0;
    File m_pLabelQAFile;
    OVSqlTextCallback m_pTextCallback = nullptr;
    File m_pSqlLogFile;
    COVExternalSqlLog* m_pExternalSqlLog = nullptr;
};

// The SQL object's and the connectors' calls: each goes to the model's trace, and nowhere when
// model is null.
void OVTraceSqlStmt(COVModelPhysDef* model, const std::string& text, COVBindVarArray* binds, const std::string& label,
                    int repeat);
void OVTraceSqlExecuteTime(COVModelPhysDef* model, long milliseconds, int repeat);
// Traces the first message text of errors' stack, when there is one.
void OVTraceSqlError(COVModelPhysDef* model, COVObjectBase& errors);
