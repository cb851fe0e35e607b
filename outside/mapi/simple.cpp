// The simple entries: a session is a number; a mail is handed to the user's own mail program
// (xdg-email, or the setting's program) by argument vector, never through a shell.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "outside/mapi/mapi.h"
#include "outside/mapi/settings.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/temp_file.h"

namespace {

std::set<unsigned long>& OpenSessions() {
    static std::set<unsigned long> sessions;
    return sessions;
}

// Folders of the private attachment copies handed over so far; removed at logoff.
std::vector<std::string>& CopyFolders() {
    static std::vector<std::string> folders;
    return folders;
}

void RemoveCopies() {
    std::error_code ec;
    for (const std::string& folder : CopyFolders()) std::filesystem::remove_all(folder, ec);
    CopyFolders().clear();
}

// A copy of each attachment in a new private folder, for the mail program reads them after the
// hand-over. kMapiAttachmentNotFound when one is not a readable file.
unsigned long CopyAttachments(const OVMapiMessage& message, std::vector<std::string>& copies) {
    static unsigned long counter = 0;
    std::string error;
    std::optional<std::string> temp = ov::PrivateTempFolder(error);
    if (!temp) return kMapiFailure;
    std::string folder = ov::JoinPath(*temp, "mapi-send-" + std::to_string(++counter));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!std::filesystem::create_directory(folder, ec)) return kMapiFailure;
    CopyFolders().push_back(folder);
    for (unsigned long i = 0; i < message.fileCount; ++i) {
        const OVMapiFile& file = message.files[i];
        if (!file.pathName || !*file.pathName) return kMapiAttachmentNotFound;
        std::string path = file.pathName;
        if (!std::filesystem::is_regular_file(path, ec)) return kMapiAttachmentNotFound;
        std::string name = ov::PlainFileName(file.fileName && *file.fileName ? file.fileName : ov::BaseName(path));
        // Each file in its own folder, so two attachments of one name both keep it.
        std::string own = ov::JoinPath(folder, std::to_string(i));
        std::string copy = ov::JoinPath(own, name);
        if (!std::filesystem::create_directory(own, ec) || !std::filesystem::copy_file(path, copy, ec))
            return kMapiAttachmentNotFound;
        copies.push_back(copy);
    }
    return kMapiSuccess;
}

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

std::string RecipientText(const OVMapiRecipient& r) {
    std::string address = Text(r.address);
    if (address.size() > 5 && address.compare(0, 5, "SMTP:") == 0) address.erase(0, 5);
    return address.empty() ? Text(r.name) : address;
}

}  // namespace

extern "C" {

unsigned long MAPILogon(unsigned long, const char* profile, const char*,
                                                                unsigned long, unsigned long, unsigned long* session) {
    if (!session) return kMapiFailure;
    *session = 0;
    std::string name = Text(profile);
    if (!name.empty() && !ovmapi::Settings::Load().HasProfile(name)) return kMapiLoginFailure;
    static unsigned long next = 0;
    *session = ++next;
    OpenSessions().insert(*session);
    return kMapiSuccess;
}

unsigned long MAPILogoff(unsigned long session, unsigned long, unsigned long,
                                                                 unsigned long) {
    if (OpenSessions().erase(session) == 0) return kMapiInvalidSession;
    RemoveCopies();
    return kMapiSuccess;
}

unsigned long MAPISendMail(unsigned long session, unsigned long,
                                                                   OVMapiMessage* message, unsigned long,
                                                                   unsigned long) {
    if (!message) return kMapiFailure;
    if (session != 0 && OpenSessions().count(session) == 0) return kMapiInvalidSession;
    if ((message->fileCount && !message->files) || (message->recipCount && !message->recips)) return kMapiFailure;
    std::vector<std::string> copies;
    if (unsigned long rc = CopyAttachments(*message, copies); rc != kMapiSuccess) return rc;

    // Every text goes as the value of its option, so none is read as an option itself; the
    // program refuses an empty value, so empty texts are left out.
    std::vector<std::string> argv{ovmapi::Settings::Load().MailProgram(), "--utf8"};
    auto add = [&argv](const char* option, std::string value) {
        if (!value.empty()) argv.insert(argv.end(), {option, std::move(value)});
    };
    add("--subject", Text(message->subject));
    add("--body", Text(message->noteText));
    for (const std::string& copy : copies) add("--attach", copy);
    for (unsigned long i = 0; i < message->recipCount; ++i) {
        const OVMapiRecipient& r = message->recips[i];
        const char* option = r.recipClass == kMapiCc ? "--cc" : r.recipClass == kMapiBcc ? "--bcc" : "--to";
        if (r.recipClass != kMapiOrig) add(option, RecipientText(r));
    }

    // A mail program still open after the wait has taken the mail.
    ov::ProcessResult result = ov::RunProcess(argv, std::chrono::seconds(3));
    if (!result.started) return kMapiFailure;
    if (result.timedOut || result.exitCode == 0) return kMapiSuccess;
    return result.exitCode == 2 ? kMapiAttachmentNotFound : kMapiFailure;
}

}  // extern "C"
