#include "platform/core/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// This C library's header lacks the C++ linkage block.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/text.h"

extern char** environ;

namespace ov {

namespace {

// Starts program (looked up in PATH when search is set) with argv and standard input from
// /dev/null; with inheritNothing no descriptor beyond the standard three goes along; output, when
// not -1, becomes the program's standard output. 0 or errno.
int SpawnProgram(const char* program, const std::vector<std::string>& argv, bool search,
                 bool inheritNothing, pid_t& pid, int output = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    if (inheritNothing) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    int rc = search ? posix_spawnp(&pid, program, &actions, nullptr, args.data(), environ)
                    : posix_spawn(&pid, program, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

ProcessResult Spawn(const std::vector<std::string>& argv, pid_t& pid) {
    ProcessResult r;
    if (argv.empty()) {
        r.error = "no program given";
        return r;
    }
    int rc = SpawnProgram(argv[0].c_str(), argv, true, false, pid);
    if (rc != 0) {
        r.error = std::strerror(rc);
        r.errorNumber = rc;
        return r;
    }
    r.started = true;
    r.pid = static_cast<int>(pid);
    return r;
}

// Collects the exit of a child nobody waits for on a thread of its own, so that no finished
// child stays behind as a zombie.
void ReapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child is collected when this process ends.
    }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    pid_t pid = 0;
    ProcessResult r = Spawn(argv, pid);
    if (!r.started) return r;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            if (WIFEXITED(status)) {
                r.exitCode = WEXITSTATUS(status);
            } else {
                r.exitCode = -1;
                r.error = "terminated by a signal";
            }
            // posix_spawnp reports a missing program as exit code 127 of the child.
            return r;
        }
        if (w < 0 && errno != EINTR) {
            r.error = std::strerror(errno);
            return r;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            r.timedOut = true;
            ReapLater(pid);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ProcessResult StartProcess(const std::vector<std::string>& argv, bool collect) {
    pid_t pid = 0;
    ProcessResult r = Spawn(argv, pid);
    if (r.started && collect) ReapLater(pid);
    return r;
}

bool KillProcess(int pid) {
    if (pid <= 0 || kill(static_cast<pid_t>(pid), SIGKILL) != 0) return false;
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                 const std::vector<std::string>& argv,
                                                 std::string& error, int* errorNumber) {
    return Launch(program, argv, false, error, errorNumber);
}

std::unique_ptr<ChildProcess> ChildProcess::StartWithOutput(const std::string& program,
                                                           const std::vector<std::string>& argv,
                                                           std::string& error, int* errorNumber) {
    return Launch(program, argv, true, error, errorNumber);
}

std::unique_ptr<ChildProcess> ChildProcess::Launch(const std::string& program, const std::vector<std::string>& argv,
                                                   bool pipeOutput, std::string& error, int* errorNumber) {
    auto fail = [&](int number, std::string text) {
        error = std::move(text);
        if (errorNumber) *errorNumber = number;
        return nullptr;
    };
    if (program.empty() || argv.empty()) return fail(EINVAL, "no program given");
    int ends[2] = {-1, -1};
    if (pipeOutput && pipe2(ends, O_CLOEXEC) != 0) return fail(errno, std::strerror(errno));
    auto closeEnds = [&ends] {
        for (int& end : ends)
            if (end >= 0) close(end);
    };
    pid_t pid = 0;
    int rc = SpawnProgram(program.c_str(), argv, false, true, pid, ends[1]);
    if (rc != 0) {
        closeEnds();
        return fail(rc, program + ": " + std::strerror(rc));
    }
    if (ends[1] >= 0) {
        close(ends[1]);
        ends[1] = -1;
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    }
    // Nobody else collects this child, so the process id cannot have been reused yet.
    int fd = pidfd_open(pid, 0);
    if (fd < 0) {
        const int number = errno;
        closeEnds();
        KillProcess(static_cast<int>(pid));
        return fail(number, std::strerror(number));
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(static_cast<int>(pid), fd, ends[0]));
}

ChildProcess::~ChildProcess() {
    if (!m_exitCode && !Collect(false)) ReapLater(static_cast<pid_t>(m_pid));
    close(m_fd);
    if (m_out >= 0) close(m_out);
}

bool ChildProcess::Kill() {
    if (m_exitCode) return false;
    // Through the process descriptor, so that a reused process id is never hit.
    if (pidfd_send_signal(m_fd, SIGKILL, nullptr, 0) != 0) return false;
    Collect(true);
    return true;
}

bool ChildProcess::ReadOutput(std::string& text) {
    if (m_out < 0) return false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // The end of the output, or a pipe that cannot be read any more.
        close(m_out);
        m_out = -1;
        return false;
    }
}

int WaitReadable(const std::vector<int>& descriptors, std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return -1;
        for (auto& p : fds) p.revents = 0;
        int n = poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -2;
        }
        if (n == 0) return -1;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & POLLNVAL) return -2;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) return static_cast<int>(i);
        }
    }
}

