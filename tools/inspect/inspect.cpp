// orvane-inspect: starts the system's libraries on a client configuration and reports what they
// loaded: the configuration, its data sources, the repository's definitions, and the configured
// application as the definitions store loads it (its screens and their views).
//
//   orvane-inspect [/C <configuration file>] [/L <language>]
// The configuration defaults to the sample's, beside the program folder (../sample/ORVANE.CFG).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_store.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

// Takes the common base, so the configuration, the store and the repository reader can all be
// passed. Messages are asked for by index from 0 until the object has no more.
void PrintErrors(const char* what, COVObjectBase& object) {
    std::fprintf(stderr, "orvane-inspect: %s\n", what);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; object.GetErrorMsg(i, number, text, more); ++i)
        std::fprintf(stderr, "  [%u] %s\n", number, text.c_str());
}

// The configured application through the definitions store: its screen menu, each screen with
// its views, and what the store noticed while loading.
int InspectApplication(const COVProductConfig& config, const std::string& repository) {
    // Load must succeed before any screen or view is asked for. Load and the two Get calls report
    // success as 0, and the first failure ends the report with 1, after whatever was already
    // printed.
    COVDefStore store;
    COVDataSource* dataSource = nullptr;
    config.LookupDataSource(config.m_dataSourceName.c_str(), dataSource);
    if (store.Load(config, dataSource, repository) != 0) {
        PrintErrors("cannot load the application's definitions", store);
        return 1;
    }
    std::printf("Application: \"%s\"\n", store.GetApplicationName().c_str());
    std::string screenName;
    int index = 0;
    // The first call passes 1 to start the enumeration and later ones 0 to go on; index carries
    // the position between calls and must not be changed in the loop.
    for (int more = store.EnumMenuScreens(1, screenName, index); more; more = store.EnumMenuScreens(0, screenName, index)) {
        COVUdfScreen* screen = nullptr;
        if (store.GetScreenDef(screenName, screen) != 0) {
            PrintErrors("cannot load a screen", store);
            return 1;
        }
        std::printf("  Screen \"%s\"", screen->m_name.c_str());
        if (!screen->m_tabText.empty()) std::printf(" (tab \"%s\")", screen->m_tabText.c_str());
        std::printf("\n");
        for (const std::string& viewName : screen->m_viewNames) {
            COVUdfView* view = nullptr;
            if (store.GetViewDef(viewName, view) != 0) {
                PrintErrors("cannot load a view", store);
                return 1;
            }
            std::printf("    View \"%s\": ", view->m_name.c_str());
            for (size_t i = 0; i < view->m_appletNames.size(); ++i)
                std::printf("%s\"%s\"", i ? ", " : "", view->m_appletNames[i].c_str());
            std::printf("\n");
        }
    }
    for (const std::string& notice : store.GetLoadNotices()) std::printf("  Notice: %s\n", notice.c_str());
    // Notices are printed but do not turn the result into a failure.
    return 0;
}

// Reads the repository twice: first directly, to count what the file defines, then through the
// definitions store, to show what the application makes of it. The result becomes the program's
// exit code.
int Inspect(const std::string& configPath) {
    COVProductConfig config;
    // Unlike the store and the repository reader, ReadFile returns nonzero for success.
    if (!config.ReadFile(configPath.c_str())) {
        PrintErrors("cannot read the configuration", config);
        return 1;
    }
    std::printf("Configuration: %s\n", configPath.c_str());
    std::printf("  Application: %s\n", config.m_applicationName.c_str());
    std::printf("  Data source: %s\n", config.m_dataSourceName.c_str());
    std::string repository = config.m_cdfName;
    if (!ov::IsAbsolutePath(repository)) {
        // A client root keeps it in OBJECTS, where the application model finds it.
        const std::string objects = ov::JoinPath(ov::JoinPath(ov::DirName(configPath), "OBJECTS"), repository);
        // With /a/ORVANE.CFG and the name x.cdf, /a/OBJECTS/x.cdf is taken if it exists, otherwise
        // /a/x.cdf. The second path is not tested here; OpenRead below reports it if it cannot be
        // opened.
        repository = ov::FileExists(objects) ? objects : ov::JoinPath(ov::DirName(configPath), repository);
    }
    std::printf("  Repository file: %s\n", repository.c_str());

    COVCdf cdf;
    if (cdf.OpenRead(repository) != 0) {
        PrintErrors("cannot open the repository", cdf);
        return 1;
    }
    const COVCdfVersionInfo* version = nullptr;
    // The version line is left out when there is no version information; that is no error.
    if (cdf.GetVersionInfo(version) && version)
        std::printf("Repository version: %s (format %u)\n", version->m_versionText, version->m_formatVersion);
    // The map sorts the types by name, while the names under each type keep the order of the
    // enumeration.
    std::map<std::string, std::vector<std::string>> objects;
    std::string type, name;
    // As with the screens, 1 starts an enumeration and 0 continues it. The objects of a type are
    // read to the end before the next type is asked for, so the reader has to keep both positions
    // at once.
    for (int first = 1; cdf.EnumTypes(first, type); first = 0) {
        // Creates the entry even when the type has no objects, so such a type is still counted and
        // listed with 0.
        auto& names = objects[type];
        for (int f = 1; cdf.EnumObjects(f, type, name); f = 0) names.push_back(name);
    }
    size_t total = 0;
    for (const auto& [t, names] : objects) total += names.size();
    std::printf("Definitions: %zu objects of %zu types\n", total, objects.size());
    for (const auto& [t, names] : objects) {
        std::printf("  %-28s %zu", t.c_str(), names.size());
        // Up to six names are written out; a longer list shows only its count.
        if (names.size() <= 6) {
            for (size_t i = 0; i < names.size(); ++i) std::printf("%s\"%s\"", i ? ", " : "  ", names[i].c_str());
        }
        std::printf("\n");
    }
    return InspectApplication(config, repository);
}

}  // namespace

// Returns 2 for a wrong command line and 1 for a failure. An option given last, without its value,
// falls through to the usage text.
int main(int argc, char** argv) {
    std::string language = "ENU";
    std::string config = ov::JoinPath(ov::DirName(ov::ProgramFolder()), "sample/ORVANE.CFG");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "/L" || a == "-L") && i + 1 < argc) language = argv[++i];
        else if ((a == "/C" || a == "-C") && i + 1 < argc) config = argv[++i];
        else {
            std::fprintf(stderr, "usage: orvane-inspect [/C configuration] [/L language]\n");
            return 2;
        }
    }
    // The common library has to be running before Inspect creates its first object. No object
    // exists yet to hold an error, so the text comes from a function of the library.
    if (QRXCommonDLLInit(language.c_str()) != 0) {
        std::fprintf(stderr, "orvane-inspect: cannot start the common library: %s\n", QRXCommonInitError());
        return 1;
    }
    // Inspect's configuration, repository and store are local to it and so are destroyed before
    // the library is shut down on the next line.
    int rc = Inspect(config);
    QRXCommonDLLExit();
    return rc;
}
