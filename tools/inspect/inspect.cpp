// orvane-inspect: starts the system's libraries on a configuration and reports what they loaded.
#include <cstdio>
#include <string>

#include "common/commonlib.h"
#include "platform/core/object.h"

int main(int argc, char** argv) {
    const char* language = "ENU";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "/L") language = argv[i + 1];
    if (QRXCommonDLLInit(language) != 0) {
        std::fprintf(stderr, "orvane-inspect: cannot start the common library: %s\n", QRXCommonInitError());
        return 1;
    }
    int classes = 0;
    ov::VisitClassLists([&](const ov::ClassList& list) {
        classes += static_cast<int>(list.classes.size());
        return false;
    });
    COVObjectBase probe;
    std::printf("Common library started with language %s: %d classes registered.\n", language, classes);
    std::printf("Product name from the language resources: %s\n", probe.GetLocalString(25287).c_str());
    QRXCommonDLLExit();
    return 0;
}