bool ChildProcess::Collect(bool block) {
    if (m_exitCode) return true;
    int status = 0;
    pid_t w;
    do {
        w = waitpid(static_cast<pid_t>(m_pid), &status, block ? 0 : WNOHANG);
    } while (w < 0 && errno == EINTR);
    if (w != static_cast<pid_t>(m_pid)) return false;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool ChildProcess::Running() { return !Collect(false); }

int ChildProcess::Wait() {
    Collect(true);
    return m_exitCode.value_or(-1);
}

bool IsOpenableUrl(const std::string& text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") ||
           StartsWithNoCase(text, "mailto:");
}

namespace {

// Endings of programs and of packages that install them: the opener would run or install them.
bool HasProgramEnding(const std::string& file) {
    static const char* const endings[] = {
        "desktop", "exe",  "com", "bat",  "cmd",  "msi",      "msp",  "scr",         "pif",         "lnk",
        "cpl",     "msc",  "hta", "jar",  "jnlp", "sh",       "bash", "csh",         "ksh",         "zsh",
        "fish",    "py",   "pyw", "pl",   "rb",   "ps1",      "vbs",  "vbe",         "wsf",         "run",
        "appimage", "deb", "rpm", "apk",  "snap", "flatpak", "flatpakref", "flatpakrepo", "xpi",
    };
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string_view ending = std::string_view(file).substr(dot + 1);
    return std::any_of(std::begin(endings), std::end(endings), [&](const char* e) { return EqualsNoCase(ending, e); });
}

// A program by its first bytes, whatever its name: a script, an ELF or DOS executable, a
// desktop entry.
bool StartsAsProgram(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    char head[512];
    ssize_t n;
    do {
        n = read(fd, head, sizeof head);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return false;
    const std::string_view text(head, static_cast<size_t>(n));
    if (text.starts_with("#!") || text.starts_with("\x7f" "ELF") || text.starts_with("MZ")) return true;
    // A desktop entry: its group header after blank lines and comments.
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = Trim(text.substr(at, end - at));
        if (!line.empty() && line[0] != '#') return line == "[Desktop Entry]";
        at = end + 1;
    }
    return false;
}

// The types of programs, of scripts and of packages that install programs.
bool IsProgramType(std::string_view type) {
    static const char* const types[] = {
        "application/x-desktop", "application/x-executable", "application/x-pie-executable",
        "application/x-sharedlib", "application/x-object", "application/x-core", "application/x-dosexec",
        "application/x-ms-dos-executable", "application/x-msdos-program", "application/x-msdownload",
        "application/vnd.microsoft.portable-executable", "application/x-ms-shortcut", "application/x-msi",
        "application/x-ms-installer", "application/x-bat", "application/x-ms-application",
        "application/java-archive", "application/x-java-archive", "application/x-java-jnlp-file",
        "application/x-shellscript", "text/x-shellscript", "application/x-sh", "text/x-sh", "application/x-csh",
        "application/x-perl", "text/x-perl", "application/x-python", "text/x-python", "text/x-python3",
        "application/x-ruby", "text/x-ruby", "application/x-powershell", "application/x-deb",
        "application/vnd.debian.binary-package", "application/x-rpm", "application/x-redhat-package-manager",
        "application/x-appimage", "application/vnd.appimage", "application/vnd.flatpak",
        "application/vnd.flatpak.ref", "application/vnd.flatpak.repo", "application/vnd.android.package-archive",
        "application/vnd.snap", "application/x-executable-script", "application/x-xpinstall",
    };
    return std::any_of(std::begin(types), std::end(types), [&](const char* t) { return EqualsNoCase(type, t); });
}

enum class FileType { document, program, unknown, noTool };

// What xdg-mime tells of file's type (started with an argument vector, never through a shell):
// noTool when it cannot be started, unknown when it tells nothing within the time.
FileType DesktopFileType(const std::string& file) {
    const std::string program = FindProgram("xdg-mime");
    if (program.empty()) return FileType::noTool;
    std::string error;
    std::unique_ptr<ChildProcess> child =
        ChildProcess::StartWithOutput(program, {"xdg-mime", "query", "filetype", file}, error);
    if (!child) return FileType::noTool;
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child->ReadOutput(out) && out.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || WaitReadable({child->outputDescriptor()}, left) < 0) {
            child->Kill();
            return FileType::unknown;
        }
    }
    if (child->Wait() != 0) return FileType::unknown;
    std::string_view type = Trim(std::string_view(out).substr(0, std::min(out.find_first_of(";\n"), out.size())));
    if (type.empty() || type.find('/') == std::string_view::npos) return FileType::unknown;
    return IsProgramType(type) ? FileType::program : FileType::document;
}

}  // namespace

OpenResult OpenWithDesktop(const std::string& target) {
    if (target.empty() || target[0] == '-') return OpenResult::refused;
    if (!IsOpenableUrl(target)) {
        if (target.find("://") != std::string::npos) return OpenResult::refused;
        struct stat st{};
        if (stat(target.c_str(), &st) != 0) return OpenResult::notFound;
        if (!S_ISREG(st.st_mode)) return OpenResult::refused;
        if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return OpenResult::refused;
        // The opener would start a program, a script or an installer as readily as a document:
        // only documents go, by their name, their first bytes and the type the desktop gives them.
        if (HasProgramEnding(target) || StartsAsProgram(target)) return OpenResult::refused;
        switch (DesktopFileType(target)) {
        case FileType::document: break;
        case FileType::noTool: return OpenResult::noAssociation;  // the opener comes with it
        case FileType::program:
        case FileType::unknown: return OpenResult::refused;
        }
    }
    // The opener may stay until the program it hands the document to ends: the caller goes on
    // as soon as it has started.
    return StartProcess({"xdg-open", target}).started ? OpenResult::opened : OpenResult::noAssociation;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    for (std::string_view folder : Split(path ? path : "", ':')) {
        // An empty entry is the current folder, as the shell takes it.
        const std::string candidate = JoinPath(folder.empty() ? std::string_view(".") : folder, name);
        struct stat st{};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    const std::string key = "TracerPid:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) return std::atoi(line.c_str() + key.size()) != 0;
    return false;
}

std::string CurrentUserName(size_t maxChars) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    std::string name = found->pw_name;
    if (name.size() > maxChars) name.resize(maxChars);
    return name;
}

}  // namespace ov
