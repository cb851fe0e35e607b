// An outside program's side of the session bus for the tests (bus.h serves the other side): a connection of its own,
// method calls made with bus messages while this thread keeps serving (the client's objects answer on it), and the
// bus's own questions. No Qt type appears here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/bus.h"

namespace bustest {

struct BusAnswer {
    bool error = false;  // an error answer, or none in time
    std::string errorName, errorText;
    std::vector<ovui::BusValue> results;  // a variant result given as its content

    // The last result as a status; -32768 when it is not one.
    int16_t Status() const;
    std::string Text(size_t i = 0) const;
    std::string Path(size_t i = 0) const;
    bool Flag(size_t i = 0) const;
};

class BusPeer {
public:
    // A connection of its own, named name within this process.
    explicit BusPeer(std::string name);
    // Disconnects: the bus tells the peer's end to whoever watches it.
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool Connected() const;
    // Calls method of service at path; args as signature gives them (b n i s as o, and v: the
    // value given, wrapped in a variant). Waits at most 20 seconds, serving this thread's events.
    BusAnswer Call(const std::string& service, const std::string& path, const std::string& iface,
                   const std::string& method, const std::string& signature = {},
                   const std::vector<ovui::BusValue>& args = {});
    // Sends the call now; the function returned waits for its answer as Call does.
    std::function<BusAnswer()> CallLater(const std::string& service, const std::string& path, const std::string& iface,
                                         const std::string& method, const std::string& signature = {},
                                         const std::vector<ovui::BusValue>& args = {});
    bool NameOwned(const std::string& name);
    bool OwnName(const std::string& name);
    void ReleaseName(const std::string& name);

    // Serves this thread's events until done holds, at most ms milliseconds; done's last answer.
    static bool ServeUntil(const std::function<bool()>& done, int ms = 5000);

private:
    std::string m_name;
};

}  // namespace bustest
