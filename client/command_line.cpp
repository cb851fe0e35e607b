#include "client/command_line.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/string_utils.h"
#include "platform/core/console.h"
#include "platform/core/text.h"

namespace {

bool Is(const std::string& token, const char* option) { return ov::EqualsNoCase(token, option); }

// /P is always the password option, never another option's argument: what follows it is a
// secret, whatever came before.
bool IsPasswordOption(const std::string& token) { return Is(token, "/P"); }

// Walks the tokens of one pass; the empty token past the end ends it as an empty one does.
class Tokens {
public:
    explicit Tokens(const CStringArray& tokens) : m_tokens(tokens) {}
    // The next token, or empty at the end.
    const std::string& Next() {
        static const std::string none;
        return m_at < m_tokens.size() ? m_tokens[m_at++] : none;
    }
    // The next token as an option's argument: enclosing quotes removed. Empty when the next
    // token is /P, which stays the next option.
    bool HasArgument() const { return !IsPasswordOption(Peek()); }
    std::string Argument() {
        if (!HasArgument()) return std::string();
        std::string value = Next();
        StripQuotes(value);
        return value;
    }
    void Skip(int count) {
        for (int i = 0; i < count && !IsPasswordOption(Peek()); ++i) Next();
    }
    // A look at the next token without taking it.
    const std::string& Peek() const {
        static const std::string none;
        return m_at < m_tokens.size() ? m_tokens[m_at] : none;
    }
    size_t Position() const { return m_at; }

private:
    const CStringArray& m_tokens;
    size_t m_at = 0;
};

bool IsEither(const std::string& token, const char* name) {
    return Is(token, (std::string("/") + name).c_str()) || Is(token, (std::string("-") + name).c_str());
}

}  // namespace

bool OVTakeScreenshotOption(CStringArray& tokens, std::string& file) {
    file.clear();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "--screenshot") continue;
        const bool given = i + 1 < tokens.size() && !tokens[i + 1].empty();
        if (given) file = tokens[i + 1];
        tokens.erase(tokens.begin() + ptrdiff_t(i), tokens.begin() + ptrdiff_t(given ? i + 2 : i + 1));
        return given;
    }
    return true;
}

OVFirstPass OVReadFirstPass(const CStringArray& tokens) {
    OVFirstPass pass;
    Tokens in(tokens);
    for (std::string token = in.Next(); !token.empty(); token = in.Next()) {
        if (Is(token, "/C")) {
            std::string file = in.Argument();
            if (!file.empty()) pass.configFile = file;
        } else if (Is(token, "/L")) {
            std::string language = in.Argument();
            if (!language.empty()) pass.language = ov::ToUpper(language);
        } else if (Is(token, "/BC")) {
            pass.skipUpgradeCheck = 1;
            in.Skip(5);
        }
    }
    return pass;
}

OVSecondPass OVReadSecondPass(CStringArray& tokens) {
    OVSecondPass pass;
    Tokens in(tokens);
    for (std::string token = in.Next(); !token.empty(); token = in.Next()) {
        if (Is(token, "/A")) {
            pass.telephony = 1;
        } else if (Is(token, "/CTISIM")) {
            pass.telephony = 1;
            pass.telephonySimulation = 1;
        } else if (Is(token, "/CTIReadFile")) {
            pass.clearCTIReadFile = 1;
        } else if (Is(token, "/C") || Is(token, "/L")) {
            in.Skip(1);
        } else if (Is(token, "/BC")) {
            in.Skip(5);
        } else if (Is(token, "/D")) {
            if (in.HasArgument()) pass.dataSource = in.Argument();
        } else if (Is(token, "/H")) {
            pass.scriptDebugging = 1;
            pass.diagnosticItems = 1;
        } else if (Is(token, "/X")) {
            pass.diagnosticItems = 1;
        } else if (Is(token, "/M")) {
            pass.statusWindow = 1;
        } else if (IsPasswordOption(token)) {
            // The process list shows a password given here: only "-" (standard input) is taken.
            const size_t at = in.Position();
            std::string next = in.Peek();
            StripQuotes(next);
            if (next == "-") {
                in.Next();
                pass.password = OVSecondPass::Password::StandardInput;
                continue;
            }
            if (at < tokens.size()) ov::WipeSecret(tokens[at]);
            pass.stop = OVSecondPass::Stop::UnknownOption;
            pass.stopToken = token;
            break;
        } else if (Is(token, "/Q")) {
            if (in.HasArgument()) pass.labelQAFile = in.Argument();
        } else if (Is(token, "/R")) {
            // A size the window cannot have (or one that would take the memory of a huge one) is
            // refused; a text without a lower-case x leaves the window maximised.
            const std::string size = in.Argument();
            int width = 0, height = 0;
            if (size.find('x') != std::string::npos && !OVParseWindowSize(size, width, height)) {
                pass.stop = OVSecondPass::Stop::UnknownOption;
                pass.stopToken = token + " " + size;
                break;
            }
            pass.windowSize = size;
        } else if (Is(token, "/S")) {
            pass.sqlTrace = 1;
            const std::string& next = in.Peek();
            if (!next.empty() && ((next[0] != '/' && next[0] != '-') || OVIsTraceFilePath(next)))
                pass.sqlLogFile = in.Argument();
        } else if (Is(token, "/U")) {
            if (in.HasArgument()) pass.user = in.Argument();
        } else if (IsEither(token, "Automation") || IsEither(token, "Embedding")) {
            pass.stop = OVSecondPass::Stop::Refused;
            pass.stopToken = token;
            break;
        } else if (IsEither(token, "EditSeedData")) {
            pass.editSeedData = 1;
        } else if (IsEither(token, "W")) {
            pass.waitUntilBrowserPageLoaded = 1;
        } else if (IsEither(token, "LogProdCfg")) {
            pass.logProdCfg = 1;
        } else if (IsEither(token, "QmdPriCache")) {
            pass.qmdPriCache = 1;
        } else {
            pass.stop = OVSecondPass::Stop::UnknownOption;
            pass.stopToken = token;
            break;
        }
    }
    return pass;
}

namespace {

// A side of the size: decimal digits only, within the bounds.
bool WindowSide(std::string_view text, int& side) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < kOVMinWindowSide || value > kOVMaxWindowSide) return false;
    side = value;
    return true;
}

}  // namespace

bool OVParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!WindowSide(std::string_view(text).substr(0, x), w) || !WindowSide(std::string_view(text).substr(x + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

bool OVIsTraceFilePath(const std::string& token) {
    // An absolute path below a folder of its own (not the root: "/U" is an option) that exists.
    if (token.size() < 2 || token[0] != '/') return false;
    const size_t slash = token.rfind('/');
    if (slash == 0 || slash + 1 >= token.size()) return false;
    std::error_code ignored;
    return std::filesystem::is_directory(token.substr(0, slash), ignored);
}
