// The client's automation server on the session bus: the name it owns while the configuration
// switches automation on, the factories served under it, the objects handed to callers (each at
// a path of its own, ended by its Release or its caller's end), and the application lock that
// keeps the program running while an automation object lives.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/bus.h"

class COVMainWindow;

inline constexpr const char* kOVAutomationBusName = "OrvaneAppServer.ApplicationObject";
inline constexpr const char* kOVApplicationFactoryPath = "/ApplicationObject";
// The factories' one method: the path of a new object, which belongs to the caller.
inline constexpr const char* kOVFactoryMethod = "CreateObject";

// Start-up's registration step: owns the bus name and serves every factory. False when the bus
// cannot be reached or another client owns the name: automation stays off, the reason logged.
bool OVRegisterAutomationServer();
// Every factory and handed-out object unserved, the name released.
void OVRevokeAutomationServer();
bool OVAutomationServerRunning();
// Where the server's reasons are told (standard error unless set; the bus's refusals too).
void OVSetAutomationLog(ovui::SessionBus::Log log);

// Serves a factory at path: each CreateObject call runs make for its caller, which answers the
// new object's path, or an error reply.
bool OVServeAutomationFactory(const std::string& path, const std::string& interface,
                              std::function<ovui::BusReply(const std::string& caller)> make, std::string& error);

// Hands an object to caller: served at base + "/" + a counter with methods and a Release method
// added; release runs once, when the caller calls Release or leaves the bus, or at the server's
// end. The new path, or empty (release already run) when the bus refused it.
std::string OVHandOutObject(const std::string& base, const std::string& interface, std::vector<ovui::BusMethod> methods,
                            const std::string& caller, std::function<void()> release);
// The objects handed out and not yet released.
size_t OVHandedOutCount();

// The application lock: while held, the main window's close only hides it, and the last unlock
// after such a close ends the program.
void OVLockApp();
void OVUnlockApp();
int OVAppLockCount();
// The main window's close: true (the window hidden) when automation objects keep the program.
bool OVAutomationKeepsRunning(COVMainWindow& main);
