// A configurator library for the solution tests: its link starts no program. It reads the model
// file (one directive a line: "change ROWID FIELDS", "drop ROWID", "new FIELDS", FIELDS being
// field=value pairs split by ";": product, quantity, config, line, error, valid), answers with
// the sent lines so changed, and appends what it was sent to the model file name plus ".sent":
// "start" or "verify", then one "ROWID|line|product|quantity|config" line per sent line.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "objmgr/configurator/cio.h"

namespace {

using Fields = std::map<std::string, std::string>;

Fields ParseFields(const std::string& text) {
    Fields fields;
    std::stringstream in(text);
    std::string pair;
    while (std::getline(in, pair, ';')) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) fields[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return fields;
}

void Apply(const Fields& fields, COVModelLine& line) {
    for (const auto& [key, value] : fields) {
        if (key == "product") line.SetProductName(value);
        else if (key == "quantity") line.SetProductQuantity(value);
        else if (key == "config") line.SetProductConfigInfo(value);
        else if (key == "line") line.SetLineItem(value);
        else if (key == "error") line.SetErrorText(value);
        else if (key == "valid") line.SetValidityState(value == "1" ? 1 : 0);
    }
}

class COVScriptedCIO : public COVCIO {
public:
    using COVCIO::COVCIO;
    uint16_t StartConfigurator() override { return Answer(0); }
    uint16_t VerifyConfiguration() override { return Answer(1); }

private:
    uint16_t Answer(int verify) {
        const COVModelInfo* info = m_pModelConfig->GetModelInfo();
        const std::string model = info ? info->GetConfigModelFileName() : std::string();
        std::ifstream script(model);
        if (!script) return OVMSG_CFG_LAUNCH;
        std::map<std::string, Fields> changes;
        std::set<std::string> drops;
        std::ofstream sent(model + ".sent", std::ios::app);
        sent << (verify ? "verify" : "start") << '\n';
        std::string text;
        std::vector<Fields> added;
        while (std::getline(script, text)) {
            std::stringstream words(text);
            std::string directive, rest;
            words >> directive;
            std::getline(words >> std::ws, rest);
            if (directive == "change") {
                const size_t blank = rest.find(' ');
                changes[rest.substr(0, blank)] = ParseFields(blank == std::string::npos ? "" : rest.substr(blank + 1));
            } else if (directive == "drop") {
                drops.insert(rest);
            } else if (directive == "new") {
                added.push_back(ParseFields(rest));
            }
        }
        COVModelLine* line = nullptr;
        for (int more = m_pModelConfig->EnumOldModelLines(1, line); more && line;
             more = m_pModelConfig->EnumOldModelLines(0, line)) {
            sent << line->GetRowId() << '|' << line->GetLineItem() << '|' << line->GetProductName() << '|'
                 << line->GetProductQuantity() << '|' << line->GetProductConfigInfo() << '\n';
            if (drops.count(line->GetRowId())) continue;
            COVModelLine back(*line);
            back.SetValidityState(1);
            if (auto it = changes.find(line->GetRowId()); it != changes.end()) Apply(it->second, back);
            AddNewModelLine(back);
        }
        for (const Fields& fields : added) {
            COVModelLine back;
            back.SetValidityState(1);
            Apply(fields, back);
            AddNewModelLine(back);
        }
        CompareAndUpdateNewModelLines();
        return 0;
    }
};

}  // namespace

extern "C" COVCIO* InitConfigurator(COVModelConfig* config) { return new COVScriptedCIO(config); }
