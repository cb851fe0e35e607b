// The client's command line, read in two passes as start-up needs it: the first pass before
// anything is loaded (the configuration file, the language, the upgrade-check skip), the second
// once the configuration is read (data source, user, password, traces, window size, telephony
// and diagnostic switches). Options compare without regard to case; an option's argument is the
// next token with enclosing quotes removed; each pass ends at the first empty token.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using CStringArray = std::vector<std::string>;

struct OVFirstPass {
    std::optional<std::string> configFile;  // /C
    std::optional<std::string> language;    // /L, upper-cased
    int skipUpgradeCheck = 0;               // /BC and its five tokens
};

struct OVSecondPass {
    // Why the pass stopped before its end.
    enum class Stop {
        None,
        UnknownOption,   // 21757: the rest is ignored, start-up goes on
        Refused,         // /Automation, /Embedding (also with "-"): 21339, start-up ends
    };
    // How /P was given: not at all, "-" (read from standard input) or with a text, which is
    // refused as an unknown option and wiped from the tokens.
    enum class Password { None, StandardInput };

    int telephony = 0;            // /A and /CTISIM
    int telephonySimulation = 0;  // /CTISIM
    int clearCTIReadFile = 0;     // /CTIReadFile
    std::optional<std::string> dataSource;  // /D
    int scriptDebugging = 0;      // /H
    int diagnosticItems = 0;      // /H and /X
    int statusWindow = 0;         // /M
    Password password = Password::None;
    std::optional<std::string> labelQAFile;  // /Q
    std::optional<std::string> windowSize;   // /R
    int sqlTrace = 0;                        // /S
    std::string sqlLogFile;                  // /S's optional file
    std::optional<std::string> user;         // /U
    int editSeedData = 0;
    int waitUntilBrowserPageLoaded = 0;
    int logProdCfg = 0;
    int qmdPriCache = 0;
    Stop stop = Stop::None;
    std::string stopToken;  // the option the pass stopped at (never a password), with a refused size
};

// tokens are the program's arguments after its name.
OVFirstPass OVReadFirstPass(const CStringArray& tokens);
// A password given as text on the command line is wiped from tokens here.
OVSecondPass OVReadSecondPass(CStringArray& tokens);

// Our own option "--screenshot FILE", taken out of tokens wherever it stands (before the passes
// read them): false when it has no file; file is empty without it.
bool OVTakeScreenshotOption(CStringArray& tokens, std::string& file);

// The width and height of /R's "width x height" (a lower-case x only, each side decimal digits
// from kOVMinWindowSide to kOVMaxWindowSide); false otherwise, and the second pass refuses such
// a size (21757) when it has the x.
inline constexpr int kOVMinWindowSide = 200, kOVMaxWindowSide = 16384;
bool OVParseWindowSize(const std::string& text, int& width, int& height);

// Whether a token after /S that begins with "/" is the trace file rather than the next option:
// an absolute path whose folder (not the root) exists.
bool OVIsTraceFilePath(const std::string& token);
