// Feeds arbitrary text, as the telephony settings file and the configuration file in the
// target's scratch folder, to our telephony device manager (COVTDevManager,
// outside/ctimgr/sim_phone.cpp, from its source): lines "key = value" (blanks and CRs around
// both trimmed, "#" starts a comment, a line without "=" is passed over). The directory numbers
// are the configuration's DN lines in their order, the first one current; the settings record
// takes the settings file's values by name (the last of a name counts), its defaults without the
// read-file flag; a number offered can be selected, another is refused. A script whose journal
// file the data would name is not started (the target writes nowhere but its folder); another
// runs its calls: a ring at its idle step, answered and released.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "outside/ctimgr/ctimgr.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r"), end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = Trimmed(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out.emplace_back(Trimmed(line.substr(0, eq)), Trimmed(line.substr(eq + 1)));
    }
    return out;
}

void Write(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

class CommandUI : public CTICommandUI {
public:
    void Enable(int on) override { enabled = on; }
    void SetCheck(int) override {}
    int enabled = -1;
};

int g_found = 0;
void Found(void*, const std::string&, const std::map<std::string, std::string>&) { ++g_found; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int readFile = in.ConsumeBool();
    const std::string config = in.ConsumeRandomLengthString(size);
    const std::string settingsText = in.ConsumeRemainingBytesAsString();
    const std::string folder = ovfuzz::ScratchFolder();
    Write(folder + "/phone.cfg", config);
    Write(folder + "/phone.ini", settingsText);

    const ov::RuntimeClass* cls = ov::FindClassExact("COVTDevManager");
    Check(cls != nullptr);
    std::unique_ptr<CTIDeviceManager> phone(static_cast<CTIDeviceManager*>(cls->CreateObject()));
    phone->Initialize(nullptr, &Found, nullptr, "ENU", 1);
    Check(phone->LoadSettings(folder + "/phone.ini", folder + "/phone.cfg", readFile) == 0);

    std::vector<std::string> dns;
    bool journal = false;
    long ringAt = 0;
    for (const auto& [key, value] : Pairs(config)) {
        if (key == "DN") dns.push_back(value);
        if (key == "Journal") journal = true;
        if (key == "Ring") ringAt = std::atoi(value.c_str());
    }
    std::vector<std::string> list;
    std::string current = "none";
    phone->GetDNList(list, current);
    Check(list == dns);
    Check(current == (dns.empty() ? std::string() : dns.front()));

    CTISettings expected;
    if (readFile) {
        std::map<std::string, std::string> last;
        for (const auto& [key, value] : Pairs(settingsText)) last[key] = value;
        auto number = [&](const char* key, int& out) {
            if (last.count(key)) out = std::atoi(last[key].c_str());
        };
        number("Reserved1", expected.reserved1);
        number("Reserved2", expected.reserved2);
        number("ActivateMain", expected.activateMain);
        number("ScreenPop", expected.screenPop);
        number("SoundPlay", expected.soundPlay);
        number("Context", expected.context);
        number("AutoAcdLogin", expected.autoAcdLogin);
        if (last.count("SoundFile")) expected.soundFile = last["SoundFile"];
    }
    CTISettings got;
    phone->ExchangeSettings(got, 1);
    Check(got.reserved1 == expected.reserved1 && got.reserved2 == expected.reserved2 &&
          got.activateMain == expected.activateMain && got.screenPop == expected.screenPop &&
          got.soundPlay == expected.soundPlay && got.context == expected.context &&
          got.autoAcdLogin == expected.autoAcdLogin && got.soundFile == expected.soundFile);
    if (journal) return 0;

    // A run: every offered number selects, another is refused; a ring at its step.
    for (const std::string& dn : dns) Check(phone->SelectDN(dn) == 0);
    bool offered = false;
    for (const std::string& dn : dns) offered = offered || dn == "x-not-offered";
    if (!offered) Check(phone->SelectDN("x-not-offered") != 0);
    if (phone->StartDriver("") != 0) return 0;
    const uint32_t answer = phone->GetCommandId("AnswerCall");
    CommandUI ui;
    const long idle = ringAt > 0 && ringAt <= 64 ? ringAt : 3;
    for (long step = 1; step <= idle; ++step) phone->OnIdle(step);
    phone->UpdateCommandUI(answer, ui, 0);
    Check(ui.enabled == (ringAt > 0 && ringAt <= 64 ? 1 : 0));
    if (ui.enabled) {
        phone->ExecuteCommand(answer);
        phone->ExecuteCommand(phone->GetCommandId("DropCall"));
    }
    phone->EndSession();
    return 0;
}
