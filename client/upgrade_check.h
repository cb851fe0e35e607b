// The hand-over to the upgrade wizard in the program folder: "upgwiz.ucf" not empty means an
// upgrade is waiting, "orvnupg" is the installed wizard, "orvnupg1" the working copy started and
// "orvnupg2" a newly delivered one that replaces the working copy.
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* kUpgradeConfigName = "upgwiz.ucf";
inline constexpr const char* kUpgradeWizardName = "orvnupg";
inline constexpr const char* kUpgradeWorkingName = "orvnupg1";
inline constexpr const char* kUpgradeDeliveredName = "orvnupg2";
inline constexpr uint16_t kMsgUpgradeWaiting = 21769, kMsgUpgradeNotStarted = 21770;

// A program file that only the folder's owner can have put there: a regular file (not a symbolic
// link) owned by the owner of folder and writable by nobody else, in folder, itself writable by
// nobody but its owner.
bool OVIsTrustedProgramFile(const std::string& folder, const std::string& name);

// The working copy made from the installed wizard when missing, then started from its absolute
// path with "/p" and this process's id, nothing inherited, not waited for: non-zero when started.
int LaunchUpgradeWizard(const std::string& programFolder);
