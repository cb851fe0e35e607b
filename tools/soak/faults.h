// Faults the worker injects into the embedded-SQL layer under the database connector: the
// connector is given a table of the layer's calls that passes every call on, except the one
// planned to fail (the nth prepare, execute, cursor open, fetch or commit of an operation),
// which answers a failure without reaching the database. The same table holds the kill point:
// armed, the first write transaction that comes to its commit (or, by choice, its first write
// statement once run) stops the worker there, with the transaction open, for the soak to kill.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace soak {

enum class LayerCall { prepare, execute, open, fetch, commit };
const char* CallName(LayerCall call);
bool ParseCall(const std::string& name, LayerCall& call);

struct FaultPlan {
    LayerCall call = LayerCall::execute;
    int nth = 1;
};

class FaultLayer {
public:
    // Gives the connector library (loaded by its plain name from the program folder) the
    // layer's table with the faults; false with error.
    static bool Install(std::string& error);

    // A new operation: the counts start again, with the plan (none: no fault).
    static void BeginOp(std::optional<FaultPlan> plan);
    // Whether the plan of the operation fired.
    static bool Fired();
    // Told when a planned fault fires.
    static void OnFired(std::function<void(const FaultPlan&)> hook);

    // Arms the kill point: atCommit stops at the commit of a write transaction, otherwise right
    // after its first write statement ran. stop is called there and never returns.
    static void ArmKill(bool atCommit, std::function<void()> stop);
    static bool KillArmed();
};

// The faults a test plants to show that a check finds each (none in a real run): in the layer,
// "dropped-log-row" (every fourth transaction-log row answered written, not written),
// "guard-always-true" (an update's modification-number guard holds whatever the row's number),
// "false-conflict" (every tenth guarded update of an account answered as changing no row,
// without running), "write-outage" (every update fails); in the engine, "refused-change-kept"
// (a change refused as a conflict stays pending, for a later write) and "child-on-old-parent"
// (a parent's move leaves its children on the old rows). False with error for another name.
bool PlantFault(const std::string& name, std::string& error);
inline const char* const kPlantedFaults[] = {"dropped-log-row",     "guard-always-true",  "false-conflict",
                                             "write-outage",        "refused-change-kept", "child-on-old-parent"};

}  // namespace soak
