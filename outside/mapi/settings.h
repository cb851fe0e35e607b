// The mail library's settings: the profile file "mapi.ini" in the user's configuration folder.
//   [MAIL]  MAPI (non-zero: mail offered), Program (the mail program; "xdg-email" from PATH),
//           DefaultProfile, AttachmentLimitMB (what the files of one message may take, 25)
//   [<profile>]  SmtpUrl, Sender, User, PasswordFile, FaxGateway
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/profile.h"

namespace ovmapi {

struct ProfileSettings {
    std::string smtpUrl;
    std::string sender;
    std::string user;
    std::string passwordFile;
    std::string faxGateway;
};

class Settings {
public:
    // The path of mapi.ini; empty without a configuration folder.
    static std::string Path();
    // The settings as they are now (a missing or unreadable file reads as empty).
    static Settings Load();

    std::string MailProgram() const;
    std::string DefaultProfile() const;
    // The bytes the attachments of one message may take together: AttachmentLimitMB mebibytes,
    // 25 when it is missing or not a positive whole number.
    uint64_t AttachmentLimit() const;
    bool HasProfile(const std::string& name) const;
    ProfileSettings Profile(const std::string& name) const;
    const ov::Profile& Ini() const { return m_profile; }

private:
    ov::Profile m_profile;
};

}  // namespace ovmapi
