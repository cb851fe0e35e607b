#include "tools/soak/checker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/soak/generator.h"
#include "tools/soak/replay.h"
#include "tools/soak/sample_model.h"
#include "tools/soak/txn_log.h"

namespace soak {

namespace {

constexpr int kConflict = 27535;
constexpr int kRowGone = 27494;
constexpr int kRequired = 27497;
constexpr int kTooLong = 27323;
constexpr int kNoMatch = 27208;
constexpr int kAlreadyAssociated = 27313;

struct ClaimValue {
    std::string field;
    std::string value;
    bool changed = false;  // the write changed it
};

struct Claim {
    std::string component;
    std::string id;
    char action = 'U';
    std::string seen;
    std::string after;
    std::vector<ClaimValue> values;
    // The parent's primary moved on by the delete of its primary child ("P" in the journal): an
    // update, which the other worker may have written the same when both deleted that child.
    bool shared = false;
};

struct Tried {
    std::string component;
    std::string id;
    std::string seen;
    std::string extensionSeen;  // an account's extension row's number as read; empty without one
};

// The numbers a record showed after its refused write read it again ("C").
struct ReadAgain {
    std::string component;
    std::string id;
    std::string mod;
    std::string extensionMod;
};

// The outcome of a step that writes ("O").
struct Outcome {
    std::string component;
    std::string step;
    int status = 0;
    std::string message;
};

// A value set ("V"): its field, the text and the set's status.
struct SetValue {
    std::string component;
    std::string field;
    std::string text;
    int status = 0;
};

// A contact shown under an account ("H").
struct Shown {
    std::string contact;
    std::string account;
};

struct OpRecord {
    int worker = 0;
    int op = 0;
    std::string kind;
    bool ended = false;
    bool killed = false;
    int status = -1;
    std::string message;
    bool planned = false;
    bool fired = false;
    bool query = false;
    std::vector<Claim> claims;
    std::vector<Tried> tried;
    std::vector<ReadAgain> readAgain;
    std::vector<Outcome> outcomes;
    std::vector<SetValue> sets;
    std::vector<Shown> shown;
    std::vector<std::string> violations;
    std::string associating;  // the account a contact was given ("N ... associate")
    std::set<std::string> associatedBefore;  // the contact's accounts as the op read them
    bool newRecord = false;  // the op made a new record ("T ... new")
    bool conflictStep = false;  // a step that writes was refused as a conflict
};

using OpKey = std::pair<int, int>;

int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

class Checker {
public:
    Checker(const CheckInput& input, CheckSummary& summary) : m_in(input), m_sum(summary) {}

    bool Run(std::string& error) {
        if (!ReadJournals(error)) return false;
        if (!ReadTxnLog(m_in.database, m_entries, error)) return false;
        if (!LoadBefore(error)) return false;
        if (!Replay(error)) return false;
        CheckConflicts();
        CheckCauses();
        CheckShown();
        CheckReferences(error);
        CheckTexts(error);
        return error.empty();
    }

private:
    void Failed(int worker, int op, const std::string& text) { m_sum.failures.push_back({worker, op, text}); }

    // --- Journals ----------------------------------------------------------------------------------

