// Starting programs with argument vectors (never through a shell), and handing documents and URLs
// to the desktop's opener.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace ov {

struct ProcessResult {
    bool started = false;  // false when the program could not be started
    bool timedOut = false; // still running when the wait ended (it is left running)
    int exitCode = -1;
    int pid = 0;           // the started program's process id
    std::string error;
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

// What became of a document or URL handed to the desktop opener.
enum class OpenResult {
    opened,          // the opener has started with it
    notFound,        // the document does not exist
    noAssociation,   // no opener could be started
    refused,         // not a document or an allowed URL (programs are never opened)
};

// Opens an existing document (not an executable file, not a folder) or an http, https or mailto
// URL with the desktop's opener (xdg-open), returning once the opener has started; what the
// opener does then is its own affair.
OpenResult OpenWithDesktop(const std::string& target);

// True when text starts with http://, https:// or mailto: (case-insensitive).
bool IsOpenableUrl(const std::string& text);

}  // namespace ov
