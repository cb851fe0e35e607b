#include "common/datum.h"

#include <vector>

#include "common/bool_value.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVDatum, COVObjectBase)

const char* OVOperatorName(uint16_t op) {
    switch (op) {
        case OVOP_LIKE: return "LIKE";
        case OVOP_NOTLIKE: return "NOT LIKE";
        case OVOP_SOUNDSLIKE: return "SOUNDSLIKE";
        case OVOP_EQ: return "=";
        case OVOP_NE: return "<>";
        case OVOP_LE: return "<=";
        case OVOP_LT: return "<";
        case OVOP_GE: return ">=";
        case OVOP_GT: return ">";
        case OVOP_AND: return "AND";
        case OVOP_OR: return "OR";
        case OVOP_ADD: return "+";
        case OVOP_SUB: return "-";
        case OVOP_MUL: return "*";
        case OVOP_DIV: return "/";
        case OVOP_NOT: return "NOT";
        case OVOP_EXISTS: return "EXISTS";
        case OVOP_ISNULL: return "IS NULL";
        case OVOP_ISNOTNULL: return "IS NOT NULL";
        default: return "";
    }
}

COVDatum::COVDatum() = default;
COVDatum::COVDatum(const COVDatum&) : COVObjectBase() {}
COVDatum::~COVDatum() = default;