    bool ReadJournals(std::string& error) {
        for (size_t w = 0; w < m_in.journals.size(); ++w) {
            std::vector<JournalLine> lines;
            const int worker = static_cast<int>(w + 1);
            if (!ReadJournal(m_in.journals[w], worker, lines, error)) return false;
            OpRecord* open = nullptr;
            auto close = [&]() {
                if (open && !open->ended && !open->killed)
                    Failed(worker, open->op, "the operation began and never ended: the worker died in it");
                open = nullptr;
            };
            for (const JournalLine& line : lines) {
                const std::vector<std::string>& f = line.fields;
                if (f.empty() || f[0].empty()) continue;
                const char kind = f[0][0];
                if (kind == 'S') {
                    close();
                    continue;
                }
                if (f.size() < 2) continue;
                const int op = ToInt(f[1]);
                if (kind == 'B') {
                    close();
                    OpRecord& record = m_ops[{worker, op}];
                    record = OpRecord{};
                    record.worker = worker;
                    record.op = op;
                    record.kind = f.size() > 2 ? f[2] : "";
                    open = &record;
                    ++m_sum.operations;
                    continue;
                }
                OpRecord* record = open && open->op == op ? open : nullptr;
                if (!record) {
                    auto it = m_ops.find({worker, op});
                    if (it == m_ops.end()) continue;
                    record = &it->second;
                }
                switch (kind) {
                    case 'E':
                        record->ended = true;
                        record->status = f.size() > 2 ? ToInt(f[2]) : -1;
                        record->message = f.size() > 3 ? f[3] : "";
                        if (record->status == kConflict) ++m_sum.conflicts;
                        if (record->status != 0) ++m_sum.refused;
                        if (record == open) open = nullptr;
                        break;
                    case 'K':
                        record->killed = true;
                        ++m_sum.kills;
                        break;
                    case 'P':
                        record->planned = true;
                        ++m_sum.faultsPlanned;
                        break;
                    case 'F':
                        record->fired = true;
                        ++m_sum.faultsFired;
                        break;
                    case 'Q':
                        record->query = true;
                        break;
                    case 'X':
                        record->violations.push_back(f.size() > 2 ? f[2] : "");
                        break;
                    case 'T':
                        if (f.size() > 4) {
                            record->tried.push_back({f[2], f[3], f[4], f.size() > 5 ? f[5] : ""});
                            if (f[4] == "new") record->newRecord = true;
                        }
                        break;
                    case 'C':
                        if (f.size() > 4) record->readAgain.push_back({f[2], f[3], f[4], f.size() > 5 ? f[5] : ""});
                        break;
                    case 'O':
                        if (f.size() > 4) {
                            record->outcomes.push_back({f[2], f[3], ToInt(f[4]), f.size() > 5 ? f[5] : ""});
                            if (ToInt(f[4]) == kConflict) record->conflictStep = true;
                        }
                        break;
                    case 'V':
                        if (f.size() > 5) record->sets.push_back({f[2], f[3], f[4], ToInt(f[5])});
                        break;
                    case 'H':
                        if (f.size() > 4) record->shown.push_back({f[3], f[4]});
                        break;
                    case 'N':
                        if (f.size() > 4 && f[3] == "associate") {
                            record->associating = f[4];
                            std::istringstream listed(f.size() > 6 ? f[6] : "");
                            for (std::string account; listed >> account;) record->associatedBefore.insert(account);
                        }
                        break;
                    case 'W': {
                        if (f.size() < 7) break;
                        Claim claim{f[2], f[3], f[4].empty() ? 'U' : f[4][0], f[5], f[6], {}};
                        if (claim.action == 'P') {
                            claim.action = 'U';
                            claim.shared = true;
                        }
                        for (size_t i = 7; i < f.size(); ++i) {
                            const bool changed = !f[i].empty() && f[i][0] == '+';
                            const std::string item = changed ? f[i].substr(1) : f[i];
                            const size_t eq = item.find('=');
                            if (eq != std::string::npos)
                                claim.values.push_back({item.substr(0, eq), item.substr(eq + 1), changed});
                        }
                        record->claims.push_back(claim);
                        break;
                    }
                    default:
                        break;
                }
            }
            close();
        }
        for (const auto& [key, record] : m_ops) {
            for (const std::string& violation : record.violations) Failed(key.first, key.second, violation);
            m_sum.writes += static_cast<int>(record.claims.size());
            if (record.status == 0 || !record.outcomes.empty() || record.query) ++m_sum.acted;
            if (record.query && record.ended && record.status != 0 && !record.fired)
                Failed(key.first, key.second, "a query failed without a fault: " + record.message);
        }
        return true;
    }

    const OpRecord* Op(int worker, int op) const {
        auto it = m_ops.find({worker, op});
        return it == m_ops.end() ? nullptr : &it->second;
    }

    // The op that a text's tag names, when that op was not told its write is written.
    std::optional<OpKey> UnwrittenTag(const std::string& text) const {
        int worker = 0, op = 0;
        if (!FindTag(text, worker, op)) return std::nullopt;
        const OpRecord* record = Op(worker, op);
        if (!record) return std::nullopt;
        if (record->claims.empty() && (record->killed || record->ended)) return OpKey{worker, op};
        return std::nullopt;
    }

    // --- The database before ----------------------------------------------------------------------

    bool LoadBefore(std::string& error) {
        for (const char* table : kTables) {
            std::vector<Row> rows;
            if (!QueryRows(m_in.before, std::string("SELECT * FROM ") + table, rows, error)) return false;
            for (const Row& row : rows) {
                auto id = row.find("ROW_ID");
                auto mod = row.find("MODIFICATION_NUM");
                if (id == row.end()) continue;
                m_mods[{table, id->second}] = mod == row.end() ? 0 : ToInt(mod->second);
                auto parent = row.find("PAR_ROW_ID");
                if (std::string(table) == "OV_ACCOUNT_EXTRA" && parent != row.end())
                    m_extensionOf[id->second] = parent->second;
            }
        }
        return true;
    }

    // --- The replay, with the checks that follow each write ----------------------------------------

    struct Group {
        size_t first = 0;
        size_t last = 0;  // inclusive
    };

    // Whether the claim's write changed a field of the base table, or of the extension table.
    static bool Changes(const Claim& claim, bool extension) {
        for (const ClaimValue& v : claim.values) {
            const FieldInfo* info = FindField(claim.component, v.field);
            if (v.changed && info && info->extension == extension) return true;
        }
        return false;
    }

