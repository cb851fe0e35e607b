// The simulated phone behind COVTDevManager: a few call commands with states by call state, the
// settings record from the settings file, the directory numbers from the configuration file,
// and a script there that rings a call at a chosen idle step and asks for a screen pop.
//
// Configuration file lines (key=value, '#' starts a comment): DN=<number> (one per number,
// the first is current), Ring=<idle step>, Caller=<number>, Find=<find name>,
// Preset=<field>:<value>, Journal=<file> (each driver start and stop, command, number selection
// and log-on is appended to it as a line; a relative name is taken from the file's folder), FailStart=<n>
// (the n-th driver start fails). Settings file lines: the record's fields by name.
#include <cstdlib>
#include <fstream>
#include <string>

#include "outside/ctimgr/ctimgr.h"

namespace {

// Ids the client passes back to UpdateCommandUI, GetCommandTip and ExecuteCommand. A new command
// needs a row in kCommands and a case in both switches. Zero must stay unused, because
// GetCommandId returns it for an unknown method.
enum : uint32_t {
    kMake = 11150,
    kAnswer = 11151,
    kRelease = 11152,
    kHold = 11153,
    kRetrieve = 11154,
    kAcdLogin = 11155,
};

struct Command {
    uint32_t id;
    const char* method;
    const char* tip;
    const char* menu;
};
// Row order is menu order, since FillMenu copies the rows as they stand. Method names are compared
// exactly, including case, and the & marks the menu mnemonic.
constexpr Command kCommands[] = {
    {kMake, "MakeCall", "Make a call", "&Make Call"},
    {kAnswer, "AnswerCall", "Answer the ringing call", "&Answer Call"},
    {kRelease, "DropCall", "Release the call", "&Release Call"},
    {kHold, "HoldCall", "Put the call on hold", "&Hold Call"},
    {kRetrieve, "RetrieveCall", "Retrieve the held call", "Re&trieve Call"},
    {kAcdLogin, "AcdLogin", "Log on to the call distributor", "&Log On"},
};

enum class Call { idle, ringing, connected, held };

// Stripping \r lets files with CRLF line ends read the same as others. The npos test must come
// before substr, which would throw for a text made only of blanks.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r"), end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// key=value lines; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits, so a value may contain more of them:
        // "Preset=Note:a=b" gives the key "Preset" and the value "Note:a=b". Lines without one are
        // passed over silently.
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return true;
}

// Text that does not start with a number gives 0, which for Ring and FailStart means the event
// does not happen.
int ToInt(const std::string& text) { return std::atoi(text.c_str()); }

// With file "/cfg/phone.ini" and name "log.txt" the last slash is at 4, so the result is
// "/cfg/log.txt". An empty name stays empty, which keeps the journal off.
std::string FromFolderOf(const std::string& file, const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

}  // namespace

// Two fields steer the phone: m_running gates the commands and the idle steps, and m_call decides
// which call command has an effect. ExecuteCommand, OnIdle and StopDriver are the places that move
// m_call. Initialize and LoadSettings belong before StartDriver, which reads the simulation flag
// and the scripted failure.
class COVTDevManager : public CTIDeviceManager {
    OV_DECLARE_DYNCREATE(COVTDevManager)
public:
    static constexpr int16_t kErrNoConfig = 1, kErrNoDriver = 2, kErrNoDN = 3, kErrNotRunning = 4, kErrNoLine = 5;

    void Initialize(void*, CTIFindCallback find, void* findContext, const std::string& language,
                    int simulation) override {
        m_find = find;
        m_findContext = findContext;
        m_language = language;
        m_simulation = simulation;
    }

