/*
 * Builds lists of values by querying a business component and keeps them in a process-wide cache
 * keyed by the specification text. MakeLov has to succeed for a specification before the lookups
 * can find its list. It borrows the component: SpecRestorer records its search and sort, and puts
 * them back before the list is cached or a failure is reported. Each list holds its values in
 * reading order and a map from value to record position, and these two numberings can differ.
 */
#include "plugins/charts/chart_lov.h"

#include "datamgr/repository/ov_object.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"
#include "plugins/charts/chart_cache.h"

std::map<std::string, std::unique_ptr<Lov>>& Lov::Lovers() {
    static std::map<std::string, std::unique_ptr<Lov>> lovers;
    return lovers;
}

bool Lov::SplitSpec(const std::string& spec, std::string& name, std::string& field, std::string& search,
                    std::string& sort) {
    // "Account,Name,,Name,Id" is meant to give the sort "Name,Id": the pieces from the fourth on
    // are joined again. A search cannot hold a comma, as the text after it would count as sort.
    const std::vector<std::string> parts = ov::Split(spec, ',');
    name = parts.size() > 0 ? std::string(ov::Trim(parts[0])) : std::string();
    field = parts.size() > 1 ? std::string(ov::Trim(parts[1])) : std::string();
    search = parts.size() > 2 ? parts[2] : std::string();
    sort.clear();
    for (size_t i = 3; i < parts.size(); ++i) {
        if (i > 3) sort += ',';
        sort += parts[i];
    }
    return !name.empty() && !field.empty();
}

namespace {

// Sets the component's search and sort specifications back and runs its query again when they
// were changed, whatever made the list stop.
class SpecRestorer {
public:
    explicit SpecRestorer(COVBusComp* bc) : m_bc(bc) {
        m_bc->GetSearchSpec(m_search);
        m_bc->GetSortSpec(m_sort);
    }
    uint16_t Use(const std::string& search, const std::string& sort) {
        if (search != m_search) {
            // The flag is set before the call, so that a setting that fails halfway is still put
            // back.
            m_searchChanged = true;
            if (uint16_t status = m_bc->SetSearchSpec(search)) return status;
        }
        if (sort != m_sort) {
            m_sortChanged = true;
            if (uint16_t status = m_bc->SetSortSpec(sort, 0)) return status;
        }
        return 0;
    }
    uint16_t Restore() {
        if (m_done) return 0;
        // Set first, so the destructor does not repeat a restore that was already made, even one
        // that failed.
        m_done = true;
        if (!m_searchChanged && !m_sortChanged) return 0;
        uint16_t status = 0;
        if (m_searchChanged) status = m_bc->SetSearchSpec(m_search);
        if (m_sortChanged && !status) status = m_bc->SetSortSpec(m_sort, 0);
        // The rows still come from the list's query until the component runs again under its own
        // specifications.
        if (!status) status = m_bc->Execute(0, 0, 0);
        return status;
    }
    ~SpecRestorer() { Restore(); }

private:
    COVBusComp* m_bc;
    std::string m_search, m_sort;
    bool m_searchChanged = false, m_sortChanged = false, m_done = false;
};

}  // namespace