    // Whether an entry is what the claim says was written.
    bool Matches(const Claim& claim, const LogEntry& entry) const {
        const std::string table = BaseTable(claim.component);
        auto is = [](const std::string* value, const std::string& expected) { return value && *value == expected; };
        const std::string other = claim.values.empty() ? "" : claim.values.front().value;
        switch (claim.action) {
            case 'I': return entry.operation == 'I' && entry.table == table && entry.rowId == claim.id;
            case 'D': return entry.operation == 'D' && entry.table == table && entry.rowId == claim.id;
            case 'A':
                return entry.operation == 'I' && entry.table == "OV_CONTACT_ACCOUNT" &&
                       is(entry.NewValue("CONTACT_ID"), claim.id) && is(entry.NewValue("ACCOUNT_ID"), other);
            case 'a':
                return entry.operation == 'D' && entry.table == "OV_CONTACT_ACCOUNT" &&
                       is(entry.OldValue("CONTACT_ID"), claim.id) && is(entry.OldValue("ACCOUNT_ID"), other);
            default: break;
        }
        // The parent's primary moved by a delete is written over the parent's row as the engine
        // read it last, which may be newer than what the worker saw: its number is the one after.
        const int written = claim.shared && !claim.after.empty() ? ToInt(claim.after) : ToInt(claim.seen) + 1;
        if (Changes(claim, false))
            return entry.table == table && entry.rowId == claim.id && entry.operation == 'U' &&
                   ToInt(entry.modId) == written;
        // A change of the extension row's fields only: its entry gives a value the write changed.
        if (entry.table != "OV_ACCOUNT_EXTRA" || (entry.operation != 'U' && entry.operation != 'I')) return false;
        auto parent = m_extensionOf.find(entry.rowId);
        if (parent == m_extensionOf.end() || parent->second != claim.id) return false;
        for (const ClaimValue& v : claim.values) {
            const FieldInfo* info = FindField(claim.component, v.field);
            const std::string* logged = info ? entry.NewValue(info->column) : nullptr;
            if (v.changed && logged && *logged == v.value) return true;
        }
        return false;
    }

    // Whether a claim's write wrote anything at all.
    static bool WritesAnything(const Claim& claim) {
        return claim.action != 'U' || Changes(claim, false) || Changes(claim, true);
    }

    bool Replay(std::string& error) {
        Replayer replayer(ExtensionTables());
        if (!replayer.Open(m_in.before, m_in.replayed, error)) return false;
        std::vector<Group>& groups = m_groups;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (groups.empty() || m_entries[i].parent != m_entries[groups.back().first].parent) groups.push_back({i, i});
            groups.back().last = i;
        }
        for (const LogEntry& entry : m_entries)
            if (entry.table == "OV_ACCOUNT_EXTRA" && entry.operation == 'I')
                if (const std::string* parent = entry.NewValue("PAR_ROW_ID")) m_extensionOf[entry.rowId] = *parent;
        // Each claim is matched with the first group after its worker's previous one that holds
        // its write: a worker writes one thing after the other.
        // (The writes of one op may commit in any order.)
        std::map<int, size_t> nextGroup;
        std::map<size_t, std::vector<std::pair<const OpRecord*, const Claim*>>> claimsOf;
        std::map<size_t, OpKey>& taken = m_groupOwner;  // a group is one op's
        // Every change an op was told is written counts, also when a later step of the op failed.
        for (const auto& [key, record] : m_ops) {
            const size_t from = nextGroup[key.first];
            for (const Claim& claim : record.claims) {
                if (!WritesAnything(claim)) continue;
                bool found = false;
                // A shared claim's write may be another op's, even one before this worker's last
                // write: a row's modification number names its update alone.
                for (size_t g = claim.shared ? 0 : from; g < groups.size() && !found; ++g)
                    for (size_t e = groups[g].first; e <= groups[g].last && !found; ++e)
                        if (Matches(claim, m_entries[e]) && (!taken.count(g) || taken[g] == key || claim.shared)) {
                            claimsOf[g].push_back({&record, &claim});
                            if (!taken.count(g)) taken[g] = key;
                            // Two workers may both delete a row (the second deletes nothing):
                            // the group a delete takes, and the parent's primary that moved on
                            // with it, may be the other worker's, later in the log.
                            if (claim.action != 'D' && !claim.shared) {
                                nextGroup[key.first] = std::max(nextGroup[key.first], g + 1);
                                m_ownWrites[key.first].emplace_back(g, key.second);
                            }
                            found = true;
                        }
                // The association of a replaced primary goes only when it was one of the group's.
                if (!found && claim.action != 'a')
                    Failed(key.first, key.second,
                           std::string("told written, but the log has no ") +
                               (claim.action == 'I' ? "insert" : claim.action == 'D' ? "delete"
                                                               : claim.action == 'A' ? "association" : "update") +
                               " of " + claim.component + " " + claim.id +
                               (claim.action != 'U'        ? ""
                                : Changes(claim, false) ? " with modification number " + std::to_string(ToInt(claim.seen) + 1)
                                                        : "'s extension row"));
            }
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::vector<std::pair<const OpRecord*, const Claim*>>& claims = claimsOf[g];
            const OpRecord* owner = claims.empty() ? nullptr : claims.front().first;
            // The engine's own write when a group is read: no worker is told of it; and the
            // account's primary contact cleared when that contact's association with it went.
            const bool repair = !owner && IsPrimaryRepair(replayer, groups[g]);
            const OpRecord* upkeep = owner || repair ? nullptr : ReversePrimaryClearOf(groups[g]);
            if (upkeep) owner = upkeep;
            int worker = owner ? owner->worker : 0, op = owner ? owner->op : 0;
            for (size_t e = groups[g].first; e <= groups[g].last; ++e) {
                const LogEntry& entry = m_entries[e];
                ++m_sum.logEntries;
                if (!owner) {
                    // Whose value is it, if any?
                    for (const std::string& value : entry.newValues) {
                        int w = 0, o = 0;
                        if (FindTag(value, w, o)) {
                            worker = w;
                            op = o;
                            break;
                        }
                    }
                }
                CheckModification(entry, worker, op);
                for (const std::string& value : entry.newValues)
                    if (auto tag = UnwrittenTag(value))
                        Failed(tag->first, tag->second,
                               "a value of this op, which was not told it is written, is in log row " + entry.logRowId +
                                   " (" + entry.table + " " + entry.rowId + "): " + value);
                std::string problem;
                if (!replayer.Apply(entry, problem))
                    Failed(worker, op, "log row " + entry.logRowId + " (" + std::string(1, entry.operation) + " " +
                                           entry.table + " " + entry.rowId + ") does not replay: " + problem);
            }
            if (!owner && !worker && !repair) {
                // The op that tried the row and was told it failed.
                const LogEntry& entry = m_entries[groups[g].first];
                for (const auto& [key, record] : m_ops)
                    for (const Tried& tried : record.tried)
                        if (tried.id == entry.rowId && BaseTable(tried.component) == entry.table && record.status != 0 &&
                            (key.first != worker || key.second > op)) {
                            worker = key.first;
                            op = key.second;
                        }
            }
            if (!owner && !repair) {
                const LogEntry& entry = m_entries[groups[g].first];
                Failed(worker, op,
                       "log rows " + entry.logRowId + "... (" + std::string(1, entry.operation) + " " + entry.table +
                           " " + entry.rowId + ") were written by no write a worker was told is written");
            }
            for (const auto& [record, claim] : claims) CheckValues(replayer, *record, *claim);
        }
        std::vector<std::string> tables = TablesOf(m_entries);
        for (const char* table : kTables)
            if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
        std::vector<std::string> differences;
        if (!CompareTables(m_in.replayed, m_in.database, tables, differences, error)) return false;
        for (const std::string& difference : differences)
            Failed(0, 0, "the replayed log differs from the database: " + difference);
        return true;
    }

