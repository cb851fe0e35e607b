/*
 * Decides at start-up whether the client goes on or gives way to an upgrade wizard in its program
 * folder. CheckUpgrade first moves a delivered wizard over the working copy, then looks for a
 * non-empty upgrade file and, if there is one, calls LaunchUpgradeWizard. Both use
 * OVIsTrustedProgramFile before they accept a file. A non-zero result of CheckUpgrade makes
 * InitInstance end the start.
 */
#include "client/upgrade_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "client/client_messages.h"
#include "client/velmor_app.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/ui/message_box.h"

namespace {

// With lstat a symbolic link counts as existing even when its target is missing, so the link is
// then examined instead of being taken for an absent file.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

}  // namespace

bool OVIsTrustedProgramFile(const std::string& folder, const std::string& name) {
    struct stat dir {};
    struct stat file {};
    // Whoever can write to the folder can swap the files in it, so the folder's own mode is tested
    // before the file's.
    if (lstat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || (dir.st_mode & kOthersWrite)) return false;
    if (lstat(ov::JoinPath(folder, name).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    return file.st_uid == dir.st_uid && !(file.st_mode & kOthersWrite);
}

int LaunchUpgradeWizard(const std::string& programFolder) {
    const std::string working = ov::JoinPath(programFolder, kUpgradeWorkingName);
    if (!Exists(working)) {
        if (!OVIsTrustedProgramFile(programFolder, kUpgradeWizardName)) return 0;
        std::error_code error;
        // The error_code overload reports a failed copy as a return of 0 instead of an exception.
        std::filesystem::copy_file(ov::JoinPath(programFolder, kUpgradeWizardName), working,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) return 0;
    }
    // This covers a working copy that was already there as well as one just made above.
    if (!OVIsTrustedProgramFile(programFolder, kUpgradeWorkingName)) {
        std::clog << "orvane: " << "the upgrade wizard " + working + " is not a safe program file" << "\n";
        return 0;
    }
    std::string error;
    std::unique_ptr<ov::ChildProcess> wizard =
        ov::ChildProcess::Start(working, {working, "/p", std::to_string(long(getpid()))}, error);
    if (!wizard) std::clog << "orvane: " << "the upgrade wizard did not start: " + error << "\n";
    return wizard ? 1 : 0;
}

int COVVelmorApp::CheckUpgrade() {
    if (s_bSkipUpgradeCheck) return 0;
    const std::string& folder = m_strProgramFolder;
    const std::string working = ov::JoinPath(folder, kUpgradeWorkingName);
    const std::string delivered = ov::JoinPath(folder, kUpgradeDeliveredName);
    // 1. A delivered wizard becomes the working copy, only when it is safe to run later.
    if (Exists(delivered)) {
        if (!OVIsTrustedProgramFile(folder, kUpgradeDeliveredName)) {
            std::clog << "orvane: " << "the delivered wizard " + delivered + " is not a safe program file" << "\n";
            OVShowMessage(kMsgUpgradeNotStarted, {}, ovui::MB_OK);
            return 1;
        }
        if (Exists(working) && unlink(working.c_str()) != 0) return 1;
        if (std::rename(delivered.c_str(), working.c_str()) != 0) return 1;
    }
    // 2. A waiting upgrade hands over to the wizard; an empty file is no upgrade.
    const std::string config = ov::JoinPath(folder, kUpgradeConfigName);
    struct stat st {};
    if (stat(config.c_str(), &st) == 0) {
        if (st.st_size != 0) {
            OVShowMessage(kMsgUpgradeWaiting, {}, ovui::MB_OK);
            if (!LaunchUpgradeWizard(folder)) OVShowMessage(kMsgUpgradeNotStarted, {}, ovui::MB_OK);
            return 1;
        }
        // An empty file is deleted and the start goes on to return 0.
        unlink(config.c_str());
    }
    return 0;
}
