// Feeds arbitrary text, as the mail library's "mapi.ini" in the target's configuration folder, to
// the extended sender's reading of the address book's templates (COVSMail, uiframe/dialogs/
// s_mail.cpp, over the mail library MAPI32 beside the target): its [Templates] (name = address
// type, in the file's order), else a fax template and the generic one. The template list is that
// list; the template chosen for a name the data gives is the one of that name (any case), else
// the last generic one (no address type), else none; the address type is the chosen template's,
// else the one asked for, else FAX. A fax recipient with extra properties the data gives (hex
// tags, values read by their type) is entered into the personal address book from the chosen
// template, and taken out again when the sender goes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "uiframe/exchange/s_mail.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string Folder() { return ovfuzz::ScratchFolder() + "/config/orvane"; }

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    Check(static_cast<bool>(out));
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Logged on once, on a profile of the target's own.
void LogOn() {
    static const bool done = [] {
        std::filesystem::create_directories(Folder());
        setenv("XDG_CONFIG_HOME", (ovfuzz::ScratchFolder() + "/config").c_str(), 1);
        Write(Folder() + "/mapi.ini", "[MAIL]\nMAPI=1\nDefaultProfile=Office\n[Office]\nSender=orla@example.test\n");
        Check(COVMailBase::MapiInit() == 1);
        auto* first = new COVSMail(0, "");
        Check(first->GetLogonStatus() >= 0);
        delete first;
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogOn();
    FuzzedDataProvider in(data, size);
    // The sender takes the name and the address type as C strings.
    const std::string name = in.ConsumeRandomLengthString(24).c_str();
    const std::string asked = in.ConsumeRandomLengthString(8).c_str();
    CMapStringToString extra;
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        const std::string key = in.ConsumeRandomLengthString(10);
        extra[key] = in.ConsumeRandomLengthString(16);
    }
    const std::string ini = in.ConsumeRemainingBytesAsString();
    Write(Folder() + "/mapi.ini", ini);
    Write(Folder() + "/pab.txt", "");

    // The templates as the file gives them.
    std::vector<std::pair<std::string, std::string>> templates;
    const ov::Profile profile = ov::Profile::Parse(ini);
    if (profile.HasSection("Templates")) {
        for (const std::string& key : profile.Keys("Templates")) templates.emplace_back(key, profile.Get("Templates", key));
    } else {
        templates = {{"Fax", "FAX"}, {"Other Address", ""}};
    }
    const std::pair<std::string, std::string>* chosen = nullptr;
    if (!name.empty())
        for (const auto& t : templates)
            if (!chosen && ov::EqualsNoCase(t.first, name)) chosen = &t;
    if (!chosen)
        for (const auto& t : templates)
            if (t.second.empty()) chosen = &t;

    auto* mail = new COVSMail(0, "");
    Check(mail->IsValid() == 1);
    mail->OpenAdrBookObjs(name.c_str(), asked.c_str(), 0);
    Check(mail->HasTemplate() == (chosen != nullptr));
    const std::string type = chosen && !chosen->second.empty() ? chosen->second : asked.empty() ? "FAX" : asked;
    Check(mail->GetAddressType() == type);
    CStringArray names, types;
    mail->GetTemplateList(names, types);
    Check(names.size() == templates.size() && types.size() == templates.size());
    for (size_t i = 0; i < templates.size(); ++i) Check(names[i] == templates[i].first && types[i] == templates[i].second);

    COVRecipient pat;
    pat.m_strDisplayName = "Pat Lee";
    pat.m_strFaxPhone = "555-0100";
    mail->SetRecipient(&pat, &extra);
    if (chosen) Check(!Read(Folder() + "/pab.txt").empty());
    delete mail;
    Check(Read(Folder() + "/pab.txt").empty());
    return 0;
}