    // Whether a group of log rows is the repair of a primary that the engine writes when it reads
    // a group: an update of the primary id alone, from none or from a row that is no longer there.
    bool IsPrimaryRepair(Replayer& replayer, const Group& group) const {
        for (size_t e = group.first; e <= group.last; ++e) {
            const LogEntry& entry = m_entries[e];
            if (entry.operation != 'U' || entry.columns.size() != 1) return false;
            const std::string& column = entry.columns.front();
            const char* named = entry.table == "OV_ACCOUNT" && column == "MAIN_CONTACT_ID"   ? "OV_CONTACT"
                                : entry.table == "OV_CONTACT" && column == "MAIN_ACCOUNT_ID" ? "OV_ACCOUNT"
                                                                                              : nullptr;
            const std::string* old = entry.OldValue(column);
            if (!named || !old) return false;
            Row row;
            if (!old->empty() && *old != "No Match Row Id" && replayer.ReadRow(named, "ROW_ID", *old, row)) return false;
        }
        return true;
    }

    // The op whose removal of a contact's association with an account cleared that account's
    // primary contact, when the group is that clear alone.
    const OpRecord* ReversePrimaryClearOf(const Group& group) const {
        if (group.first != group.last) return nullptr;
        const LogEntry& entry = m_entries[group.first];
        const std::string* old = entry.OldValue("MAIN_CONTACT_ID");
        const std::string* now = entry.NewValue("MAIN_CONTACT_ID");
        if (entry.operation != 'U' || entry.table != "OV_ACCOUNT" || entry.columns.size() != 1 || !old || !now ||
            !now->empty())
            return nullptr;
        const OpRecord* found = nullptr;
        for (const auto& [key, record] : m_ops)
            for (const Claim& claim : record.claims)
                if (claim.action == 'a' && claim.id == *old && !claim.values.empty() &&
                    claim.values.front().value == entry.rowId)
                    found = &record;
        return found;
    }

