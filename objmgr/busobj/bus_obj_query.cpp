// The business object's query text: clauses that give its components their search and sort
// specifications, kept so that a component loaded later gets its clauses too.
#include "common/string_utils.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Reads one token, moves the cursor past it and returns the caller's string, so a call can be
// nested in a test. A period is tested for before blanks are skipped and is a token of its own;
// quotes stay in the token. The text A.B = "x y" gives A, then the period, B, the equals sign and
// "x y". An empty token marks the end of the text, and a null cursor gives one too.
std::string& COVBusObj::GetNextToken(std::string& token, const char*& cursor) {
    token.clear();
    if (!cursor) return token;
    if (*cursor == '.') {
        token = ".";
        ++cursor;
        return token;
    }
    while (IsBlank(*cursor)) ++cursor;
    const char* start = cursor;
    if (*cursor == '"' || *cursor == '\'') {
        const char quote = *cursor++;
        while (*cursor) {
            // A doubled quote belongs to the quoted text: "a""b" is one token. An unclosed quote
            // runs to the end of the text.
            if (*cursor == quote && cursor[1] == quote) {
                cursor += 2;
            } else if (*cursor++ == quote) {
                break;
            }
        }
    } else {
        while (*cursor && !IsBlank(*cursor) && *cursor != '.') ++cursor;
    }
    token.assign(start, cursor);
    return token;
}

// Compares without regard to case, and an empty token matches no keyword, so a text that stops
// early fails the test.
bool COVBusObj::IsQueryKeyword(const std::string& token, uint16_t id) const {
    // The separator's text carries blanks around it for writing; a token never holds one.
    return !token.empty() && ov::EqualsNoCase(token, std::string(ov::Trim(GetLocalString(id))));
}

bool COVBusObj::AcceptsQueryText(COVBusComp* busComp) { return busComp->CanQuery() && busComp->CanSetPredefQuery(); }

// Reads name, separator, kind, equals sign and value in that order. Only an end before the name is
// a regular end, with status 0 and found false; once a name is read, an absent part makes the text
// malformed.
uint16_t COVBusObj::NextQueryClause(const char*& cursor, QueryClause& clause, bool& found) {
    found = false;
    std::string token;
    if (GetNextToken(clause.busComp, cursor).empty()) return 0;
    StripQuotes(clause.busComp);
    if (!IsQueryKeyword(GetNextToken(token, cursor), OVSTR_QUERY_SEPARATOR)) return OVMSG_QUERY_TEXT_MALFORMED;
    if (GetNextToken(clause.kind, cursor).empty()) return OVMSG_QUERY_TEXT_MALFORMED;
    if (!IsQueryKeyword(GetNextToken(token, cursor), OVSTR_QUERY_EQUALS)) return OVMSG_QUERY_TEXT_MALFORMED;
    if (GetNextToken(clause.value, cursor).empty()) return OVMSG_QUERY_TEXT_MALFORMED;
    found = true;
    return 0;
}

// Components that refuse query text keep their specifications, by the same test that SetQuerySpec
// and GetQuerySpec use.
void COVBusObj::ClearBusCompQueries() {
    for (auto& [name, busComp] : m_mapBusComps)
        if (AcceptsQueryText(busComp)) {
            busComp->SetSearchSpec(std::string());
            busComp->SetSortSpec(std::string(), 0);
        }
}

// Calls apply for each clause in the order of the text and stops at the first failure. The cursor
// points into m_strQuerySpec, so apply must not change that string. A malformed text is reported
// here, while apply sets the message for its own failures.
uint16_t COVBusObj::ParseQueryText(const std::function<uint16_t(QueryClause&)>& apply) {
    const char* cursor = m_strQuerySpec.c_str();
    for (;;) {
        QueryClause clause;
        bool found = false;
        if (uint16_t status = NextQueryClause(cursor, clause, found)) return Fail(status);
        if (!found) break;
        if (uint16_t status = apply(clause)) return status;
    }
    ClearErrorMsg();
    return 0;
}

// Stores the text and empties the old specifications before parsing. A failure part way therefore
// leaves the new text stored and the clauses before it applied.
uint16_t COVBusObj::SetQuerySpec(const std::string& text) {
    m_strQuerySpec = text;
    ClearBusCompQueries();
    return ParseQueryText([this](QueryClause& clause) -> uint16_t {
        COVBusComp* busComp = nullptr;
        // A clause for a component not loaded yet is passed over without error; ApplyQueryText
        // reads it from the stored text later.
        if (!IsBusCompLoaded(clause.busComp, busComp) || !AcceptsQueryText(busComp)) return 0;
        DelQuotes(clause.value, '"');
        uint16_t status = 0;
        if (IsQueryKeyword(clause.kind, OVSTR_QUERY_KIND_SEARCH)) {
            status = busComp->SetSearchSpec(clause.value);
        } else if (IsQueryKeyword(clause.kind, OVSTR_QUERY_KIND_SORT)) {
            status = busComp->SetSortSpec(clause.value, 0);
        } else {
            return Fail(OVMSG_QUERY_CLAUSE_REFUSED);
        }
        if (!status) return 0;
        // Whatever code the component gave, the caller gets the one refusal code, with the
        // component handed to the message.
        SetErrorMsg(OVMSG_QUERY_CLAUSE_REFUSED, nullptr, busComp);
        return OVMSG_QUERY_CLAUSE_REFUSED;
    });
}