int Lov::MakeLov(const std::string& spec, COVBusObj* busObj, const std::string& language, COVObjectBase& errors) {
    // The raw text is the key, so "A,B" and "A, B" are cached as two lists.
    if (Lovers().count(spec)) return 1;
    std::string name, field, search, sort;
    if (!SplitSpec(spec, name, field, search, sort) || !busObj) {
        errors.SetErrorMsg(OVMSG_NO_NEXT_ROW, spec.c_str());
        return 0;
    }
    COVBusComp* bc = nullptr;
    if (uint16_t status = busObj->GetBusComp(name.c_str(), bc); status || !bc) {
        // A component that was handed back along with a failure is asked for the message;
        // otherwise the business object is.
        if (bc) errors.CopyErrorMsg(bc);
        else errors.CopyErrorMsg(busObj);
        return 0;
    }
    // Declared before any specification changes, so each later return puts the component back.
    SpecRestorer restorer(bc);
    // The component is set back first, so that its query's messages do not hide the failure.
    auto fail = [&](uint16_t status) {
        // The message is copied out before the restore, whose query may replace it. When the
        // component left none, the bare status is reported.
        COVObject held;
        if (bc->HasErrorMsg()) held.CopyErrorMsg(bc);
        restorer.Restore();
        bc->ClearErrorMsg();
        if (held.HasErrorMsg()) errors.CopyErrorMsg(&held);
        else errors.SetErrorMsg(status);
        return 0;
    };
    if (uint16_t status = restorer.Use(search, sort)) return fail(status);
    if (uint16_t status = bc->ActivateField(field, "", "")) return fail(status);
    std::string languageField;
    if (!language.empty()) {
        languageField = bc->GetTransLangFieldName();
        if (!languageField.empty())
            if (uint16_t status = bc->ActivateField(languageField, "", "")) return fail(status);
    }
    if (uint16_t status = bc->Execute(0, 0, 0)) return fail(status);
    // An empty result leaves the component without a current record.
    if (bc->Home() || bc->CheckActiveRow()) {
        // Cleared so that fail finds no message on the component and reports OVMSG_NO_NEXT_ROW.
        bc->ClearErrorMsg();
        return fail(OVMSG_NO_NEXT_ROW);
    }
    auto lov = std::make_unique<Lov>();
    std::string chosen;
    bool sessionChosen = false;
    // count numbers the records read, including skipped ones. With session language ENU and
    // records A/FRA, B/ENU, C/ENU, D/FRA, A is kept at first, B empties the list and takes its
    // place, and D is dropped. The values become B, C with ordinals 1 and 2, not 0 and 1.
    for (int count = 0;; ++count) {
        std::string value;
        if (uint16_t status = bc->FieldValue(field, value)) return fail(status);
        bool keep = true;
        if (!languageField.empty()) {
            std::string recordLanguage;
            if (uint16_t status = bc->FieldValue(languageField, recordLanguage)) return fail(status);
            // The first record's language is used until the session's turns up, and stays in use
            // if it never does.
            if (count == 0) {
                chosen = recordLanguage;
                sessionChosen = chosen == language;
            } else if (recordLanguage != chosen) {
                if (recordLanguage == language && !sessionChosen) {
                    // The session's own language wins over the first one met.
                    chosen = recordLanguage;
                    sessionChosen = true;
                    lov->m_values.clear();
                    lov->m_ordinals.clear();
                } else {
                    keep = false;
                }
            }
        }
        if (keep) {
            lov->m_values.push_back(value);
            // A repeated value appears twice in m_values, but its ordinal is that of the last
            // record.
            lov->m_ordinals[value] = count;
        }
        const uint16_t next = bc->NextRecord();
        if (next == OVMSG_NO_NEXT_ROW) {
            // Reaching the end is the normal way out, so its message must not stay on the
            // component.
            bc->ClearErrorMsg();
            break;
        }
        if (next) return fail(next);
    }
    // Restored before caching, so a component that cannot be set back yields a failure and no
    // cached list.
    if (uint16_t status = restorer.Restore()) return fail(status);
    Lovers()[spec] = std::move(lov);
    return 1;
}

// The cache keeps ownership. The pointer survives the adding of other lists, but not NoMoreLov.
const Lov* Lov::GetLov(const std::string& spec) {
    auto it = Lovers().find(spec);
    return it == Lovers().end() ? nullptr : it->second.get();
}

int Lov::GetLovSize(const std::string& spec) {
    const Lov* lov = GetLov(spec);
    return lov ? static_cast<int>(lov->m_values.size()) : -1;
}

// Gives the record position, not the index in m_values; -1 means either no such list or no such
// value.
int Lov::GetLovVal(const std::string& spec, const std::string& text) {
    const Lov* lov = GetLov(spec);
    if (!lov) return -1;
    auto it = lov->m_ordinals.find(text);
    return it == lov->m_ordinals.end() ? -1 : it->second;
}

int Lov::GetLovString(const std::string& spec, int ordinal, std::string& text) {
    const Lov* lov = GetLov(spec);
    if (!lov) return 0;
    // The map is ordered by value, so the ordinal has to be searched for. Ordinals of skipped
    // records, or of earlier duplicates, give 0 and leave text alone.
    for (const auto& [value, n] : lov->m_ordinals)
        if (n == ordinal) {
            text = value;
            return 1;
        }
    return 0;
}

int Lov::GetLovValLongestString(const std::string& spec) {
    const Lov* lov = GetLov(spec);
    if (!lov || lov->m_values.size() < 2) return 0;
    size_t best = 0, bestLength = ov::CharCount(lov->m_values[0]);
    for (size_t i = 1; i < lov->m_values.size(); ++i) {
        const size_t length = ov::CharCount(lov->m_values[i]);
        // Strictly greater, so the first of equally long values stays. The result is an index into
        // m_values and must not be passed to GetLovString as an ordinal.
        if (length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    return static_cast<int>(best);
}

void Lov::LovForeplay(const COVChAxisInfo& axis, std::vector<std::string>& keys, std::map<std::string, int>& index) {
    if (!axis.m_bLov) return;
    const Lov* lov = GetLov(axis.m_strLovSpec);
    if (!lov || lov->m_values.empty()) return;
    keys = lov->m_values;
    index.clear();
    // The index holds positions in keys, not record ordinals. emplace ignores repeats, so a
    // duplicate value maps to its first position.
    for (size_t i = 0; i < keys.size(); ++i) index.emplace(keys[i], static_cast<int>(i));
}

void Lov::NoMoreLov() { Lovers().clear(); }
