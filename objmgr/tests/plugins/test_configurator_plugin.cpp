// A configurator library for the link's tests: its link writes the export file, one line per
// export, after the model file name it exported.
#include <fstream>

#include "objmgr/configurator/cio.h"

namespace {

class COVTestCIO : public COVCIO {
public:
    using COVCIO::COVCIO;
    uint16_t ExportModelInformation(const char* file) override {
        const COVModelInfo* info = m_pModelConfig->GetModelInfo();
        std::ofstream(file, std::ios::app) << "exported " << (info ? info->GetConfigModelFileName() : "") << '\n';
        return 0;
    }
};

}  // namespace

extern "C" COVCIO* InitConfigurator(COVModelConfig* config) { return new COVTestCIO(config); }