// Collects the clauses of one component from the stored text, with quotes stripped. All five
// results are emptied first, so a kind without a clause comes back empty, and of two clauses of
// the same kind the later wins.
uint16_t COVBusObj::GetQueryForBC(const std::string& busCompName, int, std::string& search, std::string& sort,
                                  std::string& other1, std::string& other2, std::string& other3) {
    search.clear();
    sort.clear();
    other1.clear();
    other2.clear();
    other3.clear();
    const struct {
        uint16_t kind;
        std::string* value;
    } kinds[] = {{OVSTR_QUERY_KIND_SEARCH, &search},  {OVSTR_QUERY_KIND_SORT, &sort},
                 {OVSTR_QUERY_KIND_OTHER1, &other1},  {OVSTR_QUERY_KIND_OTHER2, &other2},
                 {OVSTR_QUERY_KIND_OTHER3, &other3},  {OVSTR_QUERY_KIND_SKIPPED, nullptr}};
    return ParseQueryText([&](QueryClause& clause) -> uint16_t {
        // The component name must match in case, unlike the kind keywords. Clauses of other
        // components are skipped before their kind is looked at.
        if (clause.busComp != busCompName) return 0;
        for (const auto& kind : kinds) {
            if (!IsQueryKeyword(clause.kind, kind.kind)) continue;
            // The skipped kind has no target: it is accepted as a known keyword and its value
            // dropped.
            if (kind.value) {
                StripQuotes(clause.value);
                *kind.value = clause.value;
            }
            return 0;
        }
        return Fail(OVMSG_QUERY_TEXT_MALFORMED);
    });
}

// Builds the text from the specifications the loaded components hold now, not from m_strQuerySpec.
// Clauses for components that are not loaded are therefore absent, and each component that accepts
// query text gets both a search and a sort clause.
uint16_t COVBusObj::GetQuerySpec(std::string& text) {
    text.clear();
    const std::string quote = GetLocalString(OVSTR_QUERY_NAME_QUOTE);
    const std::string blank = GetLocalString(OVSTR_QUERY_BLANK);
    const std::string equals = blank + GetLocalString(OVSTR_QUERY_EQUALS) + blank;
    const std::string end = GetLocalString(OVSTR_QUERY_CLAUSE_END) + GetLocalString(OVSTR_QUERY_LINE_END);
    for (auto& [name, busComp] : m_mapBusComps) {
        if (!AcceptsQueryText(busComp)) continue;
        std::string search, sort;
        busComp->GetSearchSpec(search);
        busComp->GetSortSpec(sort);
        // Quoted so that blanks and periods inside a specification stay within one token when
        // GetNextToken reads the text back.
        AddQuotes(search, '"');
        AddQuotes(sort, '"');
        const std::string head = quote + name + quote + GetLocalString(OVSTR_QUERY_SEPARATOR);
        text += head + GetLocalString(OVSTR_QUERY_KIND_SEARCH) + equals + search + end;
        text += head + GetLocalString(OVSTR_QUERY_KIND_SORT) + equals + sort + end;
    }
    ClearErrorMsg();
    return 0;
}

// With the stored text gone, ApplyQueryText leaves components loaded later as they were made.
void COVBusObj::ClearQuerySpec() {
    m_strNamedQuery.clear();
    m_strQuerySpec.clear();
    ClearBusCompQueries();
}

uint16_t COVBusObj::ApplyQueryText(COVBusComp* busComp) {
    // Without a query text a new component keeps the query it was made with.
    if (m_strQuerySpec.empty() || !AcceptsQueryText(busComp)) return 0;
    std::string search, sort, other1, other2, other3;
    // A component the text doesn't mention gets two empty strings here, so its own search and sort
    // specifications are replaced by empty ones.
    if (uint16_t status = GetQueryForBC(busComp->GetName(), 0, search, sort, other1, other2, other3)) return status;
    uint16_t status = busComp->SetSearchSpec(search);
    if (!status) status = busComp->SetSortSpec(sort, 0);
    if (status) SetErrorMsg(status, nullptr, busComp);
    return status;
}
