// The one place where the client obtains the user name and password of a data source. Start-up
// calls it first (command line or logon dialog); the data manager then calls it for the main
// data source (the remembered credentials) and again after each refused connection (the dialog
// again, without the data-source choice). Before it returns it adapts the credentials to the data
// source's Docked setting.
#pragma once
#include <string>

class COVProductConfig;

// The callback's parameters as the data manager's logon callback has them: user name and
// password in and out, force (start over, never from the command line), two texts not read,
// the upper-cased flag out and the client root folder out. 0 when the user cancelled.
int OVLogonCallback(std::string& user, std::string& password, int force, const std::string& connectString,
                    const std::string& extra, int& upperCased, std::string& rootFolder);

// The process-wide state the callback keeps over its calls.
struct OVLogonState {
    int phase = 0;           // 0 nothing obtained; 1 first call done; 2 and more: retries
    std::string user;        // remembered by the first call
    std::string password;    // as entered; wiped once the login has taken it
    int lastAnswer = 1;      // 1 OK (or no dialog yet), 2 cancelled
    int relogonInProgress = 0;
};
OVLogonState& OVGetLogonState();
// The configuration the callback reads and writes (the program's one); null: none.
void OVSetLogonConfig(COVProductConfig* config);
// Wipes the remembered password and the configuration's password: the login has taken them.
void OVWipeLogonSecrets();
// A fresh state (phase 0, nothing remembered), for a new start.
void OVResetLogonState();

// The key the one-way password scrambling uses: the configuration file's [Orvane] PasswordKey,
// else the built-in default.
std::string OVPasswordKey(const COVProductConfig& config);
