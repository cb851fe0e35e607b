// A script engine for the tests, of kind Basic. It runs no scripts: the "compiled script" a peer
// loads is a script of results, one rule per line, and its peers answer events from it:
//
//   on <event|*> <none|continue|cancel|error|stop|number> [action...]
//   on <IfaceReleasing|IfaceDeleted> none [action...]
//   candelete <yes|no>
//
// The second form runs its actions when the peer hears that its interface is about to go or
// has gone (only a rule of that exact name, never "*").
//
// Actions, done in order before the result is returned: argN=<text> sets argument N (from 1);
// ifacemsg=<number> leaves that message on the interface, as a script's own failing call does;
// peermsg=<number>:<text> puts a message on the peer's own stack; delete=<peer|self> deletes a
// peer of this engine. In texts "_" stands for a blank. Peers are named p1, p2, ... in creation
// order; what they are asked is written to a journal the tests read through ELTestMechJournal.
// Built twice: complete, and without its InitMechanism entry.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "extlang/el_iface.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"

namespace {

std::string g_journal;

void Note(const std::string& line) { g_journal += line + "\n"; }

std::string Blanks(std::string text) {
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

struct Rule {
    std::string event;
    ELEventState result = ELEventNoHandler;
    std::vector<std::string> actions;
};

class COVELTestMechanism;

class COVELTestMechInst : public COVELMechInst {
public:
    COVELTestMechInst(COVELIface* iface, COVELTestMechanism* mech, std::string name);
    ~COVELTestMechInst() override;

    COVELMechanism* GetMechanism() override;
    ELEventState CallEvent(const std::string& event, CStringArray& args) override;
    int CanDelete() override { return m_canDelete; }
    void IfaceReleasing() override {
        Note(m_name + " IfaceReleasing");
        CStringArray none;
        if (Act(RuleOf("IfaceReleasing", false), none)) delete this;
    }
    void IfaceDeleted() override {
        Note(m_name + " IfaceDeleted");
        CStringArray none;
        Act(RuleOf("IfaceDeleted", false), none);
        COVELMechInst::IfaceDeleted();
    }
    uint16_t SetCompiledData(unsigned char* data, int length) override;
    int HasScript() const override { return m_hasScript; }

    void EngineGone() { m_mech = nullptr; }

private:
    // The first rule for event (or for any event when anyEvent), or null.
    const Rule* RuleOf(const std::string& event, bool anyEvent) const;
    // Does the rule's actions; true when the peer is to delete itself.
    bool Act(const Rule* rule, CStringArray& args);

    COVELTestMechanism* m_mech;
    std::string m_name;
    std::vector<Rule> m_rules;
    int m_canDelete = 1;
    int m_hasScript = 0;
};

class COVELTestMechanism : public COVELMechanism {
public:
    COVELTestMechanism() { Note("engine created"); }
    ~COVELTestMechanism() override;

    ELMechType GetType() const override { return ELMechBasic; }
    const char* GetTypeName() const override { return "TestBasic"; }
    COVELMechInst* CreateMechInst(COVELIface* iface) override {
        if (!iface) return nullptr;
        return new COVELTestMechInst(iface, this, "p" + std::to_string(++m_created));
    }
    void IdleCleanup() override { Note("engine IdleCleanup"); }
    void FinalCleanup() override { Note("engine FinalCleanup"); }

    void Add(const std::string& name, COVELTestMechInst* inst) { m_peers[name] = inst; }
    void Remove(const std::string& name) { m_peers.erase(name); }
    COVELTestMechInst* Find(const std::string& name) const {
        auto it = m_peers.find(name);
        return it == m_peers.end() ? nullptr : it->second;
    }

private:
    int m_created = 0;
    std::map<std::string, COVELTestMechInst*> m_peers;
};

std::mutex g_lock;
COVELTestMechanism* g_mechanism = nullptr;

COVELTestMechanism::~COVELTestMechanism() {
    for (auto& [name, inst] : m_peers) inst->EngineGone();
    Note("engine deleted");
    std::lock_guard guard(g_lock);
    if (g_mechanism == this) g_mechanism = nullptr;
}

COVELTestMechInst::COVELTestMechInst(COVELIface* iface, COVELTestMechanism* mech, std::string name)
    : COVELMechInst(iface), m_mech(mech), m_name(std::move(name)) {
    m_mech->Add(m_name, this);
}

COVELTestMechInst::~COVELTestMechInst() {
    if (m_mech) m_mech->Remove(m_name);
    Note(m_name + " deleted");
}

COVELMechanism* COVELTestMechInst::GetMechanism() { return m_mech; }

uint16_t COVELTestMechInst::SetCompiledData(unsigned char* data, int length) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
    m_rules.clear();
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "candelete") {
            words >> word;
            m_canDelete = word == "yes";
            continue;
        }
        Rule rule;
        std::string result;
        words >> rule.event >> result;
        static const std::map<std::string, ELEventState> results = {
            {"none", ELEventNoHandler}, {"continue", ELEventContinue}, {"cancel", ELEventCancel},
            {"error", ELEventError}, {"stop", ELEventStop}};
        auto it = results.find(result);
        rule.result = it != results.end() ? it->second : static_cast<ELEventState>(std::atoi(result.c_str()));
        while (words >> word) rule.actions.push_back(word);
        m_rules.push_back(std::move(rule));
    }
    m_hasScript = 1;
    ClearErrorMsg();
    return 0;
}

