// Starting programs with argument vectors (never through a shell), and handing documents and URLs
// to the desktop's opener.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov {

struct ProcessResult {
    bool started = false;  // false when the program could not be started
    bool timedOut = false; // still running when the wait ended (it is left running)
    int exitCode = -1;
    int pid = 0;           // the started program's process id
    std::string error;
    int errorNumber = 0;   // the system's error number when the program could not be started
};

// Runs argv[0] (looked up in PATH when it has no slash) with the given arguments and waits for it
// at most timeout. Standard input comes from /dev/null. A program still running at the timeout
// is collected when it ends.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Starts a program without waiting for it. With collect it is collected when it ends; without,
// the caller ends it with KillProcess (its process id stays its own until then).
ProcessResult StartProcess(const std::vector<std::string>& argv, bool collect = true);

// Ends a program that StartProcess started without collect, at once and without letting it clean
// up (the way a crash ends it), and waits until it is gone. False when there is no such program.
bool KillProcess(int pid);

// A started program that a wait can poll: its process descriptor becomes readable when it ends.
// The program is collected once its end is seen, or by the destructor (while it still runs, when
// it ends; it is not stopped).
class ChildProcess {
public:
    // Starts program (a path, never looked up in PATH, never through a shell) with argv, argv[0]
    // included, and this process's environment and current folder. Standard input comes from
    // /dev/null; no descriptor beyond standard output and error is inherited. Null with error set
    // when it cannot be started, and the system's error number in errorNumber when one is given.
    static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                               const std::vector<std::string>& argv,
                                               std::string& error, int* errorNumber = nullptr);
    // The same, with the program's standard output going to a pipe that ReadOutput reads.
    static std::unique_ptr<ChildProcess> StartWithOutput(const std::string& program,
                                                         const std::vector<std::string>& argv,
                                                         std::string& error, int* errorNumber = nullptr);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return m_pid; }
    // Readable once the program has ended.
    int descriptor() const { return m_fd; }
    // False once the program has ended; it is then collected.
    bool Running();
    // Waits without time limit until the program ends; its exit code (-1 when a signal ended it).
    int Wait();
    // The exit code once the program has been collected.
    std::optional<int> exitCode() const { return m_exitCode; }
    // Ends the program at once with SIGKILL, the way a crash ends it, and collects it. False
    // when it had ended already.
    bool Kill();

    // With StartWithOutput: readable while output waits or once the program closed it; -1
    // otherwise.
    int outputDescriptor() const { return m_out; }
    // Appends what the program has written so far, without waiting; false once its output is
    // closed and read to the end (or there is none).
    bool ReadOutput(std::string& text);

private:
    ChildProcess(int pid, int fd, int out) : m_pid(pid), m_fd(fd), m_out(out) {}
    static std::unique_ptr<ChildProcess> Launch(const std::string& program, const std::vector<std::string>& argv,
                                                bool pipeOutput, std::string& error, int* errorNumber);
    bool Collect(bool block);

    int m_pid;
    int m_fd;
    int m_out;
    std::optional<int> m_exitCode;
};

// Waits at most timeout until one of descriptors becomes readable (or is closed at the other
// end): the index of the first readable one in the order given, -1 when the time ran out, -2
// when the wait fails.
int WaitReadable(const std::vector<int>& descriptors, std::chrono::milliseconds timeout);

// What became of a document or URL handed to the desktop opener.
enum class OpenResult {
    opened,          // the opener has started with it
    notFound,        // the document does not exist
    noAssociation,   // no opener could be started
    refused,         // not a document or an allowed URL (programs are never opened)
};

// Opens an existing document (not an executable file, not a folder) or an http, https or mailto
// URL with the desktop's opener (xdg-open), returning once the opener has started; what the
// opener does then is its own affair. A program is refused whether or not it may be executed: a
// desktop entry, an executable, a script or a package of programs, by its name's ending, its
// first bytes or its type as xdg-mime tells it (a type it cannot tell is refused too; without
// xdg-mime there is no opener either).
OpenResult OpenWithDesktop(const std::string& target);

// True when text starts with http://, https:// or mailto: (case-insensitive).
bool IsOpenableUrl(const std::string& text);

// The program a name stands for: a name with a slash as it is, else the first executable regular
// file of that name in a folder of PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// True while a debugger traces this process.
bool DebuggerAttached();

// The login name of the user the process runs as, at most maxChars characters; empty when the
// system cannot tell it.
std::string CurrentUserName(size_t maxChars = 256);

}  // namespace ov
