// The synchronisation library's interface, as the client calls it: the library is loaded by name
// ("dockui.dll") and reached through its four entries; the session object and its actions are
// abstract classes the library implements. Statuses are 0 for success. Texts go into the
// caller's buffers, always terminated.
#pragma once

class DCKAction {
public:
    // Kinds the client names; the others are the library's own steps.
    static constexpr int kConnection = 5, kEndOfTimed = 8, kConfirmPause = 9, kCommitBatch = 15, kQuestion = 17;

    virtual int GetKind() = 0;
    virtual int GetName(char* buffer, int size) = 0;
    // cookie and canAct may be null; the cookie goes back to Act.
    virtual int GetStatusText(char* buffer, int size, int* cookie, int* canAct) = 0;
    // Seconds; -1 when unknown.
    virtual int GetTimeEstimate(long* total, long* remaining) = 0;
    // Units of the action's own work.
    virtual int GetProgress(long* total, long* remaining, int flag) = 0;
    virtual int IsHidden() = 0;
    virtual int IsEnabled() = 0;
    virtual int IsGroup() = 0;
    virtual int IsGroupDone() = 0;
    virtual int IsOptional(int flag1, int flag2) = 0;
    virtual int IsActive() = 0;
    virtual int Retry() = 0;
    virtual int SetEnabled(int on) = 0;
    virtual int SetActive(int on) = 0;
    virtual int Act(int cookie, int all) = 0;
    // Confirmation pause.
    virtual int Confirm(int on) = 0;
    virtual int IsConfirmed() = 0;
    // Connection: its connect string and set-up text; a null argument leaves (or skips) that part.
    // Buffers of GetConnection hold 256 bytes.
    virtual int SetConnection(const char* connString, const char* setupText) = 0;
    virtual int GetConnection(char* connString, char* setupText) = 0;
    // The connect string whole: its length (the terminating NUL not counted), with as much of it
    // as size - 1 bytes hold copied into buffer.
    virtual int GetConnectionString(char* buffer, int size) = 0;
    // Numeric parameters (the commit batch's transactions, the question's mode).
    virtual int SetParameters(long first, long second) = 0;
    virtual int GetParameters(long* first, long* second) = 0;
    // A message that needs the user's OK, then its acknowledgement.
    virtual int GetMessage(char* buffer, int size) = 0;
    virtual int Acknowledge(int ok) = 0;
    // Question: 'I' for the input question, another letter for the other one.
    virtual char GetQuestionState() = 0;
    virtual int AnswerInput(int yes, int flag) = 0;
    virtual int AnswerOther(int yes, int flag) = 0;

protected:
    virtual ~DCKAction() = default;
};

class DCKDockUI {
public:
    // The error code that asks the client to close, and the one whose first line is skipped.
    static constexpr int kErrCloseClient = 1700171, kErrSkipFirstLine = 1700227;
    static constexpr int kSetupValues = 16;

    virtual int GetCreateStatus() = 0;
    // 'C' or 'R' working, 'F' finished, 'I' input needed, 'E' error, 'X' stopped.
    virtual char GetState() = 0;
    // Null stands for a zero value. The password (fourth value) is used and never kept.
    virtual int Initialize(const char* const (&values)[kSetupValues]) = 0;
    virtual int Stop(int flag) = 0;
    virtual int IsStopping() = 0;
    virtual int HasEnded() = 0;
    // The data source and login name the object was set up with; null buffers are not filled.
    virtual int GetSettings(char* dataSource, int dataSourceSize, char* loginName, int loginNameSize) = 0;
    virtual int SetRetrievePublishedFiles(int on) = 0;
    virtual int GetRetrievePublishedFiles() = 0;
    virtual int SetRetrieveAutoUpdateFiles(int on) = 0;
    virtual int GetRetrieveAutoUpdateFiles() = 0;
    virtual int IsSessionOpen() = 0;
    virtual int IsRunning() = 0;
    virtual int AcceptErrorAction() = 0;
    virtual DCKAction* GetCurrentAction() = 0;
    virtual int CreateAction(int kind, DCKAction** action) = 0;
    virtual void DeleteAction(DCKAction* action) = 0;
    virtual int AddAction(DCKAction* action) = 0;
    virtual int RemoveAction(DCKAction* action) = 0;
    // kind 0: any kind.
    virtual DCKAction* FirstAction(int kind) = 0;
    virtual DCKAction* NextAction(int kind, DCKAction* previous) = 0;
    virtual int Start() = 0;
    virtual void ReportError() = 0;
    virtual int Continue() = 0;
    // Non-zero while the line exists; key and flag may be null.
    virtual int GetErrorLine(int index, char* buffer, int size, int* key, int* flag) = 0;
    virtual int GetLastErrorCode() = 0;
    virtual int GetSetupErrorLine(int index, char* buffer, int size, int* key, int* flag) = 0;

protected:
    virtual ~DCKDockUI() = default;
};

// Called by the library, on any of its threads, whenever the session changes.
using DCKStateCallback = void (*)(void* context);

extern "C" {
using DCKDLLInitFn = int (*)();
using DCKCreateDockUIFn = int (*)(const char* clientRoot, const char* language, DCKStateCallback callback,
                                  void* context, DCKDockUI** object);
using DCKDestroyDockUIFn = void (*)(DCKDockUI* object);
using DCKDLLExitFn = void (*)();
// Ours, for tests: the session takes one step on its thread now; returns once the step's
// callback has been made.
using DCKSimulatorStepFn = void (*)(DCKDockUI* object);
}