uint16_t COVDatum::AssignBase(const COVDatum& source) {
    m_bError = 0;
    m_bNull = source.IsNull() ? 1 : 0;
    if (!CanAssign(source)) {
        m_bError = 1;
        return Fail(OVMSG_DATUM_CANNOT_ASSIGN,
                    {GetRuntimeClass()->className, source.GetRuntimeClass()->className});
    }
    m_bError = 0;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDatum::Assign(const COVDatum& source) { return AssignBase(source); }

int COVDatum::CanAssign(const COVDatum&) const { return 0; }

int COVDatum::Compare(const COVDatum&, int) const { return -1; }

uint16_t COVDatum::Copy(const COVDatum& source) {
    const ov::RuntimeClass* mine = GetRuntimeClass();
    const ov::RuntimeClass* theirs = source.GetRuntimeClass();
    if (mine->IsDerivedFrom(theirs) || theirs->IsDerivedFrom(mine)) m_strFormat = source.m_strFormat;
    return Assign(source);
}

void COVDatum::GetAsFormattedString(std::string& text, const char*) const { GetAsString(text); }

void COVDatum::GetAsString(std::string& text) const { text.clear(); }

uint16_t COVDatum::GetDataType() const { return DTYPE_BINARY; }

const char* COVDatum::GetFormat() const { return m_strFormat.c_str(); }

int COVDatum::HasFormat() const {
    const char* format = GetFormat();
    return format && *format ? 1 : 0;
}

void COVDatum::Init(int) {
    m_bNull = 1;
    m_bError = 0;
    m_strFormat.clear();
}

int COVDatum::IsNull() const { return m_bNull; }

bool COVDatum::CompareNulls(const COVDatum& other, int& result) const {
    int mine = IsNull() ? 1 : 0;
    int theirs = other.IsNull() ? 1 : 0;
    if (!mine && !theirs) return false;
    result = mine - theirs;
    return true;
}

uint16_t COVDatum::FailOperator(uint16_t op) {
    return Fail(OVMSG_DATUM_BAD_OPERATOR, {OVOperatorName(op), GetRuntimeClass()->className});
}

uint16_t COVDatum::FailOperand(uint16_t op, const COVDatum& right, COVDatum* conversion) {
    SetErrorMsg(OVMSG_DATUM_BAD_OPERAND,
                {OVOperatorName(op), GetRuntimeClass()->className, right.GetRuntimeClass()->className});
    if (conversion) {
        uint16_t number = 0;
        std::string text;
        int more = 0;
        for (uint16_t i = 0; conversion->GetErrorMsg(i, number, text, more); ++i)
            AddErrorMsg(number, text.c_str(), 1);
    }
    return OVMSG_DATUM_BAD_OPERAND;
}

uint16_t COVDatum::DeliverOutcome(const COVDatum& outcome, std::unique_ptr<COVDatum>& result) {
    uint16_t status = 0;
    if (result) {
        status = result->Copy(outcome);
        if (status) {
            CopyErrorMsg(result.get());
            return status;
        }
    } else {
        outcome.Clone(result);
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVDatum::Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                           int ignoreCase, int) {
    if (op < OVOP_EQ || op > OVOP_GT) return FailOperator(op);
    if (!CanAssign(right)) return FailOperand(op, right, nullptr);

    COVBool outcome;
    if (!IsNull() && !right.IsNull()) {
        int c = Compare(right, ignoreCase);
        bool truth = false;
        switch (op) {
            case OVOP_EQ: truth = c == 0; break;
            case OVOP_NE: truth = c != 0; break;
            case OVOP_LE: truth = c <= 0; break;
            case OVOP_LT: truth = c < 0; break;
            case OVOP_GE: truth = c >= 0; break;
            default: truth = c > 0; break;
        }
        outcome = truth ? 1 : 0;
    }
    return DeliverOutcome(outcome, result);
}

uint16_t COVDatum::SetAsFormattedString(const char* text, const char*) { return SetAsString(text); }

uint16_t COVDatum::SetAsString(const char*) {
    m_bError = 1;
    return Fail(OVMSG_DATUM_CANNOT_ASSIGN, {GetRuntimeClass()->className, "LPCSTR"});
}

void COVDatum::SetFormat(const char* format) { m_strFormat = format ? format : ""; }

void COVDatum::Clone(std::unique_ptr<COVDatum>& out) const {
    out.reset(dynamic_cast<COVDatum*>(GetRuntimeClass()->CreateObject()));
    if (out) out->Copy(*this);
}

std::string COVDatum::GetFormattedString(const char* format) const {
    std::string text;
    GetAsFormattedString(text, format);
    return text;
}

std::string COVDatum::GetString() const {
    std::string text;
    GetAsString(text);
    return text;
}

int COVDatum::IsLike(const COVDatum& pattern, int ignoreCase) const {
    std::string text;
    std::string mask;
    GetAsString(text);
    pattern.GetAsString(mask);
    if (ignoreCase) {
        text = ov::ToUpper(text);
        mask = ov::ToUpper(mask);
    }
    return _IsLike(text.c_str(), mask.c_str());
}

namespace {

// One element of a parsed pattern: a run-anywhere "*", a one-character "?", or a literal
// character (escaped or plain). A trailing "\" escapes nothing and so matches nothing.
struct PatternItem {
    enum Kind { Star, AnyOne, Literal, Never } kind;
    std::string_view literal;
};

std::vector<PatternItem> ParsePattern(std::string_view pattern) {
    std::vector<PatternItem> items;
    size_t pos = 0;
    while (pos < pattern.size()) {
        char c = pattern[pos];
        if (c == '\\') {
            size_t next = pos + 1;
            if (next >= pattern.size()) {
                items.push_back({PatternItem::Never, {}});
                break;
            }
            size_t end = ov::NextChar(pattern, next);
            items.push_back({PatternItem::Literal, pattern.substr(next, end - next)});
            pos = end;
            continue;
        }
        size_t end = ov::NextChar(pattern, pos);
        if (c == '*') {
            items.push_back({PatternItem::Star, {}});
        } else if (c == '?') {
            items.push_back({PatternItem::AnyOne, {}});
        } else {
            items.push_back({PatternItem::Literal, pattern.substr(pos, end - pos)});
        }
        pos = end;
    }
    return items;
}

}  // namespace

// Iterative glob matching with one backtrack point, the last "*" seen: when a later part fails,
// only that "*" needs to absorb one more character, since any earlier "*" could only give the
// same choices again. The outcome equals trying every split, in time near linear for the
// patterns the system meets.
int COVDatum::_IsLike(const char* text, const char* pattern) const {
    std::string_view t = text ? text : "";
    std::vector<PatternItem> items = ParsePattern(pattern ? pattern : "");
    size_t tp = 0;
    size_t ip = 0;
    bool haveStar = false;
    size_t starItem = 0;
    size_t starText = 0;
    while (tp < t.size()) {
        if (ip < items.size()) {
            const PatternItem& item = items[ip];
            if (item.kind == PatternItem::Star) {
                haveStar = true;
                starItem = ++ip;
                starText = tp;
                continue;
            }
            size_t next = ov::NextChar(t, tp);
            if (item.kind == PatternItem::AnyOne ||
                (item.kind == PatternItem::Literal && t.substr(tp, next - tp) == item.literal)) {
                tp = next;
                ++ip;
                continue;
            }
        }
        if (!haveStar) return 0;
        starText = ov::NextChar(t, starText);
        tp = starText;
        ip = starItem;
    }
    while (ip < items.size() && items[ip].kind == PatternItem::Star) ++ip;
    return ip == items.size() ? 1 : 0;
}
