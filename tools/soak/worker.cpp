#include "tools/soak/worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "platform/core/console.h"
#include "platform/core/file.h"
#include "platform/core/run_loop.h"
#include "platform/core/text.h"
#include "tools/soak/dice.h"
#include "tools/soak/faults.h"
#include "tools/soak/generator.h"
#include "tools/soak/journal.h"
#include "tools/soak/sample_model.h"

namespace soak {

namespace {

// Business objects and components are counted: each pointer holds one reference.
template <class T>
struct Releaser {
    void operator()(T* obj) const {
        if (obj) obj->Release();
    }
};
using BusObjPtr = std::unique_ptr<COVBusObj, Releaser<COVBusObj>>;
using BusCompPtr = std::unique_ptr<COVBusComp, Releaser<COVBusComp>>;

// The messages of an object's error stack, "[number] text", each after the other.
std::string FirstMessage(COVObjectBase& object) {
    std::string all;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; i < 4 && object.GetErrorMsg(i, number, text, more); ++i)
        all += (all.empty() ? "" : " ") + ("[" + std::to_string(number) + "] " + text);
    return all;
}

enum class Op {
    query,
    navigate,
    editAccount,
    editContact,
    newContact,
    newAccount,
    deleteContact,
    deleteAccount,
    associate,
    moveWithChildChange
};

const char* OpName(Op op) {
    switch (op) {
        case Op::query: return "query";
        case Op::navigate: return "navigate";
        case Op::editAccount: return "edit-account";
        case Op::editContact: return "edit-contact";
        case Op::newContact: return "new-contact";
        case Op::newAccount: return "new-account";
        case Op::deleteContact: return "delete-contact";
        case Op::deleteAccount: return "delete-account";
        case Op::associate: return "associate";
        case Op::moveWithChildChange: return "move-with-child-change";
    }
    return "?";
}

// How often each operation comes, in the order of Op.
const std::vector<int> kWeights = {14, 16, 20, 18, 10, 5, 9, 3, 8, 8};

// Ids that never named a row: plain, and texts that would change a statement made of them.
const char* const kNeverIds[] = {"9-NOSUCH", "0-ACC1' OR '1'='1", "東京-1", "", "0-CON1;", "1-ZZZZZZZZ"};

// The machine's monotonic clock in microseconds, the same for every process: the journals'
// times of the operations, which give the workers' interleaving.
std::string Now() {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// How an edit ends.
enum class Finish { write, undo, move };

// The session's SQL trace, when asked for: each statement after the op it belongs to.
std::FILE* g_trace = nullptr;
int g_traceOp = 0;
void TraceSql(const char* text) {
    if (g_trace) std::fprintf(g_trace, "-- op %d\n%s\n", g_traceOp, text ? text : "");
}

class Worker {
public:
    explicit Worker(const WorkerOptions& options) : m_o(options) {}
    ~Worker() {
        m_contacts.reset();
        m_accounts.reset();
        m_bo.reset();
        m_model.reset();
        m_config.reset();
    }

    int Run() {
        std::string error;
        if (!m_journal.Open(m_o.journal, error)) return Fail(error);
        if (!FaultLayer::Install(error)) return Fail(error);
        if (!m_o.plant.empty() && !PlantFault(m_o.plant, error)) return Fail(error);
        FaultLayer::OnFired([this](const FaultPlan& plan) {
            ++m_faults;
            Line({"F", std::to_string(m_op), CallName(plan.call), std::to_string(plan.nth)});
        });
        if (!Open(error)) return Fail(error);
        if (!MakeBusObj(error)) return Fail(error);
        Line({"S", std::to_string(m_o.worker), std::to_string(m_o.firstOp)});
        for (m_op = m_o.firstOp; m_op <= m_o.lastOp; ++m_op) {
            RunOp();
            std::printf("P %d %d %d\n", m_op, m_conflicts, m_faults);
            std::fflush(stdout);
        }
        Settle();
        std::printf("D\n");
        std::fflush(stdout);
        return 0;
    }

private:
    int Fail(const std::string& error) {
        std::fprintf(stderr, "soak worker %d: %s\n", m_o.worker, error.c_str());
        Line({"E", std::to_string(m_op), "-1", error});
        return 1;
    }

    void Line(const std::vector<std::string>& fields) { m_journal.Write(fields); }

    bool Open(std::string& error) {
        std::string readError;
        auto secret = ov::ReadFileBytes(m_o.passwordFile, readError);
        if (!secret) {
            error = readError;
            return false;
        }
        std::string password(ov::Trim(*secret));
        m_config = std::make_unique<COVProductConfig>();
        const std::string cfg = ov::JoinPath(m_o.root, "ORVANE.CFG");
        if (!m_config->ReadFile(cfg.c_str())) {
            error = "cannot read " + cfg + ": " + FirstMessage(*m_config);
            return false;
        }
        m_model = std::make_unique<COVModel>();
        if (m_model->Load(m_config.get()) != 0 || m_model->SetupDataSource() != 0) {
            error = "cannot load the application: " + FirstMessage(*m_model);
            return false;
        }
        auto logon = [password](std::string& user, std::string& entered, int, const std::string&, const std::string&,
                                int& flag, std::string&) {
            user = "ORVDEMO";
            entered = password;
            flag = 1;
            return 1;
        };
        if (!m_o.trace.empty()) g_trace = std::fopen(m_o.trace.c_str(), "a");
        const uint16_t status = m_model->Login(logon, g_trace ? &TraceSql : nullptr);
        ov::WipeSecret(password);
        if (status != 0) {
            error = "cannot log on: " + FirstMessage(*m_model);
            return false;
        }
        return true;
    }

    bool MakeBusObj(std::string& error) {
        m_contacts.reset();
        m_accounts.reset();
        m_bo.reset();
        COVBusObj* bo = nullptr;
        if (m_model->GetBusObj("Account", bo) != 0 || !bo) {
            error = "no business object Account: " + FirstMessage(*m_model);
            return false;
        }
        m_bo.reset(bo);
        COVBusComp* accounts = nullptr;
        COVBusComp* contacts = nullptr;
        if (bo->GetBusComp("Account", accounts) != 0 || !accounts || bo->GetBusComp("Contact", contacts) != 0 ||
            !contacts) {
            error = "no business components: " + FirstMessage(*bo);
            return false;
        }
        m_accounts.reset(accounts);
        m_contacts.reset(contacts);
        if (m_accounts->Execute(0, 0, 0) != 0) {
            error = "cannot query the accounts: " + FirstMessage(*m_accounts);
            return false;
        }
        m_accounts->Home();
        return true;
    }

    // --- One operation ---------------------------------------------------------------------------

    void RunOp() {
        Dice dice = Dice::ForOp(m_o.seed, m_o.worker, m_op);
        g_traceOp = m_op;
        // Only an operation that finds something to act on is drawn.
        std::vector<int> weights = kWeights;
        for (size_t i = 0; i < weights.size(); ++i)
            if (!CanAct(static_cast<Op>(i))) weights[i] = 0;
        Op op = static_cast<Op>(dice.Weighted(weights));
        if (m_o.killOp > 0 && m_op >= m_o.killOp) {
            // From here on every operation writes until the kill has come.
            if (!FaultLayer::KillArmed()) FaultLayer::ArmKill(m_o.killAtCommit, [this] { StopForKill(); });
            op = Op::editAccount;
        }
        std::optional<FaultPlan> plan;
        if (m_o.faultPercent > 0 && dice.Chance(m_o.faultPercent)) {
            static const LayerCall kCalls[] = {LayerCall::prepare, LayerCall::execute, LayerCall::open,
                                               LayerCall::fetch, LayerCall::commit};
            plan = FaultPlan{kCalls[dice.Pick(5)], 1 + dice.Pick(3)};
        }
        Line({"B", std::to_string(m_op), OpName(op), "", Now()});
        if (plan) Line({"P", std::to_string(m_op), CallName(plan->call), std::to_string(plan->nth)});
        FaultLayer::BeginOp(plan);
        uint16_t status = 0;
        m_message.clear();
        switch (op) {
            case Op::query: status = Query(dice); break;
            case Op::navigate: status = Navigate(dice); break;
            case Op::editAccount: status = Edit(dice, *m_accounts, "Account"); break;
            case Op::editContact: status = Edit(dice, *m_contacts, "Contact"); break;
            case Op::newContact: status = NewContact(dice); break;
            case Op::newAccount: status = NewAccount(dice); break;
            case Op::deleteContact: status = Delete(dice, *m_contacts, "Contact"); break;
            case Op::deleteAccount: status = Delete(dice, *m_accounts, "Account"); break;
            case Op::associate: status = Associate(dice); break;
            case Op::moveWithChildChange: status = MoveWithChildChange(dice); break;
        }
        FaultLayer::BeginOp(std::nullopt);
        Settle();
        Line({"E", std::to_string(m_op), std::to_string(status), m_message, Now()});
        // Now and then the business object is made anew, as a view opened again does.
        if (m_op % 150 == 0 || m_broken) {
            std::string error;
            if (!MakeBusObj(error)) {
                // The session is left as it is; the next operations tell what became of it.
                Line({"X", std::to_string(m_op), "the business object cannot be made again: " + error});
            }
            m_broken = false;
        }
    }

    // Whether the component has a current record, after going to its first one if it had none.
    bool HasRow(COVBusComp& bc) {
        if (bc.CheckActiveRow() == 0) return true;
        return bc.Home() == 0 && bc.CheckActiveRow() == 0;
    }

    static bool IsSeedAccount(const std::string& id) {
        for (const char* seedId : kSeedAccounts)
            if (id == seedId) return true;
        return false;
    }

    // Whether the operation finds what it acts on: a current account or contact, an account
    // that is not one of the seed's to delete, an account known by name to associate.
    bool CanAct(Op op) {
        switch (op) {
            case Op::query:
            case Op::navigate:
            case Op::newAccount: return true;
            case Op::editAccount:
            case Op::newContact: return HasRow(*m_accounts);
            case Op::deleteAccount: return HasRow(*m_accounts) && !IsSeedAccount(Id(*m_accounts));
            case Op::editContact:
            case Op::deleteContact: return HasRow(*m_contacts);
            case Op::associate: return HasRow(*m_contacts) && !m_accountNames.empty();
            case Op::moveWithChildChange: return HasRow(*m_accounts) && HasRow(*m_contacts);
        }
        return false;
    }

    // The outcome of a step that writes (a write, a move or query that writes first, a delete, an
    // association): every refused or failed one needs a cause, which the checker looks for.
    void Outcome(const char* component, const char* step, uint16_t status, COVObjectBase& source) {
        Line({"O", std::to_string(m_op), component, step, std::to_string(status), status ? FirstMessage(source) : ""});
    }

    // The status of the write a move made first: the move's own when the change is still pending
    // or was refused as changed or gone, else 0 (written, whatever became of the move after it).
    static uint16_t WriteStatus(COVBusComp& bc, uint16_t moved) {
        if (moved == 0 || moved == OVMSG_ROW_CHANGED || moved == OVMSG_ROW_GONE || bc.IsCommitPending()) return moved;
        return 0;
    }

    // The modification numbers a record shows after a refused write read it again: its row's,
    // and for an account its extension row's.
    void ReadAgain(COVBusComp& bc, const char* component, const std::string& id) {
        if (bc.CheckActiveRow() != 0 || Id(bc) != id) return;
        std::vector<std::string> fields = {"C", std::to_string(m_op), component, id, Value(bc, "Mod Id")};
        if (std::string(component) == "Account") fields.push_back(ExtensionMod(bc));
        Line(fields);
    }

    // An account's extension row's modification number as the record shows it; empty without
    // an extension row.
    std::string ExtensionMod(COVBusComp& bc) {
        return Value(bc, kExtensionIdField).empty() ? "" : Value(bc, kExtensionModField);
    }

    // A record tried: its row's modification number as read, and an account's extension row's
    // (read before the values are set: a value set for an extension row the record does not
    // have makes one, numbered 0, that is not read).
    void Tried(const char* component, const std::string& id, const std::string& seen, const std::string& extensionSeen) {
        std::vector<std::string> fields = {"T", std::to_string(m_op), component, id, seen};
        if (std::string(component) == "Account" && seen != "new") fields.push_back(extensionSeen);
        Line(fields);
    }

    // The contacts shown under the current account: each is one of that account's.
    void ShownUnder(const std::string& account) {
        for (uint16_t at = m_contacts->Home(); at == 0 && m_contacts->CheckActiveRow() == 0; at = m_contacts->NextRecord())
            Line({"H", std::to_string(m_op), "Contact", Id(*m_contacts), account});
    }

    // Never returns: the soak kills the worker here, in the middle of its write.
    void StopForKill() {
        Line({"K", std::to_string(m_op)});
        std::printf("K %d\n", m_op);
        std::fflush(stdout);
        ov::LoopSignal never;
        for (;;) ov::WaitInLoop({never.descriptor()});
    }

    // A status with its message kept for the end line.
    uint16_t Status(uint16_t status, COVObjectBase& source) {
        if (status && m_message.empty()) m_message = FirstMessage(source);
        return status;
    }

    // Nothing is left pending after an operation: a change not written is given up.
    void Settle() {
        for (COVBusComp* bc : {m_contacts.get(), m_accounts.get()}) {
            if (!bc || (!bc->IsCommitPending() && !bc->IsDeleteRecordPending())) continue;
            if (bc->IsDeleteRecordPending()) {
                // Giving up a deferred delete carries it out; the operations never leave one.
                Line({"X", std::to_string(m_op), "a deferred delete was left pending"});
            }
            if (uint16_t status = bc->UndoRecord(0)) {
                Line({"U", std::to_string(m_op), std::to_string(status), FirstMessage(*bc)});
                m_broken = true;
            }
        }
    }

    std::string Value(COVBusComp& bc, const std::string& field) {
        std::string value;
        if (bc.FieldValue(field, value) != 0) return "";
        return value;
    }

    std::string Id(COVBusComp& bc) {
        std::string id;
        if (bc.GetIdValue(id) != 0) return "";
        return id;
    }

    void Remember(const std::string& component, const std::string& id) {
        if (id.empty()) return;
        (component == "Account" ? m_accountIds : m_contactIds).insert(id);
    }

    // The component on a row: its current one, else its first.
    uint16_t OnRow(COVBusComp& bc) {
        if (bc.CheckActiveRow() == 0) return 0;
        if (uint16_t status = bc.Home()) return Status(status, bc);
        return Status(bc.CheckActiveRow(), bc);
    }

    // Reads every field of the current record; a value that is no UTF-8 is a fault.
    void ReadRecord(COVBusComp& bc, const char* component) {
        Remember(component, Id(bc));
        if (std::string(component) == "Account") {
            m_accountNames[Id(bc)] = Value(bc, "Name");
            m_accountMods[Id(bc)] = Value(bc, "Mod Id");
        }
        for (const FieldInfo* field : FieldsOf(component)) {
            const std::string value = Value(bc, field->field);
            if (!IsUtf8(value))
                Line({"X", std::to_string(m_op), std::string(component) + "." + field->field + " shows no UTF-8: " + value});
        }
    }

    // --- Queries and moves -------------------------------------------------------------------------

    uint16_t Query(Dice& dice) {
        const bool contacts = dice.Chance(30);
        COVBusComp& bc = contacts ? *m_contacts : *m_accounts;
        const std::string spec = contacts ? MakeContactSearch(dice) : MakeAccountSearch(dice);
        const std::string sort = contacts ? "" : MakeAccountSort(dice);
        Line({"Q", std::to_string(m_op), contacts ? "Contact" : "Account", spec, sort});
        if (uint16_t status = bc.SetSearchSpec(spec)) return Status(status, bc);
        if (!contacts)
            if (uint16_t status = bc.SetSortSpec(sort, 0)) return Status(status, bc);
        if (uint16_t status = bc.Execute(0, 0, 0)) return Status(status, bc);
        uint16_t status = bc.Home();
        const char* component = contacts ? "Contact" : "Account";
        for (int rows = 0; status == 0 && bc.CheckActiveRow() == 0 && rows < 8; ++rows) {
            ReadRecord(bc, component);
            if (!contacts && dice.Chance(30)) {
                const std::string account = Id(bc);
                for (uint16_t c = m_contacts->Home(); c == 0 && m_contacts->CheckActiveRow() == 0;
                     c = m_contacts->NextRecord()) {
                    ReadRecord(*m_contacts, "Contact");
                    Line({"H", std::to_string(m_op), "Contact", Id(*m_contacts), account});
                }
            }
            status = bc.NextRecord();
        }
        if (status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_ACTIVE_ROW) status = 0;
        Status(status, bc);
        // A query that finds nothing leaves nothing to work on: the next one takes all accounts.
        if (!contacts && m_accounts->CheckActiveRow() != 0 && dice.Chance(70)) {
            m_accounts->SetSearchSpec("");
            m_accounts->Execute(0, 0, 0);
        }
        m_accounts->Home();
        return Status(status, bc);
    }

    uint16_t Navigate(Dice& dice) {
        const bool contacts = dice.Chance(35);
        COVBusComp& bc = contacts ? *m_contacts : *m_accounts;
        const char* component = contacts ? "Contact" : "Account";
        const int move = dice.Pick(6);
        uint16_t status = 0;
        std::string what;
        if (move < 4) {
            static const char* const kMoves[] = {"next", "prior", "home", "end"};
            what = kMoves[move];
            status = move == 0 ? bc.NextRecord() : move == 1 ? bc.PriorRecord() : move == 2 ? bc.Home() : bc.End();
            Line({"N", std::to_string(m_op), component, what});
            if (status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_PRIOR_ROW || status == OVMSG_NO_ACTIVE_ROW) status = 0;
            if (status == 0 && bc.CheckActiveRow() == 0) ReadRecord(bc, component);
            return Status(status, bc);
        }
        // By id: one seen, one deleted, or one that never was.
        const std::set<std::string>& known = contacts ? m_contactIds : m_accountIds;
        std::string id;
        std::string kind;
        const int pick = dice.Pick(10);
        if (pick < 6 && !known.empty()) {
            auto it = known.begin();
            std::advance(it, dice.Pick(static_cast<int>(known.size())));
            id = *it;
            kind = "known";
        } else if (pick < 8 && !m_goneIds.empty()) {
            auto it = m_goneIds.begin();
            std::advance(it, dice.Pick(static_cast<int>(m_goneIds.size())));
            id = *it;
            kind = "gone";
        } else {
            id = dice.OneOf(kNeverIds);
            kind = "never";
        }
        Line({"N", std::to_string(m_op), component, "by-id", kind, id});
        status = bc.PositionById(id, 0);
        if (status == 0 && kind == "never")
            Line({"X", std::to_string(m_op), std::string(component) + ": the id " + id + " that never was was found"});
        if (status == 0 && kind == "gone" && Id(bc) == id)
            Line({"X", std::to_string(m_op), std::string(component) + ": the deleted id " + id + " was found"});
        if (status == 0) ReadRecord(bc, component);
        // Ids that are not in the result, or not at all, are refused; the worker goes on from the first row.
        if (status) {
            Status(status, bc);
            OnRow(*m_accounts);
        }
        return status;
    }

    // --- Changes -----------------------------------------------------------------------------------

    struct Set {
        const FieldInfo* field;
        FieldValue value;
        uint16_t status;
        std::string shown;
        std::string before;  // what the record showed before the set
    };

    // A value of a written record: its field, what the record shows, and whether the write
    // changed it.
    struct Written {
        std::string field;
        std::string value;
        std::string before;
        bool isNew = false;
    };

    // Sets one to three fields of the current record; the sets that were taken.
    std::vector<Set> SetFields(Dice& dice, COVBusComp& bc, const char* component, std::vector<const FieldInfo*> fields,
                               int count) {
        std::vector<Set> sets;
        const std::string tag = Tag(m_o.worker, m_op);
        for (int i = 0; i < count && !fields.empty(); ++i) {
            const size_t at = static_cast<size_t>(dice.Pick(static_cast<int>(fields.size())));
            const FieldInfo* field = fields[at];
            fields.erase(fields.begin() + static_cast<long>(at));
            Set set{field, MakeValue(dice, *field, tag), 0, "", Value(bc, field->field)};
            set.status = bc.SetFieldValue(field->field, set.value.text.c_str(), 0, 0);
            set.shown = Value(bc, field->field);
            Line({"V", std::to_string(m_op), component, field->field, set.value.text, std::to_string(set.status),
                  set.shown});
            if (set.status == 0 && !set.value.valid)
                Line({"X", std::to_string(m_op), std::string(component) + "." + field->field + ": the value " +
                                                     set.value.text + " that is none of its type was taken"});
            if (set.status == 0 && set.value.valid && !set.value.cut && field->kind == FieldKind::text &&
                set.shown != set.value.text)
                Line({"X", std::to_string(m_op), std::string(component) + "." + field->field + ": set to " +
                                                     set.value.text + " it shows " + set.shown});
            if (set.status == 0 && !IsUtf8(set.shown))
                Line({"X", std::to_string(m_op), std::string(component) + "." + field->field + " shows no UTF-8"});
            if (set.status) Status(set.status, bc);
            sets.push_back(set);
        }
        return sets;
    }

    // The change claimed after a successful write: the values the record shows, those it
    // changed marked "+".
    void Claim(const char* component, const std::string& id, const char* action, const std::string& seen,
               const std::string& after, const std::vector<Written>& values) {
        std::vector<std::string> fields = {"W", std::to_string(m_op), component, id, action, seen, after};
        for (const Written& w : values)
            fields.push_back((w.isNew || w.value != w.before ? "+" : "") + w.field + "=" + w.value);
        Line(fields);
    }

    // The values set that were not written.
    void Refused(const char* component, const std::string& id, const std::vector<Set>& sets) {
        for (const Set& set : sets)
            if (set.status == 0) Line({"R", std::to_string(m_op), component, id, std::string(set.field->field) + "=" + set.shown});
    }

    Finish ChooseFinish(Dice& dice, int writePercent) {
        const int pick = dice.Pick(100);
        if (pick < writePercent) return Finish::write;
        return pick < writePercent + (100 - writePercent) / 2 ? Finish::undo : Finish::move;
    }

    // Ends an edit of the current record of bc: written, given up, or written by a move to the
    // first row. After a refused write the change is given up or the worker moves on; what was
    // refused must never be written later.
    uint16_t FinishEdit(Dice& dice, COVBusComp& bc, const char* component, const std::string& id, const char* action,
                        const std::string& seen, const std::vector<Set>& sets, int writePercent,
                        const std::vector<std::string>& extra = {}) {
        const bool isNew = std::string(action) == "I";
        m_editWritten = false;
        std::vector<Written> values;
        for (const std::string& field : extra) values.push_back({field, "", "", true});
        for (const Set& set : sets)
            if (set.status == 0) values.push_back({set.field->field, "", set.before, isNew});
        const Finish finish = ChooseFinish(dice, writePercent);
        if (finish == Finish::undo) {
            Line({"N", std::to_string(m_op), component, "undo"});
            Refused(component, id, sets);
            const uint16_t undone = bc.UndoRecord(0);
            if (isNew) Outcome(component, "undo", undone, bc);  // takes the new record's rows away
            return Status(undone, bc);
        }
        // What the record shows before the write, for a move that leaves it.
        for (Written& w : values) w.value = Value(bc, w.field);
        uint16_t status = 0;
        std::string after;
        if (finish == Finish::write) {
            Line({"N", std::to_string(m_op), component, "write"});
            status = bc.WriteRecord();
            Outcome(component, "write", status, bc);
            if (status == 0) {
                after = Value(bc, "Mod Id");
                for (Written& w : values) w.value = Value(bc, w.field);
            }
        } else {
            Line({"N", std::to_string(m_op), component, "move"});
            status = bc.Home();
            Outcome(component, "move", WriteStatus(bc, status), bc);
            if (status == 0 && bc.IsCommitPending()) {
                Line({"X", std::to_string(m_op), std::string(component) + ": a move left the change pending"});
                status = 1;
            }
            // A move writes first, then moves: when the move fails after the write, the change is
            // no longer pending. A refused write leaves it pending or gives it up as a conflict.
            if (status != 0 && status != OVMSG_ROW_CHANGED && status != OVMSG_ROW_GONE && !bc.IsCommitPending()) {
                Line({"M", std::to_string(m_op), std::to_string(status), "written, then the move failed: " + FirstMessage(bc)});
                Claim(component, id, action, seen, "", values);
                m_editWritten = true;
                return Status(status, bc);
            }
            // The record read again where it is, for what the move wrote.
            if (status == 0 && bc.PositionById(id, 0) == 0 && Id(bc) == id) {
                after = Value(bc, "Mod Id");
                for (Written& w : values) w.value = Value(bc, w.field);
            }
        }
        if (status == 0) {
            Claim(component, id, action, seen, after, values);
            m_editWritten = true;
            return 0;
        }
        Status(status, bc);
        if (status == OVMSG_ROW_CHANGED) {
            // Another session changed the row: the record shows what the database holds, and no
            // later move writes what was refused.
            ++m_conflicts;
            if (!isNew) ReadAgain(bc, component, id);
            Refused(component, id, sets);
            if (dice.Chance(60)) {
                Line({"N", std::to_string(m_op), component, "undo"});
                bc.UndoRecord(0);
            } else {
                Line({"N", std::to_string(m_op), component, "move"});
                const uint16_t moved = bc.Home();
                Line({"M", std::to_string(m_op), std::to_string(moved), moved ? FirstMessage(bc) : ""});
            }
            return status;
        }
        // Any other failure keeps the change pending: given up, or written again by a move.
        if (bc.IsCommitPending() && dice.Chance(40)) {
            Line({"N", std::to_string(m_op), component, "move-retry"});
            for (Written& w : values) w.value = Value(bc, w.field);
            const uint16_t moved = bc.Home();
            Outcome(component, "move-retry", WriteStatus(bc, moved), bc);
            Line({"M", std::to_string(m_op), std::to_string(moved), moved ? FirstMessage(bc) : ""});
            if (moved != 0 && WriteStatus(bc, moved) == 0) {
                Line({"M", std::to_string(m_op), std::to_string(moved), "written, then the move failed: " + FirstMessage(bc)});
                Claim(component, id, action, seen, "", values);
                m_editWritten = true;
                return Status(moved, bc);
            }
            if (moved == 0 && !bc.IsCommitPending()) {
                after.clear();
                if (bc.PositionById(id, 0) == 0 && Id(bc) == id) {
                    after = Value(bc, "Mod Id");
                    for (Written& w : values) w.value = Value(bc, w.field);
                }
                Claim(component, id, action, seen, after, values);
                m_editWritten = true;
                m_message.clear();
                return 0;
            }
        }
        Refused(component, id, sets);
        Line({"N", std::to_string(m_op), component, "undo"});
        bc.UndoRecord(0);
        return status;
    }

    uint16_t Edit(Dice& dice, COVBusComp& bc, const char* component) {
        if (uint16_t status = OnRow(bc)) return status;
        const std::string id = Id(bc);
        const std::string seen = Value(bc, "Mod Id");
        const std::string extensionSeen = std::string(component) == "Account" ? ExtensionMod(bc) : "";
        Remember(component, id);
        std::vector<Set> sets = SetFields(dice, bc, component, FieldsOf(component), 1 + dice.Pick(3));
        bool any = false;
        for (const Set& set : sets) any = any || set.status == 0;
        if (!any) {
            bc.UndoRecord(0);
            return sets.empty() ? 0 : sets.front().status;
        }
        Tried(component, id, seen, extensionSeen);
        return FinishEdit(dice, bc, component, id, "U", seen, sets, 72);
    }

    uint16_t NewContact(Dice& dice) {
        if (uint16_t status = OnRow(*m_accounts)) return status;
        const std::string account = Id(*m_accounts);
        const std::string accountSeen = Value(*m_accounts, "Mod Id");
        if (uint16_t status = m_contacts->NewRecord(dice.Chance(50) ? 1 : 0)) return Status(status, *m_contacts);
        const std::string id = Id(*m_contacts);
        Line({"T", std::to_string(m_op), "Contact", id, "new"});
        // The account it is made under: one another session deleted meanwhile refuses it.
        Line({"T", std::to_string(m_op), "Account", account, ""});
        std::vector<const FieldInfo*> fields = {FindField("Contact", "Last Name")};
        std::vector<Set> sets = SetFields(dice, *m_contacts, "Contact", fields, 1);
        std::vector<const FieldInfo*> more = FieldsOf("Contact");
        std::erase(more, FindField("Contact", "Last Name"));
        for (const Set& set : SetFields(dice, *m_contacts, "Contact", more, dice.Pick(3))) sets.push_back(set);
        const uint16_t status = FinishEdit(dice, *m_contacts, "Contact", id, "I", "", sets, 80, {"Account Id"});
        if (status == 0) Remember("Contact", id);
        // Written, the new contact is the account's it was made under, the one shown.
        if (m_editWritten) Line({"H", std::to_string(m_op), "Contact", id, account});
        (void)accountSeen;
        return status;
    }

    uint16_t NewAccount(Dice& dice) {
        if (uint16_t status = m_accounts->NewRecord(dice.Chance(50) ? 1 : 0)) return Status(status, *m_accounts);
        const std::string id = Id(*m_accounts);
        Line({"T", std::to_string(m_op), "Account", id, "new"});
        std::vector<Set> sets = SetFields(dice, *m_accounts, "Account", {FindField("Account", "Name")}, 1);
        std::vector<const FieldInfo*> more = FieldsOf("Account");
        std::erase(more, FindField("Account", "Name"));
        for (const Set& set : SetFields(dice, *m_accounts, "Account", more, dice.Pick(3))) sets.push_back(set);
        const uint16_t status = FinishEdit(dice, *m_accounts, "Account", id, "I", "", sets, 80);
        if (status == 0) Remember("Account", id);
        return status;
    }

    uint16_t Delete(Dice& dice, COVBusComp& bc, const char* component) {
        if (uint16_t status = OnRow(bc)) return status;
        const std::string id = Id(bc);
        // The seed's accounts stay, so that the workers keep meeting on them.
        if (std::string(component) == "Account" && IsSeedAccount(id)) return 0;
        const std::string seen = Value(bc, "Mod Id");
        const bool deferred = dice.Chance(40);
        // A contact's account, whose primary contact may move on to the next one.
        const bool contact = std::string(component) == "Contact";
        const std::string account = contact ? Id(*m_accounts) : "";
        const std::string accountSeen = contact ? Value(*m_accounts, "Mod Id") : "";
        const std::string primary = contact ? Value(*m_accounts, "Primary Contact Id") : "";
        Line({"T", std::to_string(m_op), component, id, seen});
        Line({"N", std::to_string(m_op), component, deferred ? "delete-deferred" : "delete"});
        uint16_t status = bc.DeleteRecord(deferred ? 1 : 0);
        Outcome(component, deferred ? "delete-deferred" : "delete", status, bc);
        if (status == 0 && deferred && bc.IsDeleteRecordPending()) {
            // Carried out by a write or a move, or put back.
            const int how = dice.Pick(4);
            if (how == 0) {
                Line({"N", std::to_string(m_op), component, "undo-delete"});
                if (uint16_t put = bc.UndoDelete()) return Status(put, bc);
                return 0;
            }
            Line({"N", std::to_string(m_op), component, how == 1 ? "move" : "write"});
            status = how == 1 ? bc.Home() : bc.WriteRecord();
            // A move carries the delete out first: a failure after it is the move's.
            Outcome(component, how == 1 ? "move" : "write",
                    how == 1 && status != 0 && !bc.IsDeleteRecordPending() && Id(bc) != id ? 0 : status, bc);
            if (status == 0 && bc.IsDeleteRecordPending()) {
                Line({"X", std::to_string(m_op), std::string(component) + ": the deferred delete stays pending"});
                status = 1;
            }
            // A move carries the delete out, then moves: a refused delete puts the record back as
            // the current one, a move that fails after it leaves the record gone.
            if (status != 0 && how == 1 && !bc.IsDeleteRecordPending() && Id(bc) != id) {
                Line({"M", std::to_string(m_op), std::to_string(status), "deleted, then the move failed: " + FirstMessage(bc)});
                Claimed(component, id, seen, contact, account, accountSeen, primary);
                return Status(status, bc);
            }
        }
        if (status) return Status(status, bc);
        Claimed(component, id, seen, contact, account, accountSeen, primary);
        return 0;
    }

    // The claims of a delete done: the row, and the parent's primary when it moved on.
    void Claimed(const char* component, const std::string& id, const std::string& seen, bool contact,
                 const std::string& account, const std::string& accountSeen, const std::string& primary) {
        Claim(component, id, "D", seen, "", {});
        if (contact && !account.empty() && m_accounts->CheckActiveRow() == 0 && Id(*m_accounts) == account) {
            const std::string now = Value(*m_accounts, "Primary Contact Id");
            if (now != primary)
                Claim("Account", account, "P", accountSeen, Value(*m_accounts, "Mod Id"),
                      {{"Primary Contact Id", now, primary, false}});
        }
        (std::string(component) == "Account" ? m_accountIds : m_contactIds).erase(id);
        m_goneIds.insert(id);
    }

    // An account typed into the contact's related accounts: associated and made the primary, the
    // association of the primary it replaces removed; then the contact is written or undone. One
    // of the contact's accounts already is refused (27313), as is one another session associated
    // with it meanwhile.
    uint16_t Associate(Dice& dice) {
        if (uint16_t status = OnRow(*m_contacts)) return status;
        if (m_accountNames.empty()) return 0;
        auto it = m_accountNames.begin();
        std::advance(it, dice.Pick(static_cast<int>(m_accountNames.size())));
        const std::string account = it->first, name = it->second;
        const std::string id = Id(*m_contacts);
        const std::string seen = Value(*m_contacts, "Mod Id");
        const std::string primary = Value(*m_contacts, "Primary Account Id");
        std::set<std::string> associated;
        COVBusComp* group = nullptr;
        if (uint16_t status = m_contacts->GetMvgBusComp("Related Account Name", group, 1)) return Status(status, *m_contacts);
        for (uint16_t at = group->Home(); at == 0 && group->CheckActiveRow() == 0; at = group->NextRecord())
            associated.insert(Id(*group));
        std::string accounts;
        for (const std::string& a : associated) accounts += (accounts.empty() ? "" : " ") + a;
        // The field shows its primary's name, also one without its intersection row: typing the
        // name it shows changes nothing.
        const std::string shown = Value(*m_contacts, "Related Account Name");
        Line({"T", std::to_string(m_op), "Contact", id, seen});
        // The account is tried too, as its name was read: one another session renamed or deleted
        // meanwhile is refused.
        Line({"T", std::to_string(m_op), "Account", account, m_accountMods[account]});
        Line({"N", std::to_string(m_op), "Contact", "associate", account, name, accounts});
        if (name.empty() || name == shown) return 0;
        const uint16_t status = m_contacts->SetFieldValue("Related Account Name", name.c_str(), 0, 0);
        Outcome("Contact", "associate", status, *m_contacts);
        if (status) {
            Status(status, *m_contacts);
            m_contacts->UndoRecord(0);
            return status;
        }
        // The association is written at once; the association of the primary it replaces goes
        // with the contact's write.
        Claim("Contact", id, "A", "", "", {{"Account", account, "", true}});
        Set set{FindField("Contact", "Primary Account Id"), {account, true, false}, 0, Value(*m_contacts, "Primary Account Id"),
                primary};
        const uint16_t finished = FinishEdit(dice, *m_contacts, "Contact", id, "U", seen, {set}, 80);
        if (m_editWritten && associated.count(primary) && primary != account)
            Claim("Contact", id, "a", "", "", {{"Account", primary, "", true}});
        return finished;
    }

    // A change of the account's current contact left pending, then the account moves: the move
    // writes the contact's change first, and a refused write refuses the move with the contact's
    // message (the account stays, the contact's rows stay the account's); at times the change
    // empties the contact's last name, which its write refuses.
    uint16_t MoveWithChildChange(Dice& dice) {
        if (uint16_t status = OnRow(*m_accounts)) return status;
        if (uint16_t status = OnRow(*m_contacts)) return status;
        const std::string account = Id(*m_accounts);
        const std::string id = Id(*m_contacts);
        const std::string seen = Value(*m_contacts, "Mod Id");
        Remember("Contact", id);
        std::vector<Set> sets;
        if (dice.Chance(20)) {
            const FieldInfo* last = FindField("Contact", "Last Name");
            Set set{last, {"", true, false}, 0, "", Value(*m_contacts, last->field)};
            set.status = m_contacts->SetFieldValue(last->field, "", 0, 0);
            set.shown = Value(*m_contacts, last->field);
            Line({"V", std::to_string(m_op), "Contact", last->field, "", std::to_string(set.status), set.shown});
            sets.push_back(set);
        }
        // Every value set is in the change; a last name emptied is not set again.
        std::vector<const FieldInfo*> fields = FieldsOf("Contact");
        if (!sets.empty())
            fields.erase(std::remove(fields.begin(), fields.end(), sets.front().field), fields.end());
        for (const Set& set : SetFields(dice, *m_contacts, "Contact", fields, 1 + dice.Pick(2))) sets.push_back(set);
        bool any = false;
        for (const Set& set : sets) any = any || set.status == 0;
        if (!any || !m_contacts->IsCommitPending()) {
            m_contacts->UndoRecord(0);
            return sets.empty() ? 0 : Status(sets.front().status, *m_contacts);
        }
        Line({"T", std::to_string(m_op), "Contact", id, seen});
        std::vector<Written> values;
        for (const Set& set : sets)
            if (set.status == 0) values.push_back({set.field->field, Value(*m_contacts, set.field->field), set.before, false});
        static const char* const kMoves[] = {"next", "prior", "home", "by-id"};
        const int move = dice.Pick(4);
        std::string target;
        if (move == 3 && !m_accountIds.empty()) {
            auto it = m_accountIds.begin();
            std::advance(it, dice.Pick(static_cast<int>(m_accountIds.size())));
            target = *it;
        }
        Line({"N", std::to_string(m_op), "Account", std::string("move-with-child-change ") + kMoves[move], target});
        uint16_t status = move == 0   ? m_accounts->NextRecord()
                          : move == 1 ? m_accounts->PriorRecord()
                          : move == 2 ? m_accounts->Home()
                                      : m_accounts->PositionById(target.empty() ? account : target, 0);
        if (status == 0 && m_contacts->IsCommitPending())
            Line({"X", std::to_string(m_op), "the account moved and left its contact's change pending"});
        const bool refused = status == OVMSG_ROW_CHANGED || status == OVMSG_ROW_GONE || m_contacts->IsCommitPending();
        Outcome("Account", "move-with-child-change", refused ? status : 0, *m_accounts);
        if (status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_PRIOR_ROW) status = 0;
        if (!refused) {
            // The contact's change is written (also when the move failed after it).
            Claim("Contact", id, "U", seen, "", values);
            m_editWritten = true;
            if (m_accounts->CheckActiveRow() == 0) ShownUnder(Id(*m_accounts));
            return Status(status, *m_accounts);
        }
        Status(status, *m_accounts);
        // Refused: the account stays where it was, its contacts shown under it.
        if (Id(*m_accounts) != account)
            Line({"X", std::to_string(m_op), "the account moved from " + account + " to " + Id(*m_accounts) +
                                               " though its contact's change was refused"});
        if (status == OVMSG_ROW_CHANGED) {
            ++m_conflicts;
            ReadAgain(*m_contacts, "Contact", id);
        }
        Refused("Contact", id, sets);
        if (m_contacts->IsCommitPending()) {
            Line({"N", std::to_string(m_op), "Contact", "undo"});
            m_contacts->UndoRecord(0);
        }
        ShownUnder(Id(*m_accounts));
        return status;
    }

    const WorkerOptions& m_o;
    JournalWriter m_journal;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
    BusObjPtr m_bo;
    BusCompPtr m_accounts;
    BusCompPtr m_contacts;
    std::set<std::string> m_accountIds, m_contactIds, m_goneIds;
    std::map<std::string, std::string> m_accountNames;
    std::map<std::string, std::string> m_accountMods;  // the modification number read with the name
    int m_op = 0;
    int m_conflicts = 0;
    int m_faults = 0;
    bool m_broken = false;
    bool m_editWritten = false;  // the last FinishEdit wrote its change
    std::string m_message;
};

}  // namespace

int RunWorker(const WorkerOptions& options) {
    if (QRXObjMgrDLLInit("ENU") != 0) {
        std::fprintf(stderr, "soak worker %d: cannot start the object manager\n", options.worker);
        return 1;
    }
    int rc = 0;
    {
        Worker worker(options);
        rc = worker.Run();
    }
    QRXObjMgrDLLExit();
    return rc;
}

}  // namespace soak