    // No lost update: a row's modification number rises by one per update.
    void CheckModification(const LogEntry& entry, int worker, int op) {
        const std::pair<std::string, std::string> key{entry.table, entry.rowId};
        if (entry.operation == 'I') {
            m_mods[key] = ToInt(entry.modId);
        } else if (entry.operation == 'U') {
            auto it = m_mods.find(key);
            const int now = ToInt(entry.modId);
            if (it != m_mods.end() && now != it->second + 1)
                Failed(worker, op,
                       "lost update: log row " + entry.logRowId + " writes " + entry.table + " " + entry.rowId +
                           " with modification number " + std::to_string(now) + " over " + std::to_string(it->second));
            m_mods[key] = now;
        } else if (entry.operation == 'D') {
            m_mods.erase(key);
            m_deleted.insert(key);
        }
        m_changed.insert(key);
        m_lastWriter[key] = {worker, op};
    }

    // What a written record shows is what the database holds after its write.
    void CheckValues(Replayer& replayer, const OpRecord& record, const Claim& claim) {
        if (claim.action == 'A' || claim.action == 'a') return;
        const std::string table = BaseTable(claim.component);
        if (!claim.after.empty() && claim.action == 'U' && !claim.shared && Changes(claim, false) &&
            ToInt(claim.after) != ToInt(claim.seen) + 1)
            Failed(record.worker, record.op,
                   claim.component + " " + claim.id + " shows modification number " + claim.after + " after the write of " +
                       std::to_string(ToInt(claim.seen) + 1));
        Row base, extension;
        const bool haveBase = replayer.ReadRow(table, "ROW_ID", claim.id, base);
        if (claim.action == 'D') {
            if (haveBase) Failed(record.worker, record.op, claim.component + " " + claim.id + " is there after its delete");
            return;
        }
        if (!haveBase) {
            Failed(record.worker, record.op, claim.component + " " + claim.id + " is not there after its write");
            return;
        }
        const bool haveExtension = replayer.ReadRow("OV_ACCOUNT_EXTRA", "PAR_ROW_ID", claim.id, extension);
        // A write of extension values alone leaves the base row as it is, unguarded (the
        // extension row has numbers of its own): when another writer changed the base row since
        // it was read, the base values shown are older than the database's.
        auto mod = base.find("MODIFICATION_NUM");
        const bool baseMovedOn = claim.action == 'U' && !Changes(claim, false) && mod != base.end() &&
                                 ToInt(mod->second) != ToInt(claim.seen);
        for (const ClaimValue& v : claim.values) {
            const std::string& field = v.field;
            const std::string& shown = v.value;
            const FieldInfo* info = FindField(claim.component, field);
            if (!info) continue;
            const Row& row = info->extension ? extension : base;
            if (info->extension && !haveExtension && shown.empty()) continue;
            // The write succeeded over the base row as it was read, whose other values are the
            // database's; an extension value the write did not change may be older than another
            // writer's since (the record is not read again).
            if (info->extension && !v.changed) continue;
            if (!info->extension && baseMovedOn) continue;
            auto it = row.find(info->column);
            const std::string stored = it == row.end() ? "" : it->second;
            const std::string expected = info->kind == FieldKind::date ? StoredForm('D', shown) : shown;
            if (stored != expected)
                Failed(record.worker, record.op,
                       claim.component + " " + claim.id + " " + field + ": told written as \"" + shown +
                           "\", the database holds \"" + stored + "\" after the write");
        }
    }

    // Where in the log the op's refused write stands at the latest: before the first write of
    // the worker's later ops (a worker writes one thing after the other).
    size_t LogPositionBefore(int worker, int op) const {
        size_t upper = m_entries.size();
        auto own = m_ownWrites.find(worker);
        if (own != m_ownWrites.end())
            for (const auto& [g, later] : own->second)
                if (later > op) upper = std::min(upper, m_groups[g].first);
        return upper;
    }

    // Whether a write of the row the op tried committed between the op's read of it and its
    // refused write: an update with a modification number above the one read (and, when the
    // refused write read the record again, not above the one read then), a delete, or for an
    // account a change of its extension row (on the extension row's own numbers, an insert when
    // there was none); before the worker's next write in the log.
    bool ChangedBetween(const OpRecord& record, const Tried& tried) const {
        if (tried.seen == "new") return false;
        const std::string table = BaseTable(tried.component);
        const ReadAgain* again = nullptr;
        for (const ReadAgain& r : record.readAgain)
            if (r.component == tried.component && r.id == tried.id) again = &r;
        auto within = [](const std::string& number, const std::string& read, const std::string& after) {
            const int n = ToInt(number);
            return (read.empty() || n > ToInt(read)) && (after.empty() || n <= ToInt(after));
        };
        const size_t upper = LogPositionBefore(record.worker, record.op);
        for (size_t e = 0; e < upper && e < m_entries.size(); ++e) {
            const LogEntry& entry = m_entries[e];
            if (entry.table == table && entry.rowId == tried.id) {
                if (entry.operation == 'D') return true;
                if (entry.operation == 'U' && !tried.seen.empty() &&
                    within(entry.modId, tried.seen, again ? again->mod : ""))
                    return true;
                continue;
            }
            if (entry.table != "OV_ACCOUNT_EXTRA" || table != "OV_ACCOUNT" || tried.seen.empty()) continue;
            auto parent = m_extensionOf.find(entry.rowId);
            if (parent == m_extensionOf.end() || parent->second != tried.id) continue;
            if (entry.operation == 'I' && tried.extensionSeen.empty()) return true;
            if (entry.operation == 'U' &&
                (tried.extensionSeen.empty() ||
                 within(entry.modId, tried.extensionSeen, again ? again->extensionMod : "")))
                return true;
        }
        return false;
    }

