// A writer of the preference and session files for the tests of two processes saving at once: a
// model loaded on the client root of the configuration given (no login, so the files are the
// program's own in BIN) saves both files the given number of times, each time holding only this
// writer's mark. The exit code is the number of saves that failed (at most 99); 100 and above
// when the model could not be loaded.
#include <cstdlib>
#include <string>

#include "common/property_set.h"
#include "datamgr/model/product_config.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"

namespace {

// Long enough that a file written by two writers at once could not pass for one writer's.
constexpr size_t kFillLength = 20000;

int Save(const char* configFile, const char* repository, int count, const std::string& mark) {
    COVProductConfig config;
    if (config.ReadFile(configFile) != 1) return 101;
    config.m_cdfName = repository;
    COVModel model;
    if (model.Load(&config)) return 102;
    const std::string fill(kFillLength, mark[0]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        model.SetPreference("Saver", "Writer", mark);
        model.SetPreference("Saver", "Fill", fill);
        model.SetPreference("Saver", "Round", std::to_string(i));
        model.SetPrefsDirty(1);
        if (!model.SavePreferences()) ++failed;
        COVPropertySet session("Session");
        session.AddProperty("Writer", mark.c_str());
        session.AddProperty("Fill", fill.c_str());
        if (!model.PutSession(&session)) ++failed;
    }
    return failed > 99 ? 99 : failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || !*argv[4]) return 100;
    if (QRXObjMgrDLLInit("ENU")) return 103;
    const int result = Save(argv[1], argv[2], std::atoi(argv[3]), argv[4]);
    QRXObjMgrDLLExit();
    return result;
}
