// The pager simulator: logs the page it is given and ends with the configured result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"

namespace {

// Keeps a page on one log line with a fixed number of tabs. The backslash is escaped as well, so a
// real tab and a typed "\t" stay distinct in the log.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Appends line to the owner-only log; a link or a file of another mode is refused.
bool AppendLog(const std::string& path, const std::string& line) {
    // The mode applies only when the file is created, so an existing file has to be checked
    // afterwards.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Looks at the opened descriptor, not the path, so the file checked is the one written. Mode
    // 0640 fails, as 0640 & 077 is 040.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
    ok = ok && write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    return ok;
}

// Gives def unless the whole text is a number within the range. "12x" stops after 2 of 3
// characters, and an empty text makes stoi throw. A number out of range is not clamped: with a
// limit of 60000, 70000 gives def.
int ToNumber(const std::string& text, int def, int low, int high) {
    try {
        size_t used = 0;
        const int n = std::stoi(text, &used);
        return used == text.size() && n >= low && n <= high ? n : def;
    } catch (...) {
        return def;
    }
}

}  // namespace

// The page is logged before the settings are read, so a missing OVPAGE.INI still leaves a log line
// and ends with 0. Exit code 1 also stands for a wrong argument count or a log that cannot be
// written.
int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "ovpage: PORT DIAL-STRING PAGER-ID MESSAGE JOB-ID LANGUAGE expected\n");
        return 1;
    }
    const std::string folder = ov::DirName(ov::Registry::DefaultPath());
    std::string error;
    if (!ov::MakeFolders(folder, error)) {
        std::fprintf(stderr, "ovpage: %s\n", error.c_str());
        return 1;
    }
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "\t" : "") + Escaped(argv[i]);
    if (!AppendLog(ov::JoinPath(folder, "ovpage.log"), line + "\n")) {
        std::fprintf(stderr, "ovpage: the log in %s cannot be written\n", folder.c_str());
        return 1;
    }
    auto profile = ov::Profile::Open(ov::JoinPath(folder, "OVPAGE.INI"), error);
    if (!profile) return 0;
    const int delay = ToNumber(profile->Get("StandIn", "DelayMs", "0"), 0, 0, 60000);
    // The range 0 to 255 is what an exit status can carry.
    if (!delay) return ToNumber(profile->Get("StandIn", "Result", "0"), 0, 0, 255);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // The result as the settings name it once the delay is over.
    profile = ov::Profile::Open(ov::JoinPath(folder, "OVPAGE.INI"), error);
    return profile ? ToNumber(profile->Get("StandIn", "Result", "0"), 0, 0, 255) : 0;
}