    // Whether another write associated the op's contact with the account it was given, before
    // the worker's next write in the log.
    bool AssociatedBetween(const OpRecord& record) const {
        std::string contact;
        for (const Tried& tried : record.tried)
            if (tried.component == "Contact") contact = tried.id;
        const size_t upper = LogPositionBefore(record.worker, record.op);
        for (size_t e = 0; e < upper && e < m_entries.size(); ++e) {
            const LogEntry& entry = m_entries[e];
            if (entry.table != "OV_CONTACT_ACCOUNT" || entry.operation != 'I') continue;
            const std::string* c = entry.NewValue("CONTACT_ID");
            const std::string* a = entry.NewValue("ACCOUNT_ID");
            if (c && a && *c == contact && *a == record.associating) return true;
        }
        return false;
    }

    // A conflict counts only where a write of a row the op tried (the record it wrote, the
    // account it associated or made a contact under) committed between the op's read of that
    // row and its refused write.
    void CheckConflicts() {
        for (const auto& [key, record] : m_ops) {
            if ((record.status != kConflict && !record.conflictStep) || record.tried.empty() || record.fired) continue;
            bool changed = false;
            for (const Tried& tried : record.tried) changed = changed || ChangedBetween(record, tried);
            if (!changed) {
                const Tried& tried = record.tried.front();
                Failed(key.first, key.second,
                       "a conflict (27535) on " + tried.component + " " + tried.id + " at modification number " +
                           tried.seen + ", which no write of that row committed between the worker's read and its write");
            }
        }
    }

    // Every refused or failed write has its cause: a fault planned for the op that fired, a
    // conflict (checked above), a row of the op another write deleted, or a rule the model
    // predicts (a required field set empty, a new record's required field not set, a text too
    // long for its column, an account given to a contact that has it already).
    void CheckCauses() {
        for (const auto& [key, record] : m_ops) {
            if (record.fired) continue;
            for (const Outcome& o : record.outcomes) {
                if (o.status == 0 || o.status == kConflict) continue;
                bool cause = false;
                // A row the op tried, changed or deleted meanwhile: gone, or an account whose name
                // typed into a contact matches none now.
                if (o.status == kRowGone || o.status == kNoMatch)
                    for (const Tried& tried : record.tried) cause = cause || ChangedBetween(record, tried);
                if (o.status == kRequired) {
                    bool set = false;
                    for (const SetValue& v : record.sets)
                        if (IsRequired(v.component, v.field)) {
                            if (v.status == 0 && v.text.empty()) cause = true;
                            if (v.status == 0 && !v.text.empty()) set = true;
                        }
                    if (record.newRecord && !set) cause = true;
                }
                // An account the contact has already is refused as one of its list: one the op
                // read with the contact, or one another write associated with it since.
                if (o.status == kAlreadyAssociated && !record.associating.empty())
                    cause = record.associatedBefore.count(record.associating) || AssociatedBetween(record);
                // A text past its column is refused (the column's length counts bytes, as the
                // database holds them: a text of multibyte characters fills it sooner).
                if (o.status == kTooLong)
                    for (const SetValue& v : record.sets) {
                        const FieldInfo* info = FindField(v.component, v.field);
                        if (v.status == 0 && info && info->length > 0 && v.text.size() > static_cast<size_t>(info->length))
                            cause = true;
                    }
                if (!cause)
                    Failed(key.first, key.second,
                           "a write refused or failed without a cause (no planned fault, no conflict, no rule the model "
                           "predicts): " + o.component + " " + o.step + " ended with " + std::to_string(o.status) + " " +
                               o.message);
            }
        }
    }

    // A contact shown under an account is one of that account's: the account it was made
    // under (its account is only ever cleared, with the account's delete).
    void CheckShown() {
        std::map<std::string, std::string> accountOf;
        std::vector<Row> rows;
        std::string error;
        if (QueryRows(m_in.before, "SELECT ROW_ID, ACCOUNT_ID FROM OV_CONTACT", rows, error))
            for (const Row& row : rows)
                if (row.count("ROW_ID")) accountOf[row.at("ROW_ID")] = row.count("ACCOUNT_ID") ? row.at("ACCOUNT_ID") : "";
        for (const LogEntry& entry : m_entries)
            if (entry.table == "OV_CONTACT" && entry.operation == 'I') {
                const std::string* account = entry.NewValue("ACCOUNT_ID");
                accountOf[entry.rowId] = account ? *account : "";
            }
        for (const auto& [key, record] : m_ops)
            for (const Shown& shown : record.shown) {
                auto it = accountOf.find(shown.contact);
                if (it == accountOf.end() || it->second == shown.account) continue;
                Failed(key.first, key.second,
                       "the contact " + shown.contact + ", shown under the account " + shown.account +
                           ", belongs to the account " + (it->second.empty() ? std::string("(none)") : it->second));
                break;
            }
    }

