/*
 * Brings a model from its configuration to a logged-in session. Load settles the folders first,
 * because the repository path is formed from them, then reads the repository, starts scripting and
 * sets the preference defaults. Login follows as a separate step and ends with the version check.
 */
#include <string>

#include "datamgr/model/product_config.h"
#include "objmgr/model/model.h"
#include "objmgr/upgrade/version_check.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace {

// A configured folder as the session uses it: empty stays empty, a relative one is taken from
// the configuration file's folder.
std::string FromConfigFolder(const COVProductConfig& config, const std::string& folder) {
    const std::string given(ov::Trim(folder));
    if (given.empty() || ov::IsAbsolutePath(given)) return given;
    // With the configuration in "/app/conf/a.cfg", the folder "temp" becomes "/app/conf/temp".
    return ov::JoinPath(ov::DirName(config.m_cfgFileName), given);
}

}  // namespace

uint16_t COVModel::InitDirMgr(COVProductConfig* config) {
    if (!config) return Fail(OVMSG_DIR_MISSING);
    std::string root(ov::Trim(config->m_clientRootDir));
    // An empty root means the configuration file's own folder; FromConfigFolder alone would leave
    // it empty.
    root = root.empty() ? ov::DirName(config->m_cfgFileName) : FromConfigFolder(*config, root);
    const std::string temp = FromConfigFolder(*config, config->m_tempDir);
    const std::string reports = FromConfigFolder(*config, config->m_reportsDir);
    const std::string users = FromConfigFolder(*config, config->m_sharedModeUsersDir);
    if (m_dirMgr.Init(root.c_str(), GetLanguage().c_str(), config->m_bDocked, temp.c_str(), reports.c_str(),
                      users.c_str(), config->m_cdfName.c_str()))
        return 0;
    CopyErrorMsg(&m_dirMgr);
    // A failure must not return 0, which callers take as success, so a missing code is replaced.
    return GetErrorCode() ? GetErrorCode() : Fail(OVMSG_DIR_MISSING);
}

uint16_t COVModel::Load(COVProductConfig* config) {
    // This also stops a null config before it is dereferenced below.
    if (uint16_t status = InitDirMgr(config)) return status;
    std::string repository = config->m_cdfName;
    m_dirMgr.FormClientFile(repository, COVDirectoryMgr::ObjectsDir);
    SetRepositoryFileName(repository);
    if (uint16_t status = COVModelPhysDef::Load(config)) return status;
    if (uint16_t status = InitScripting()) return status;
    m_bHoldExportConnection = config->m_bHoldExportOdbcConnection;
    if (uint16_t status = InitPreferences()) return Fail(status);
    ClearErrorMsg();
    return 0;
}

uint16_t COVModel::Login(LogonCallback logonCallback, OVSqlTextCallback sqlTextCallback) {
    // A version cached before this login may belong to another database, so InitSchemaVersion has
    // to read it afresh.
    m_strDbVersion.clear();
    if (uint16_t status = COVModelPhysDef::Login(std::move(logonCallback), sqlTextCallback)) return status;
    return CheckStartupVersions(this);
}
