// setupfmt: the setup library's functions for shell scripts, one call a process.
//
//   setupfmt format ID [ARG...]                  a message of the library's table; ARG is n:NUMBER,
//                                                id:STRING-ID or t:TEXT
//   setupfmt launch -- PROGRAM [ARG...]          runs the program, ends with its exit code
//   setupfmt output -- PROGRAM [ARG...]          prints the program's output, trailing blanks removed
//   setupfmt expand-file TEMPLATE OUT [--double] [--key NAME=VALUE]...
//   setupfmt expand [--double] [--key NAME=VALUE]... TEXT...
//   setupfmt keys [--key NAME=VALUE]... [--assoc NAME=VALUE]...
//   setupfmt uninstall-entry FOLDER NAME VERSION  the installation's uninstall entry in the registry
//
// A key NAME stands for the token $(NAME). Programs start with their argument vector, never
// through a shell; a name without a slash is looked up in PATH.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/registry.h"
#include "tools/setupfmt/setupfmt.h"

namespace {

constexpr int kUsage = 2;
constexpr int kCannotStart = 127;
constexpr uint32_t kOutputSize = 65536;
const char kUninstallKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

int Usage() {
    std::fprintf(stderr,
                 "usage: setupfmt format ID [n:NUMBER | id:STRING-ID | t:TEXT]...\n"
                 "       setupfmt launch -- PROGRAM [ARG...]\n"
                 "       setupfmt output -- PROGRAM [ARG...]\n"
                 "       setupfmt expand-file TEMPLATE OUT [--double] [--key NAME=VALUE]...\n"
                 "       setupfmt expand [--double] [--key NAME=VALUE]... TEXT...\n"
                 "       setupfmt keys [--key NAME=VALUE]... [--assoc NAME=VALUE]...\n"
                 "       setupfmt uninstall-entry FOLDER NAME VERSION\n");
    return kUsage;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "setupfmt: %s\n", message.c_str());
    return 1;
}

// A whole number in decimal or 0x hexadecimal that fits 32 bits.
bool ReadNumber(const char* text, long long low, long long high, long long& value) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 0);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool ReadArgument(const std::string& text, SetupArg& arg, std::string& storage) {
    long long number = 0;
    if (text.compare(0, 2, "n:") == 0 && ReadNumber(text.c_str() + 2, INT32_MIN, INT32_MAX, number)) {
        arg = {SETUP_ARG_NUMBER, static_cast<int32_t>(number), nullptr};
        return true;
    }
    if (text.compare(0, 3, "id:") == 0 && ReadNumber(text.c_str() + 3, 0, 0xFFFF, number)) {
        arg = {SETUP_ARG_STRING_ID, static_cast<int32_t>(number), nullptr};
        return true;
    }
    if (text.compare(0, 2, "t:") == 0) {
        storage = text.substr(2);
        arg = {SETUP_ARG_TEXT, 0, nullptr};
        return true;
    }
    return false;
}

int FormatCommand(const std::vector<std::string>& args) {
    long long id = 0;
    if (args.empty() || !ReadNumber(args[0].c_str(), 1, 0xFFFF, id)) return Usage();
    // The texts stay where they are while the vector of arguments points into them.
    std::vector<std::string> texts(args.size() - 1);
    std::vector<SetupArg> values(args.size() - 1);
    for (size_t i = 1; i < args.size(); ++i) {
        if (!ReadArgument(args[i], values[i - 1], texts[i - 1])) return Usage();
        if (values[i - 1].type == SETUP_ARG_TEXT) values[i - 1].text = texts[i - 1].c_str();
    }
    char probe[SETUP_MAX_STRING + 1];
    if (GetResourceString(probe, static_cast<unsigned>(id)) == 0) return Fail(probe);
    char out[257] = "";
    if (Format(out, sizeof out, static_cast<unsigned>(id), static_cast<int>(values.size()), values.data()) == 0)
        return Fail("string " + std::to_string(id) + " cannot be formatted with these arguments (\"" + probe + "\")");
    std::printf("%s\n", out);
    return 0;
}

// The argument vector after "--".
bool ProgramVector(const std::vector<std::string>& args, std::vector<const char*>& argv) {
    if (args.size() < 2 || args[0] != "--") return false;
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].c_str());
    argv.push_back(nullptr);
    return true;
}

int CannotStart(const char* program, int errorNumber) {
    std::fprintf(stderr, "setupfmt: cannot start %s: %s\n", program, std::strerror(errorNumber));
    return kCannotStart;
}