    // --- Referential state ----------------------------------------------------------------------------

    std::set<std::string> Breaches(const std::string& database, std::string& error) {
        static const char* const kChecks[] = {
            "SELECT 'contact ' || c.ROW_ID || ' has the account ' || c.ACCOUNT_ID || ', which is not there' "
            "FROM OV_CONTACT c WHERE c.ACCOUNT_ID IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = c.ACCOUNT_ID)",
            // A primary that names a row no longer there is no primary: the engine shows none and
            // picks a new one when the group is read.
            "SELECT 'contact ' || c.ROW_ID || ' has the primary account ' || c.MAIN_ACCOUNT_ID || ', which is not "
            "one of its accounts' FROM OV_CONTACT c WHERE c.MAIN_ACCOUNT_ID IS NOT NULL AND c.MAIN_ACCOUNT_ID <> "
            "'No Match Row Id' AND EXISTS (SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = c.MAIN_ACCOUNT_ID) AND "
            "NOT EXISTS (SELECT 1 FROM OV_CONTACT_ACCOUNT x WHERE x.CONTACT_ID = c.ROW_ID AND "
            "x.ACCOUNT_ID = c.MAIN_ACCOUNT_ID)",
            "SELECT 'account ' || a.ROW_ID || ' has the primary contact ' || a.MAIN_CONTACT_ID || ', which is not "
            "one of its contacts' FROM OV_ACCOUNT a WHERE a.MAIN_CONTACT_ID IS NOT NULL AND a.MAIN_CONTACT_ID <> "
            "'No Match Row Id' AND EXISTS (SELECT 1 FROM OV_CONTACT c WHERE c.ROW_ID = a.MAIN_CONTACT_ID AND "
            "c.ACCOUNT_ID IS NOT a.ROW_ID)",
            "SELECT 'intersection row ' || x.ROW_ID || ' names the contact ' || x.CONTACT_ID || ', which is not there' "
            "FROM OV_CONTACT_ACCOUNT x WHERE NOT EXISTS (SELECT 1 FROM OV_CONTACT c WHERE c.ROW_ID = x.CONTACT_ID)",
            "SELECT 'intersection row ' || x.ROW_ID || ' names the account ' || x.ACCOUNT_ID || ', which is not there' "
            "FROM OV_CONTACT_ACCOUNT x WHERE NOT EXISTS (SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = x.ACCOUNT_ID)",
            "SELECT 'extension row ' || e.ROW_ID || ' names the account ' || e.PAR_ROW_ID || ', which is not there' "
            "FROM OV_ACCOUNT_EXTRA e WHERE NOT EXISTS (SELECT 1 FROM OV_ACCOUNT a WHERE a.ROW_ID = e.PAR_ROW_ID)",
        };
        std::set<std::string> found;
        for (const char* sql : kChecks) {
            std::vector<Row> rows;
            if (!QueryRows(database, sql, rows, error)) return found;
            for (const Row& row : rows)
                for (const auto& [column, text] : row) found.insert(text);
        }
        return found;
    }

    void CheckReferences(std::string& error) {
        const std::set<std::string> before = Breaches(m_in.before, error);
        const std::set<std::string> after = Breaches(m_in.database, error);
        for (const std::string& breach : after) {
            if (before.count(breach)) continue;
            // The op that deleted what is named or took away the contact's association, else the
            // last one that wrote the row that names it.
            int worker = 0, op = 0;
            for (const auto& [key, record] : m_ops)
                for (const Claim& claim : record.claims)
                    if ((claim.action == 'D' && breach.find(" " + claim.id + ",") != std::string::npos) ||
                        (claim.action == 'a' && breach.rfind("contact " + claim.id + " ", 0) == 0)) {
                        worker = key.first;
                        op = key.second;
                    }
            if (!worker)
                for (const auto& [row, writer] : m_lastWriter)
                    if (breach.find(" " + row.second + " ") != std::string::npos && writer.first) {
                        worker = writer.first;
                        op = writer.second;
                    }
            Failed(worker, op, breach);
        }
    }

    void CheckTexts(std::string& error) {
        for (const char* table : kTables) {
            std::vector<Row> rows;
            if (!QueryRows(m_in.database, std::string("SELECT * FROM ") + table, rows, error)) return;
            for (const Row& row : rows)
                for (const auto& [column, text] : row)
                    if (!IsUtf8(text))
                        Failed(0, 0, std::string(table) + " " + (row.count("ROW_ID") ? row.at("ROW_ID") : "") + " " + column +
                                         " holds text that is no UTF-8");
        }
    }

