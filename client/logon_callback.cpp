/*
 * Answers the data manager's requests for a user name and password by a phase counter kept over
 * the calls. Phase 0 takes the configuration's credentials or asks with the dialog and remembers
 * them, phase 1 hands the remembered ones over and wipes them, and later phases ask again. The
 * credentials are then adapted to the data source, so the remembered copies stay as entered.
 * OVSetLogonConfig has to come first if a configuration is to be used.
 */
#include "client/logon_callback.h"

#include <optional>

#include "client/client_messages.h"
#include "datamgr/model/product_config.h"
#include "platform/core/console.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/dialogs/logon_dlg.h"
#include "utils/pwcrypt/password.h"

namespace {

constexpr uint16_t kMsgLogonRefused = 21570;

OVLogonState g_logonState;
COVProductConfig* g_logonConfig = nullptr;

// Replaces a secret text by another one, the old one's room overwritten first.
void SetSecret(std::string& target, const std::string& value) {
    // The value must be another string than the target, as the wipe comes before the copy.
    ov::WipeSecret(target);
    target = value;
}

// The logon dialog; its texts in user and password on OK.
bool AskWithDialog(int allowChange, std::string& user, std::string& password) {
    COVLogonDlg dialog(allowChange, g_logonConfig, nullptr);
    if (dialog.doModal() != ovui::IDOK) {
        g_logonState.lastAnswer = 2;
        return false;
    }
    g_logonState.lastAnswer = 1;
    user = dialog.m_strUserName;
    SetSecret(password, dialog.m_strPassword);
    if (g_logonConfig) {
        g_logonConfig->m_userName = user;
        SetSecret(g_logonConfig->m_password, password);
    }
    return true;
}

}  // namespace

OVLogonState& OVGetLogonState() { return g_logonState; }
void OVSetLogonConfig(COVProductConfig* config) { g_logonConfig = config; }

void OVWipeLogonSecrets() {
    ov::WipeSecret(g_logonState.password);
    if (g_logonConfig) ov::WipeSecret(g_logonConfig->m_password);
}

void OVResetLogonState() {
    // The wipe comes first because assigning a fresh state alone need not overwrite the old
    // password's characters.
    OVWipeLogonSecrets();
    g_logonState = OVLogonState();
}

std::string OVPasswordKey(const COVProductConfig& config) {
    std::string error;
    std::optional<ov::Profile> profile;
    if (!config.m_cfgFileName.empty()) profile = ov::Profile::Open(config.m_cfgFileName, error);
    // Without a file name, or when the file cannot be opened, the key is asked for with a null
    // profile.
    return CPassword::DefaultKey(profile ? &*profile : nullptr);
}

int OVLogonCallback(std::string& user, std::string& password, int force, const std::string&, const std::string&,
                    int& upperCased, std::string& rootFolder) {
    ovui::WaitCursor wait;
    // A forced call runs as phase 0 whatever was stored, and passes over the configuration's
    // credentials to the dialog.
    const int phase = force ? 0 : g_logonState.phase;
    int result = 0;
    if (phase == 0) {
        g_logonState.phase = 1;
        if (g_logonState.relogonInProgress) {
            g_logonState.user = user;
            SetSecret(g_logonState.password, password);
            result = 1;
        } else if (!force && g_logonConfig && !g_logonConfig->m_userName.empty()) {
            user = g_logonConfig->m_userName;
            SetSecret(password, g_logonConfig->m_password);
            g_logonState.user = user;
            SetSecret(g_logonState.password, password);
            result = 1;
        } else if (AskWithDialog(1, user, password)) {
            g_logonState.user = user;
            SetSecret(g_logonState.password, password);
            result = 1;
        }
    } else if (phase == 1) {
        g_logonState.phase = 2;
        user = g_logonState.user;
        SetSecret(password, g_logonState.password);
        // The login takes them now; a later refusal asks again.
        OVWipeLogonSecrets();
        result = 1;
    } else {
        ++g_logonState.phase;
        // The counter was just raised, so 3 is the first retry: during a relogon that one asks
        // without the refusal message. After a cancelled dialog the message is left out too.
        if (g_logonState.lastAnswer == 1 && !(g_logonState.relogonInProgress && g_logonState.phase == 3))
            OVShowMessage(kMsgLogonRefused, {}, ovui::MB_OK | ovui::MB_ICONEXCLAMATION);
        result = AskWithDialog(0, user, password) ? 1 : 0;
    }
    if (g_logonConfig) {
        COVDataSource* source = nullptr;
        // The chosen data source's own setting replaces the configuration's; when it is not found,
        // the configuration's stays.
        if (g_logonConfig->LookupDataSource(g_logonConfig->m_dataSourceName.c_str(), source) && source)
            g_logonConfig->m_bDocked = source->m_bDocked;
        if (!g_logonConfig->m_bDocked) {
            // Our users table compares passwords exactly, so only the name is upper-cased.
            user = ov::ToUpper(user);
        } else if (g_logonConfig->m_bEncryptPassword) {
            // Only the outgoing password is scrambled. The remembered one stays plain, so phase 1
            // scrambles it once, not twice.
            CPassword scrambler(OVPasswordKey(*g_logonConfig).c_str());
            scrambler.m_text = password;
            scrambler.Encrypt(1);
            SetSecret(password, scrambler.m_text);
            ov::WipeSecret(scrambler.m_text);
        }
        upperCased = g_logonConfig->m_bDocked ? 0 : 1;
        rootFolder = g_logonConfig->m_clientRootDir;
    }
    return result;
}
