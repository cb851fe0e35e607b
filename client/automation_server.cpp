#include "client/automation_server.h"

#include <cstdio>
#include <map>

#include "client/main_window.h"
#include "client/ole_automation.h"
#include "client/product_configurator.h"
#include "client/velmor_app.h"

namespace {

struct HandedOutObject {
    std::string caller;
    int watch = 0;
    std::function<void()> release;
};

struct AutomationServerState {
    bool running = false;
    std::vector<std::string> factories;
    std::map<std::string, HandedOutObject> objects;
    unsigned long long nextObject = 1;  // paths are counters: no address crosses the bus
    int locks = 0;
    bool closedByUser = false;
    ovui::SessionBus::Log log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
};

AutomationServerState& AutomationServer() {
    static AutomationServerState state;
    return state;
}

// The object's end, once: no longer served, its caller no longer watched for it, and its release
// once no method of any object runs (one of them may be the object's own, running a modal loop
// in which its caller left). The path is a copy: the entry it may come from goes here.
void EndHandedOut(std::string path) {
    AutomationServerState& server = AutomationServer();
    auto it = server.objects.find(path);
    if (it == server.objects.end()) return;
    HandedOutObject object = std::move(it->second);
    server.objects.erase(it);
    ovui::SessionBus::Unserve(path);
    ovui::SessionBus::Unwatch(object.watch);
    if (object.release) ovui::SessionBus::AfterCalls(std::move(object.release));
}

}  // namespace

void OVSetAutomationLog(ovui::SessionBus::Log log) {
    AutomationServer().log = log ? log : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    ovui::SessionBus::SetLog(std::move(log));
}

bool OVServeAutomationFactory(const std::string& path, const std::string& interface,
                              std::function<ovui::BusReply(const std::string& caller)> make, std::string& error) {
    ovui::BusMethod create{kOVFactoryMethod, "", "o", [make](const ovui::BusCall& call) { return make(call.caller); }};
    if (!ovui::SessionBus::Serve(path, interface, {std::move(create)}, error)) return false;
    AutomationServer().factories.push_back(path);
    return true;
}

bool OVRegisterAutomationServer() {
    AutomationServerState& server = AutomationServer();
    if (server.running) return true;
    std::string error;
    if (!ovui::SessionBus::OwnName(kOVAutomationBusName, error)) {
        server.log("automation stays off: " + error);
        return false;
    }
    server.running = true;
    // Every factory of the program.
    if (!OVServeApplicationFactory(error) || !OVServeProductConfigurator(error)) {
        server.log("automation stays off: " + error);
        OVRevokeAutomationServer();
        return false;
    }
    return true;
}

void OVRevokeAutomationServer() {
    AutomationServerState& server = AutomationServer();
    while (!server.objects.empty()) EndHandedOut(server.objects.rbegin()->first);
    for (const std::string& path : server.factories) ovui::SessionBus::Unserve(path);
    server.factories.clear();
    if (server.running) ovui::SessionBus::ReleaseName(kOVAutomationBusName);
    server.running = false;
}

bool OVAutomationServerRunning() { return AutomationServer().running; }

std::string OVHandOutObject(const std::string& base, const std::string& interface, std::vector<ovui::BusMethod> methods,
                            const std::string& caller, std::function<void()> release) {
    AutomationServerState& server = AutomationServer();
    const std::string path = base + "/" + std::to_string(server.nextObject++);
    methods.push_back({"Release", "", "", [path](const ovui::BusCall&) {
                           EndHandedOut(path);
                           return ovui::BusReply{};
                       }});
    std::string error;
    // The object answers only the connection it was made for.
    if (!ovui::SessionBus::Serve(path, interface, std::move(methods), error, caller)) {
        server.log("automation: " + error);
        if (release) release();
        return {};
    }
    server.objects[path] = {caller, 0, std::move(release)};
    server.objects[path].watch = ovui::SessionBus::WatchCaller(caller, [path] { EndHandedOut(path); });
    return path;
}

size_t OVHandedOutCount() { return AutomationServer().objects.size(); }

void OVLockApp() { ++AutomationServer().locks; }

void OVUnlockApp() {
    AutomationServerState& server = AutomationServer();
    if (server.locks > 0 && --server.locks == 0 && server.closedByUser) {
        // The program ends once no method runs: what callers still hold goes before the model it
        // reaches, then the window the user closed.
        ovui::SessionBus::AfterCalls([] {
            AutomationServerState& now = AutomationServer();
            if (now.locks > 0 || !now.closedByUser) return;
            now.closedByUser = false;
            OVRevokeAutomationServer();
            if (COVMainWindow* main = OVGetMainWindow(); main && ovui::Window::isWindow(main->id())) main->destroy();
        });
    }
}

int OVAppLockCount() { return AutomationServer().locks; }

bool OVAutomationKeepsRunning(COVMainWindow& main) {
    AutomationServerState& server = AutomationServer();
    if (server.locks == 0) return false;
    main.show(ovui::SW_HIDE);
    server.closedByUser = true;
    return true;
}