int LaunchCommand(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    if (!ProgramVector(args, argv)) return Usage();
    int exitCode = 0;
    uint32_t size = 0;  // the program writes to our own standard output
    std::fflush(stdout);
    if (int error = LaunchAndGetOutPut(argv.data(), &exitCode, nullptr, &size); error != 0)
        return CannotStart(argv[0], error);
    return exitCode;
}

int OutputCommand(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    if (!ProgramVector(args, argv)) return Usage();
    std::vector<char> buffer(kOutputSize);
    uint32_t size = kOutputSize;
    int exitCode = 0;
    if (int error = LaunchAndGetOutPut(argv.data(), &exitCode, buffer.data(), &size); error != 0)
        return CannotStart(argv[0], error);
    std::printf("%s\n", buffer.data());
    return exitCode;
}

// "NAME=VALUE" into the table as the token $(NAME).
bool SetEntry(const std::string& entry, bool assoc) {
    const size_t eq = entry.find('=');
    if (eq == 0 || eq == std::string::npos) return false;
    const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
    const int full = assoc ? SetAssoc(name.c_str(), value.c_str()) : SetExpansionKey(("$(" + name + ")").c_str(), value.c_str());
    if (full != 0) Fail(std::string(assoc ? "the association table" : "the key table") + " is full");
    return full == 0;
}

// Takes --double, --key and --assoc out of args; false for a malformed one.
bool ReadTables(std::vector<std::string>& args, bool& doubling, bool assocs) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--double") {
            doubling = true;
        } else if (args[i] == "--key" || (assocs && args[i] == "--assoc")) {
            if (i + 1 >= args.size() || !SetEntry(args[i + 1], args[i] == "--assoc")) return false;
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    return true;
}

int ExpandFileCommand(std::vector<std::string> args) {
    bool doubling = false;
    if (!ReadTables(args, doubling, false) || args.size() != 2) return Usage();
    const int result = ExpandFile2(args[0].c_str(), args[1].c_str(), doubling ? 1 : 0);
    if (result == 1) return Fail("a line of " + args[0] + " cannot be expanded (a value that holds its own token, or over 1023 bytes)");
    if (result != 0) return Fail("cannot expand " + args[0] + " into " + args[1] + ": " + std::strerror(result));
    return 0;
}

int ExpandCommand(std::vector<std::string> args) {
    bool doubling = false;
    if (!ReadTables(args, doubling, false) || args.empty()) return Usage();
    for (const std::string& text : args) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.resize(1024, '\0');
        if (text.size() >= buffer.size() || ExpandString(buffer.data(), buffer.size(), doubling ? 1 : 0) != 0)
            return Fail("cannot expand \"" + text + "\" (a value that holds its own token, or over 1023 bytes)");
        std::printf("%s\n", buffer.data());
    }
    return 0;
}

int KeysCommand(std::vector<std::string> args) {
    bool doubling = false;
    if (!ReadTables(args, doubling, true) || !args.empty() || doubling) return Usage();
    ShowKeys();
    ShowAssocs();
    return 0;
}

int UninstallEntryCommand(const std::vector<std::string>& args) {
    if (args.size() != 3 || !ov::IsAbsolutePath(args[0])) return Usage();
    const std::string key = std::string(kUninstallKey) + "\\Orvane " + args[0];
    ov::Registry& registry = ov::TheRegistry();
    ov::Lock hold(registry.Mutex());
    std::string error;
    if (!ov::ReopenTheRegistry(error)) return Fail("cannot read the registry: " + error);
    if (!registry.SetValue(key, "DisplayName", args[1]) || !registry.SetValue(key, "DisplayVersion", args[2]) ||
        !registry.SetValue(key, "InstallLocation", args[0]))
        return Fail("cannot write the key " + key);
    if (!registry.Save(error)) return Fail("cannot write the registry: " + error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    int status = kUsage;
    if (command == "format") status = FormatCommand(args);
    else if (command == "launch") status = LaunchCommand(args);
    else if (command == "output") status = OutputCommand(args);
    else if (command == "expand-file") status = ExpandFileCommand(std::move(args));
    else if (command == "expand") status = ExpandCommand(std::move(args));
    else if (command == "keys") status = KeysCommand(std::move(args));
    else if (command == "uninstall-entry") status = UninstallEntryCommand(args);
    else status = Usage();
    std::fflush(stdout);
    return status;
}