    // Only an unreadable configuration file is a failure; a missing settings file leaves the
    // record as it was and still returns 0. DN lines accumulate, while for the other single-value
    // keys the last line wins.
    int16_t LoadSettings(const std::string& settingsFile, const std::string& configFile, int readFile) override {
        std::vector<std::pair<std::string, std::string>> lines;
        if (!ReadLines(configFile, lines)) return Fail(kErrNoConfig, "The configuration file cannot be read.");
        for (auto& [key, value] : lines) {
            if (key == "DN") m_dns.push_back(value);
            else if (key == "Ring") m_ringAt = ToInt(value);
            else if (key == "Caller") m_caller = value;
            else if (key == "Find") m_findName = value;
            else if (key == "Journal") m_journal = FromFolderOf(configFile, value);
            else if (key == "FailStart") m_failStartAt = ToInt(value);
            else if (key == "Preset") {
                // The first colon separates field from value, so "Time:10:30" presets Time to
                // "10:30". An entry without a colon is dropped.
                size_t colon = value.find(':');
                if (colon != std::string::npos) m_presets[value.substr(0, colon)] = value.substr(colon + 1);
            }
        }
        if (!m_dns.empty()) m_current = m_dns.front();
        // Without the read-file flag the record keeps its defaults.
        lines.clear();
        if (readFile && ReadLines(settingsFile, lines)) {
            for (auto& [key, value] : lines) {
                if (key == "Reserved1") m_settings.reserved1 = ToInt(value);
                else if (key == "Reserved2") m_settings.reserved2 = ToInt(value);
                else if (key == "ActivateMain") m_settings.activateMain = ToInt(value);
                else if (key == "ScreenPop") m_settings.screenPop = ToInt(value);
                else if (key == "SoundPlay") m_settings.soundPlay = ToInt(value);
                else if (key == "Context") m_settings.context = ToInt(value);
                else if (key == "AutoAcdLogin") m_settings.autoAcdLogin = ToInt(value);
                else if (key == "SoundFile") m_settings.soundFile = value;
            }
        }
        return 0;
    }

    int16_t StartDriver(const std::string& driver) override {
        // The simulator needs no driver; a real one must be named.
        if (!m_simulation && driver.empty()) return Fail(kErrNoDriver, "No device driver is named.");
        // Attempts count from 1 and include the failed one, but not those refused above for a
        // missing name. With FailStart=2 the first start works, the second fails and the third
        // works again; the default 0 cannot match.
        if (++m_starts == m_failStartAt) {
            Journal("StartDriver " + driver + " failed");
            return Fail(kErrNoLine, "The line did not answer.");
        }
        m_running = true;
        Journal("StartDriver " + driver);
        return 0;
    }
    void SetEditWindow(void* window) override { m_editWindow = window; }
    // Dropping the call to idle here means a later start does not find a ringing or held call from
    // the previous run.
    void StopDriver() override {
        Journal("StopDriver");
        m_running = false;
        m_call = Call::idle;
    }

    uint32_t GetCommandId(const std::string& method) override {
        for (auto& command : kCommands)
            if (method == command.method) return command.id;
        return 0;
    }

    // The conditions repeat the state checks of ExecuteCommand, so a command shown as enabled also
    // has an effect; change both together. An unknown id ends up disabled.
    void UpdateCommandUI(uint32_t id, CTICommandUI& ui, int) override {
        bool on = false;
        switch (id) {
            case kMake: on = m_running && m_call == Call::idle; break;
            case kAnswer: on = m_running && m_call == Call::ringing; break;
            case kRelease: on = m_running && (m_call == Call::connected || m_call == Call::held); break;
            case kHold: on = m_running && m_call == Call::connected; break;
            case kRetrieve: on = m_running && m_call == Call::held; break;
            // Log-on does not depend on the call state, and it is the one command that carries a
            // check mark.
            case kAcdLogin:
                on = m_running;
                ui.SetCheck(m_loggedOn ? 1 : 0);
                break;
            default: break;
        }
        ui.Enable(on ? 1 : 0);
    }

    void GetCommandTip(uint32_t id, std::string& tip) override {
        // Clearing first gives an unknown id an empty tip instead of the caller's old text.
        tip.clear();
        for (auto& command : kCommands)
            if (command.id == id) tip = command.tip;
    }

