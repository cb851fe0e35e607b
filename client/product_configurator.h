// The product configurator's automation object: a thin facade over the running configurator
// session (COVModelConfig) that the outside configurator program drives while the link waits for
// it. Every object shares one session and one position of the context walk; without a session
// every method answers FALSE (or 0) with status -1.
#pragma once
#include <cstdint>
#include <string>

class COVOleProductConfiguratorInterface {
public:
    COVOleProductConfiguratorInterface();
    ~COVOleProductConfiguratorInterface();
    COVOleProductConfiguratorInterface(const COVOleProductConfiguratorInterface&) = delete;
    COVOleProductConfiguratorInterface& operator=(const COVOleProductConfiguratorInterface&) = delete;

    // Whether the object was made while a session ran (it then holds the application lock).
    bool IsAutomationEnabled() const { return m_bAutomation; }

    // Ends the session with accepted; the link's result, FALSE without a session.
    int ConfigurationDone(int accepted);
    int GetModelName(std::string& name, int16_t& status);
    // The next model attribute (first restarts the walk, which all objects share).
    int GetOrvaneContextInfo(int first, std::string& key, std::string& value, int16_t& status);
    int16_t GetOrvaneInitialLineItemCount();
    int GetOrvaneInitialLineItem(int first, std::string& product, std::string& config, std::string& quantity,
                                 std::string& rowId, int16_t& status);
    // Hands a configured line to the session; TRUE for line statuses 101 to 105 (105 is not
    // stored), FALSE otherwise, the line handed on all the same. The status stays -1.
    int SetOrvaneLineItem(int valid, int16_t lineStatus, const std::string& product, const std::string& config,
                          const std::string& quantity, const std::string& rowId, const std::string& errorText,
                          int16_t& status);
    int IsVerifyMode();

private:
    bool m_bAutomation = false;
    bool m_bLocked = false;
};

// The configurator's factory on the session bus, served under the automation server's name at
// kConfiguratorPath: its CreateObject hands the caller an object of this class at a path of its
// own, ended by its Release or the caller's end. False with the reason when the bus refuses.
inline constexpr const char* kConfiguratorPath = "/OrvaneProductConfigurator";
inline constexpr const char* kConfiguratorInterface = "OrvaneAppServer.ProductConfigurator";
bool OVServeProductConfigurator(std::string& error);
