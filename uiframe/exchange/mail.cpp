/*
 * Binds the mail library once for the whole process and gives the senders shared helpers for owner
 * windows, lists and temporary files. The library handle and the availability flag are static, so
 * all senders see the same state. IsAvailable tests the handle without loading it, so MapiInit has
 * to come first.
 */
#include "uiframe/exchange/mail.h"

#include <filesystem>
#include <system_error>

#include "common/commonlib.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/ui/window.h"
#include "uiframe/controls/frame_owner.h"
#include "uiframe/exchange/s_mail.h"
#include "uiframe/exchange/smpl_mapi_mail.h"

std::unique_ptr<ov::Library> COVMailBase::g_hInstMail;
int COVMailBase::g_bIsMailAvail = 0;

COVMailBase::COVMailBase(unsigned long, const char*) {}

COVMailBase::~COVMailBase() = default;

int COVMailBase::MapiInit() {
    if (!g_hInstMail) g_hInstMail = QRXLoadLibrary("MAPI32.DLL");
    return g_hInstMail ? 1 : 0;
}

// Both sessions are logged off while the library is still loaded; a later MapiInit loads it again.
void COVMailBase::MapiUnInit() {
    COVSMail::Logoff();
    COVSmplMapiMail::Logoff();
    g_hInstMail.reset();
}

int COVMailBase::IsAvailable(void*) {
    if (g_bIsMailAvail) return 1;
    std::string folder = ov::UserConfigFolder();
    std::string error;
    // Stays 0 without a config folder, when the profile does not open, or when the value is not
    // numeric; "2" counts as enabled.
    int enabled = 0;
    if (!folder.empty())
        if (std::optional<ov::Profile> profile = ov::Profile::Open(ov::JoinPath(folder, "mapi.ini"), error))
            enabled = std::atoi(profile->Get("MAIL", "MAPI", "0").c_str());
    if (enabled != 0 && g_hInstMail) g_bIsMailAvail = 1;
    return g_bIsMailAvail;
}

unsigned long COVMailBase::SafeOwnerOf(ovui::Window* window) {
    // Only a null pointer leads to the main window; a given window's id is returned even if it is
    // 0.
    if (window) return static_cast<unsigned long>(window->id());
    ovui::Window* main = OVFrameMainWindow();
    if (!main || !main->id()) return 0;
    ovui::Window* top = main->topLevel();
    return static_cast<unsigned long>((top ? top : main)->id());
}

void COVMailBase::DeleteTemporaryFiles(const CStringArray& paths) {
    for (const std::string& path : paths) {
        // With an error code these calls report a failed file operation instead of throwing, so
        // the later paths are still handled.
        std::error_code ec;
        // Clearing the attributes is making it writable; a file that cannot go is left.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove(path, ec);
    }
}

void COVMailBase::TakeLists(CStringArray*& names, CStringArray*& values, CStringArray* newNames,
                            CStringArray* newValues) {
    // A list passed in again must survive, or the member would dangle; passing null frees the held
    // one.
    if (names != newNames) delete names;
    if (values != newValues) delete values;
    names = newNames;
    values = newValues;
}