    const CheckInput& m_in;
    CheckSummary& m_sum;
    std::map<OpKey, OpRecord> m_ops;
    std::vector<LogEntry> m_entries;
    std::map<std::pair<std::string, std::string>, int> m_mods;
    std::set<std::pair<std::string, std::string>> m_deleted, m_changed;
    std::map<std::pair<std::string, std::string>, OpKey> m_lastWriter;
    std::map<std::string, std::string> m_extensionOf;  // extension row id -> account id
    std::vector<Group> m_groups;                        // the log's groups of rows, one write each
    std::map<size_t, OpKey> m_groupOwner;               // the op whose write a group is
    // Per worker, the groups its writes took in the order it wrote them (deletes and shared
    // writes left out: their group may be another worker's), with their ops.
    std::map<int, std::vector<std::pair<size_t, int>>> m_ownWrites;
};

}  // namespace

bool CheckSoak(const CheckInput& input, CheckSummary& summary, std::string& error) {
    Checker checker(input, summary);
    return checker.Run(error);
}

bool CheckReplay(const std::string& database, const std::string& before, const std::string& replayed,
                 CheckSummary& summary, std::string& error) {
    std::vector<LogEntry> entries;
    if (!ReadTxnLog(database, entries, error)) return false;
    Replayer replayer(ExtensionTables());
    if (!replayer.Open(before, replayed, error)) return false;
    for (const LogEntry& entry : entries) {
        std::string problem;
        ++summary.logEntries;
        if (!replayer.Apply(entry, problem))
            summary.failures.push_back({0, 0, "log row " + entry.logRowId + " does not replay: " + problem});
    }
    // The log's tables, and the sample's that the soak changes (a table may lose every entry).
    std::vector<std::string> tables = TablesOf(entries);
    for (const char* table : kTables)
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
    std::vector<std::string> differences;
    if (!CompareTables(replayed, database, tables, differences, error)) return false;
    for (const std::string& difference : differences)
        summary.failures.push_back({0, 0, "the replayed log differs from the database: " + difference});
    return true;
}

std::vector<std::string> InterleavingAround(const std::vector<std::string>& journals, int worker, int op) {
    struct Span {
        int worker = 0, op = 0;
        std::string kind, status = "-";
        long long begin = 0, end = 0;  // 0: not known
    };
    std::vector<Span> spans;
    for (size_t w = 0; w < journals.size(); ++w) {
        std::vector<JournalLine> lines;
        std::string error;
        if (!ReadJournal(journals[w], static_cast<int>(w + 1), lines, error)) continue;
        for (const JournalLine& line : lines) {
            const std::vector<std::string>& f = line.fields;
            if (f.size() < 2 || (f[0] != "B" && f[0] != "E")) continue;
            if (f[0] == "B") {
                Span span{static_cast<int>(w + 1), ToInt(f[1]), f.size() > 2 ? f[2] : ""};
                span.begin = f.size() > 4 ? std::atoll(f[4].c_str()) : 0;
                spans.push_back(span);
            } else if (!spans.empty() && spans.back().worker == static_cast<int>(w + 1) && spans.back().op == ToInt(f[1])) {
                spans.back().status = f.size() > 2 ? f[2] : "-";
                spans.back().end = f.size() > 4 ? std::atoll(f[4].c_str()) : 0;
            }
        }
    }
    const Span* failed = nullptr;
    for (const Span& span : spans)
        if (span.worker == worker && span.op == op) failed = &span;
    if (!failed || !failed->begin) return {};
    const long long from = failed->begin, to = failed->end ? failed->end : failed->begin;
    std::vector<std::string> out;
    char line[256];
    std::snprintf(line, sizeof line, "worker %d op %d %s (status %s) ran %.3f s; while it ran:", failed->worker,
                  failed->op, failed->kind.c_str(), failed->status.c_str(), (to - from) / 1e6);
    out.push_back(line);
    for (const Span& span : spans) {
        if (span.worker == worker || !span.begin) continue;
        const long long end = span.end ? span.end : span.begin;
        if (end < from || span.begin > to) continue;
        std::snprintf(line, sizeof line, "  worker %d op %d %s (status %s), from %+.3f s to %+.3f s", span.worker, span.op,
                      span.kind.c_str(), span.status.c_str(), (span.begin - from) / 1e6, (end - from) / 1e6);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> JournalAround(const std::string& journal, int op, int context) {
    std::vector<JournalLine> lines;
    std::string error;
    std::vector<std::string> out;
    if (!ReadJournal(journal, 0, lines, error)) return {error};
    size_t first = lines.size(), last = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].fields.size() > 1 && lines[i].fields[0] != "S" && ToInt(lines[i].fields[1]) == op) {
            first = std::min(first, i);
            last = std::max(last, i);
        }
    if (first == lines.size()) return {};
    const size_t from = first > static_cast<size_t>(context) ? first - static_cast<size_t>(context) : 0;
    const size_t to = std::min(lines.size() - 1, last + static_cast<size_t>(context));
    for (size_t i = from; i <= to; ++i)
        out.push_back((i >= first && i <= last ? "> " : "  ") + std::to_string(lines[i].number) + "  " + lines[i].text);
    return out;
}

}  // namespace soak
