// The clean-up of broken installations: an installation whose uninstall entry names a directory
// that holds none of the four marker libraries any more loses, from the registry file, its
// shared-library counts, ODBC data sources, drivers and translators, the COM classes and type
// libraries whose servers lived there, and its uninstall entry. The program regsweep and the
// export CleanRegistry of regsweep.so both run it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {
class Registry;
}

namespace regsweep {

struct Options {
    bool list = false;         // -v: print every key and value before it is deleted
    bool noDelete = false;     // -n: delete nothing
    std::string filter = "ORVANE";  // -d: the uninstall entries examined
};

// Reads the arguments after the program's name (options start with "-" or "/", any case); false
// when they call for the usage: -h, anything unknown, -d without a value or with an empty one.
bool ReadOptions(const std::vector<std::string>& args, Options& options);
// The usage as printed, for the program's path (its name is the text after the last "/").
std::string Usage(std::string_view programPath);

// True when folder stands in text as a whole folder: at the start of text or after a blank or a
// quote, and followed by "/", a blank or the end; so "/opt/orv" is not in "/opt/orvane2/BIN" nor
// in "/srv/opt/orv".
bool ContainsFolder(std::string_view text, std::string_view folder);
// The installation directory of an uninstall entry's name: the text after the first blank that
// is followed by "/", taken whole, without a trailing "/"; empty when the name has none.
std::string InstallationDirectory(std::string_view entryName);

// The libraries every installation has in BIN/; one left means the installation is there.
extern const char* const kMarkers[4];
extern const char kUninstallKey[];

using Output = std::function<void(const std::string&)>;

// One pass: the installations examined, their traces queued, then deleted in queue order.
class CRegSweep {
public:
    CRegSweep(ov::Registry& registry, Options options, Output out);

    // 0; 2 when the registry file could not be written (error() says why; nothing is deleted
    // then). cleaned gets the uninstall entries of the broken installations.
    int Run(std::vector<std::string>& cleaned);
    const std::string& error() const { return m_error; }

private:
    void Examine(const std::string& entryName);
    void QueueMatchingSubKeys(const std::string& keyPath, const std::string& folder);
    void QueueMatchingValues(const std::string& keyPath, const std::string& folder);
    void QueueServers(const std::string& folder);
    void QueueTypeLibraries(const std::string& folder);
    void DeleteQueued();

    ov::Registry& m_registry;
    Options m_options;
    Output m_out;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_valueKeys, m_valueNames;  // parallel
    std::string m_error;
};

}  // namespace regsweep

extern "C" {
// Runs the clean-up as the program without arguments does on the process's registry, and appends
// to buffer (size bytes, holding a text) the uninstall entry of every installation cleaned, a line
// feed before each but the buffer's first. 0; 1 when names were left out for want of room; 2 when
// the registry file could not be written.
int CleanRegistry(char* buffer, size_t size);
}
