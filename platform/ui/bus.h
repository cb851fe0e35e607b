// Objects served on the user's session message bus, on the user-interface thread: a well-known
// name owned, methods by name at object paths, and the end of a caller told when it leaves the
// bus. Only callers of the process's own user are served, and an object that belongs to a
// connection answers only that one; another caller is answered with an error and logged. While a
// method runs (it may run a modal loop, in which other calls and the ends of callers arrive),
// what must wait for the calls to return waits (AfterCalls). No Qt type appears here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ovui {

struct BusPath {
    std::string path;
    bool operator==(const BusPath&) const = default;
};
// What a variant argument held when it was neither a text nor a list of texts: its signature.
struct BusOther {
    std::string signature;
    bool operator==(const BusOther&) const = default;
};
// One argument or result; the bus types are b, n, i, s, as and o (and v, given as its content).
using BusValue = std::variant<bool, int16_t, int32_t, std::string, std::vector<std::string>, BusPath, BusOther>;

struct BusCall {
    std::string caller;          // the caller's unique name
    std::vector<BusValue> args;  // in the method's order, as its in-signature gives them
};

struct BusReply {
    BusReply() = default;
    BusReply(std::vector<BusValue> values) : results(std::move(values)) {}
    static BusReply Error(std::string name, std::string text) {
        BusReply reply;
        reply.errorName = std::move(name);
        reply.errorText = std::move(text);
        return reply;
    }

    std::vector<BusValue> results;  // as the method's out-signature gives them
    std::string errorName;          // when set, an error answer with errorText instead
    std::string errorText;
};

struct BusMethod {
    std::string name;
    std::string in;   // signature of the arguments, of b n i s as o v
    std::string out;  // signature of the results, the same types; a v result wraps its value
    std::function<BusReply(const BusCall&)> run;
};

// Every function on the user-interface thread, with the platform application made.
class SessionBus {
public:
    using Log = std::function<void(const std::string&)>;

    // Connects on first use; false with the reason when there is no session bus.
    static bool Connected(std::string& error);
    // The well-known name for this process; false with the reason when another process owns it
    // (nothing is queued) or the bus cannot be reached.
    static bool OwnName(const std::string& name, std::string& error);
    static void ReleaseName(const std::string& name);
    // Serves the methods of interface at path. A call of another method, or with arguments of
    // other types, is answered with the bus's standard error. With owner (a unique name) only
    // that connection is answered; any other gets AccessDenied. False when the path is served.
    static bool Serve(const std::string& path, const std::string& interface, std::vector<BusMethod> methods,
                      std::string& error, const std::string& owner = {});
    // No-op for a path not served; may be called from a method of that path.
    static void Unserve(const std::string& path);
    // gone runs once, on this thread, when caller (a unique name) has left the bus (at once when
    // it has already left). The id for Unwatch; the watch ends when gone has run.
    static int WatchCaller(const std::string& caller, std::function<void()> gone);
    static void Unwatch(int id);

    // The methods running now: more than one while a call runs inside another's nested loop.
    static int CallsRunning();
    // Runs fn now when no method runs, else once the last running one has returned (after its
    // answer is sent), in the order asked.
    static void AfterCalls(std::function<void()> fn);

    // Where refusals are told (standard error unless set).
    static void SetLog(Log log);
    // Tests: the user number a caller must have; the process's own when never set or after -1.
    static void SetServedUser(int64_t uid);
};

}  // namespace ovui
