#include "outside/mapi/settings.h"

#include "platform/core/file.h"

namespace ovmapi {

std::string Settings::Path() {
    std::string folder = ov::UserConfigFolder();
    return folder.empty() ? std::string() : ov::JoinPath(folder, "mapi.ini");
}

Settings Settings::Load() {
    Settings settings;
    std::string path = Path();
    std::string error;
    if (!path.empty())
        if (std::optional<ov::Profile> profile = ov::Profile::Open(path, error)) settings.m_profile = std::move(*profile);
    return settings;
}

std::string Settings::MailProgram() const {
    std::string program = m_profile.Get("MAIL", "Program");
    return program.empty() ? std::string("xdg-email") : program;
}

std::string Settings::DefaultProfile() const { return m_profile.Get("MAIL", "DefaultProfile"); }

uint64_t Settings::AttachmentLimit() const {
    constexpr uint64_t kMiB = 1024 * 1024, kDefault = 25;
    const std::string text = m_profile.Get("MAIL", "AttachmentLimitMB");
    uint64_t mib = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || mib > (uint64_t(1) << 32)) return kDefault * kMiB;
        mib = mib * 10 + uint64_t(c - '0');
    }
    return (mib ? mib : kDefault) * kMiB;
}

bool Settings::HasProfile(const std::string& name) const { return !name.empty() && m_profile.HasSection(name); }

ProfileSettings Settings::Profile(const std::string& name) const {
    ProfileSettings p;
    p.smtpUrl = m_profile.Get(name, "SmtpUrl");
    p.sender = m_profile.Get(name, "Sender");
    p.user = m_profile.Get(name, "User");
    p.passwordFile = m_profile.Get(name, "PasswordFile");
    p.faxGateway = m_profile.Get(name, "FaxGateway");
    return p;
}

}  // namespace ovmapi