    // The journal line is written before the running check, so a command given to a stopped phone
    // is recorded too. An id outside the table is recorded as its number.
    void ExecuteCommand(uint32_t id) override {
        std::string asked = std::to_string(id);
        for (auto& command : kCommands)
            if (command.id == id) asked = command.method;
        Journal("Execute " + asked);
        if (!m_running) return;
        switch (id) {
            case kMake:
                if (m_call == Call::idle) m_call = Call::connected;
                break;
            case kAnswer:
                if (m_call == Call::ringing) {
                    // The state changes before the callback, so a client that asks for command
                    // states from inside it already sees a connected call.
                    m_call = Call::connected;
                    if (m_settings.screenPop && m_find && !m_findName.empty()) {
                        auto presets = m_presets;
                        // emplace does not overwrite, so a Phone preset from the configuration
                        // file takes precedence over the caller's number. The copy keeps that
                        // number out of m_presets and so out of later pops.
                        if (!m_caller.empty()) presets.emplace("Phone", m_caller);
                        m_find(m_findContext, m_findName, presets);
                    }
                }
                break;
            case kRelease:
                if (m_call == Call::connected || m_call == Call::held) m_call = Call::idle;
                break;
            case kHold:
                if (m_call == Call::connected) m_call = Call::held;
                break;
            case kRetrieve:
                if (m_call == Call::held) m_call = Call::connected;
                break;
            // The status can be ignored, since the only failure of AcdLogin is a stopped phone and
            // that was ruled out above. The journal gets two lines, one for the command and one
            // for the log-on.
            case kAcdLogin: AcdLogin(); break;
            default: break;
        }
    }

    // Appends to the caller's items, unlike GetDNList, which replaces the list.
    void FillMenu(std::vector<std::pair<uint32_t, std::string>>& items, int) override {
        for (auto& command : kCommands) items.emplace_back(command.id, command.menu);
    }

    // The pointer refers to a member, so it is valid only as long as this object lives.
    const std::vector<CTIAccelerator>* GetAccelerators() override { return &m_accelerators; }

    int OnIdle(long) override {
        if (!m_running) return 0;
        ++m_idleSteps;
        // The test is for equality, so the scripted call has one chance: with Ring=3 it rings at
        // the third idle step counted while running, and if a call is up at that moment it does
        // not ring later. The count carries on over a stop and restart.
        if (m_ringAt > 0 && m_idleSteps == m_ringAt && m_call == Call::idle) m_call = Call::ringing;
        return 0;
    }

    void EndSession() override { StopDriver(); }

    // A zero flag replaces the whole record, so the caller should pass one obtained with get set
    // and then edited. A new screenPop value takes effect at the next answered call.
    void ExchangeSettings(CTISettings& settings, int get) override {
        if (get) settings = m_settings;
        else m_settings = settings;
    }

    void GetDNList(std::vector<std::string>& list, std::string& current) override {
        list = m_dns;
        current = m_current;
    }

    // An unknown number leaves the current one selected; the request is journaled either way.
    int16_t SelectDN(const std::string& dn) override {
        Journal("SelectDN " + dn);
        for (auto& known : m_dns)
            if (known == dn) {
                m_current = dn;
                return 0;
            }
        return Fail(kErrNoDN, "The directory number is not offered.");
    }

    int16_t AcdLogin() override {
        if (!m_running) return Fail(kErrNotRunning, "The phone is not started.");
        Journal("AcdLogin " + m_current);
        m_loggedOn = true;
        return 0;
    }

    // Success does not clear the text, so it has meaning only right after a failing status.
    std::string GetLastError() override { return m_error; }

private:
    void Journal(const std::string& line) {
        if (m_journal.empty()) return;
        // The temporary stream opens, appends and closes within this statement, so each line is in
        // the file before the call goes on. A file that cannot be opened is ignored.
        std::ofstream(m_journal, std::ios::app) << line << "\n";
    }
    // Stores the text for GetLastError and hands the status back, so that a caller can fail in one
    // return statement.
    int16_t Fail(int16_t status, const char* text) {
        m_error = text;
        return status;
    }

    CTIFindCallback m_find = nullptr;
    void* m_findContext = nullptr;
    void* m_editWindow = nullptr;
    std::string m_language;
    int m_simulation = 0;
    bool m_running = false, m_loggedOn = false;
    Call m_call = Call::idle;
    long m_idleSteps = 0, m_ringAt = 0;
    int m_starts = 0, m_failStartAt = 0;
    std::vector<std::string> m_dns;
    std::string m_current, m_caller, m_findName, m_error, m_journal;
    std::map<std::string, std::string> m_presets;
    CTISettings m_settings;
    std::vector<CTIAccelerator> m_accelerators = {{0x76, kMake}, {0x77, kAnswer}, {0x78, kRelease}};
};

OV_IMPLEMENT_DYNCREATE(COVTDevManager, ov::Object)
