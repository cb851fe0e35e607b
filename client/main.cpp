// orvane: the client program. It starts the window layer and the application object, which logs
// the user on and opens the main window; the loop runs until the main window is gone.
//
//   orvane [/C configuration] [/L language] [/D data source] [/U user] [/P -] [/S [trace file]]
//          [/R widthxheight] [/M] [/H] [/X] [/Q label log] [/BC t1 t2 t3 t4 t5] ...
//
// "/P -" reads the password from standard input (without echo at a terminal); a password written
// on the command line is refused. Without a display the program says so and ends with 2.
// "orvane --version" prints the product's version (its language version file's) and ends, with or
// without a display.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/velmor_app.h"
#include "datamgr/model/product_config.h"
#include "platform/core/temp_file.h"
#include "platform/ui/start.h"
#include "utils/verinfo/verinfo.h"

namespace {

// A text after /P is a password the process list shows: it is overwritten in the process's own
// arguments at once (the application refuses it).
void HidePasswordArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (!argv[i] || (std::strcmp(argv[i], "/P") != 0 && std::strcmp(argv[i], "/p") != 0)) continue;
        char* text = argv[i + 1];
        if (text && std::strcmp(text, "-") != 0) std::memset(text, '*', std::strlen(text));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const char* version = VersionOnlyString("ENU");
        if (!version || !*version || std::strncmp(version, "Missing", 7) == 0) {
            std::fprintf(stderr, "orvane: the version file verrespack.ENU cannot be read\n");
            return 1;
        }
        std::printf("Orvane %s\n", version);
        return 0;
    }
    // What a crashed run left in the temporary folders goes before this run makes its own, which
    // goes with the program.
    ov::ClearStaleTempFolders();
    COVProductConfig config;
    const int code = ovui::runApplication(argc, argv, [&]() -> std::unique_ptr<ovui::Application> {
        // Hidden before anything copies them, so that no copy holds a password.
        HidePasswordArguments(argc, argv);
        CStringArray tokens;
        for (int i = 1; i < argc; ++i) tokens.push_back(argv[i] ? argv[i] : "");
        auto app = std::make_unique<COVVelmorApp>(&config, std::move(tokens));
        app->InitInstance();
        return app;
    });
    std::string error;
    if (!ov::RemovePrivateTempFolder(error)) std::fprintf(stderr, "orvane: %s\n", error.c_str());
    return code;
}