const Rule* COVELTestMechInst::RuleOf(const std::string& event, bool anyEvent) const {
    for (const Rule& r : m_rules)
        if (r.event == event || (anyEvent && r.event == "*")) return &r;
    return nullptr;
}

bool COVELTestMechInst::Act(const Rule* rule, CStringArray& args) {
    if (!rule) return false;
    bool deleteSelf = false;
    for (const std::string& action : rule->actions) {
        const size_t eq = action.find('=');
        const std::string key = action.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : Blanks(action.substr(eq + 1));
        if (key.rfind("arg", 0) == 0) {
            const size_t index = static_cast<size_t>(std::atoi(key.c_str() + 3));
            if (index >= 1 && index <= args.size()) args[index - 1] = value;
        } else if (key == "ifacemsg" && GetELIface()) {
            GetELIface()->SetErrorMsg(static_cast<uint16_t>(std::atoi(value.c_str())));
        } else if (key == "peermsg") {
            const size_t colon = value.find(':');
            AddErrorMsg(static_cast<uint16_t>(std::atoi(value.c_str())), value.substr(colon + 1).c_str(), 1);
        } else if (key == "delete") {
            COVELTestMechInst* other = m_mech ? m_mech->Find(value) : nullptr;
            if (value == "self" || other == this) {
                deleteSelf = true;
            } else if (other) {
                delete other;
            }
        }
    }
    return deleteSelf;
}

ELEventState COVELTestMechInst::CallEvent(const std::string& event, CStringArray& args) {
    std::string call = m_name + " " + event + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
    Note(call + ")");
    const Rule* rule = RuleOf(event, true);
    if (!rule) return ELEventNoHandler;
    const ELEventState result = rule->result;
    if (Act(rule, args)) delete this;
    return result;
}

}  // namespace

#ifndef OV_MECH_NO_INIT
// An engine library holds one engine object: a second start adds a reference to it. With
// OV_TEST_MECH_INIT_STATUS set the start fails with that status instead.
extern "C" uint16_t InitMechanism(COVObject* model) {
    if (const char* status = std::getenv("OV_TEST_MECH_INIT_STATUS"); status && *status)
        return static_cast<uint16_t>(std::atoi(status));
    {
        std::lock_guard guard(g_lock);
        if (g_mechanism) {
            g_mechanism->AddRef();
        } else {
            g_mechanism = new COVELTestMechanism;
        }
    }
    if (model) model->ClearErrorMsg();
    return 0;
}
#endif

extern "C" const char* ELTestMechJournal() { return g_journal.c_str(); }
extern "C" void ELTestMechClearJournal() { g_journal.clear(); }
