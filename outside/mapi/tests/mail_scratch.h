// Test fixture: a scratch folder with a recording mail program ("xdg-email" first in PATH) and a
// configuration folder of its own holding mapi.ini. The program writes its arguments, NUL
// separated, to "record", the content of each file given after "--attach" to "attached", and
// exits with the code in "exit" (0 when missing); like the real one, it refuses (1) an option
// whose value is empty.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace ovmapi::testing {

class MailScratch {
public:
    MailScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovmapi-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(root + "/bin");
        std::filesystem::create_directories(root + "/config/orvane");
        Write("bin/xdg-email",
              "#!/bin/sh\n"
              "dir=$(dirname \"$0\")/..\n"
              "printf '%s\\0' \"$@\" > \"$dir/record\"\n"
              ": > \"$dir/attached\"\n"
              "while [ $# -gt 0 ]; do\n"
              "  case \"$1\" in\n"
              "    --utf8) shift ;;\n"
              "    --attach) cat -- \"$2\" >> \"$dir/attached\" || echo missing >> \"$dir/attached\"; shift 2 ;;\n"
              "    *) [ -n \"$2\" ] || exit 1; shift 2 ;;\n"
              "  esac\n"
              "done\n"
              "[ -f \"$dir/exit\" ] && exit $(cat \"$dir/exit\")\n"
              "exit 0\n");
        std::filesystem::permissions(root + "/bin/xdg-email", std::filesystem::perms::owner_all);
        Save("PATH", (root + "/bin:" + Env("PATH")).c_str());
        Save("XDG_CONFIG_HOME", (root + "/config").c_str());
        Ini("[MAIL]\nMAPI=1\n");
    }
    ~MailScratch() {
        for (auto& [name, value] : m_saved) value.second ? setenv(name.c_str(), value.first.c_str(), 1) : unsetenv(name.c_str());
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    MailScratch(const MailScratch&) = delete;
    MailScratch& operator=(const MailScratch&) = delete;

    void Ini(const std::string& text) { Write("config/orvane/mapi.ini", text); }
    void Exit(int code) { Write("exit", std::to_string(code)); }
    std::string Write(const std::string& relative, const std::string& bytes) {
        std::string path = root + "/" + relative;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Ran() const { return std::filesystem::exists(root + "/record"); }
    // The recorded arguments, the program's name left out.
    std::vector<std::string> Args() const {
        std::vector<std::string> args;
        std::string text = Read("record");
        for (size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        return args;
    }

    std::string root;

private:
    static std::string Env(const char* name) {
        const char* v = std::getenv(name);
        return v ? v : "";
    }
    void Save(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, std::make_pair(old ? std::string(old) : std::string(), old != nullptr));
        setenv(name, value, 1);
    }
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> m_saved;
};

}  // namespace ovmapi::testing
