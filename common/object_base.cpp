/*
 * Keeps an object's error messages as a linked chain: the object itself is the first link, and
 * later links are entries borrowed from its own pool. Setting, adding and copying all change this
 * chain, and readers walk it from the object, passing over a blank first link. Error operations go
 * first to the target that GetMTErrorObj names, if there is one, so the final holder's chain and
 * lock count decide the outcome. While that lock is held, changes are dropped silently but reading
 * still works.
 */
#include "common/object_base.h"

#include <algorithm>
#include <cstdio>

#include "common/local_strings.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVObjectBase, ov::Object)

namespace {
constexpr size_t kMaxErrorParameters = 8;
constexpr uint16_t kListSeparator = 20651;
}  // namespace

std::string OVFormatMessage(uint16_t number, const CStringArray& parameters, size_t maxParameters) {
    size_t n = std::min(parameters.size(), maxParameters);
    std::string text;
    if (!ov::LoadString(number, text)) {
        text = ov::Format("Unable to load message 0x%x", number);
        // The fallback carries its own placeholders, which the passes below fill: parameters "A"
        // and "B" give the lines "Parameter 1 = A" and "Parameter 2 = B".
        for (size_t k = 1; k <= n; ++k) text += ov::Format("\nParameter %zu = %%%zu", k, k);
    }
    // One pass per parameter, left to right, never rescanning what a pass inserted.
    for (size_t k = 1; k <= n; ++k) text = ov::ReplaceAll(text, ov::Format("%%%zu", k), parameters[k - 1]);
    return text;
}

std::string OVDuplicateKeyNames(const CStringArray& fieldNames) {
    std::string separator;
    ov::LoadString(kListSeparator, separator);
    std::string names;
    for (const std::string& name : fieldNames) names += (names.empty() ? std::string() : separator) + name;
    return names;
}

COVObjectBase::COVObjectBase() = default;
COVObjectBase::~COVObjectBase() = default;

// Without an override nothing is redirected. Callers need both a non-zero result and a non-null
// target; either one alone keeps errors here.
int COVObjectBase::GetMTErrorObj(COVObjectBase*&) { return 0; }

int COVObjectBase::SuppressErrorOutput(uint16_t number) {
    switch (number) {
        case 27125: case 27145: case 27146: case 27321:
        case 27322: case 27356: case 27394: case 27459:
            return 1;
        default:
            return 0;
    }
}

// Returns from the calling method, so it has to stand before any lock check or change there, or
// the wrong object's state would be used. The target runs the macro again: redirects may be
// chained but must not form a loop.
#define OV_FORWARD(call)                          \
    do {                                          \
        COVObjectBase* target_ = nullptr;         \
        if (GetMTErrorObj(target_) && target_) {  \
            return target_->call;                 \
        }                                         \
    } while (0)

void COVObjectBase::SetErrorMsg(uint16_t number, const CStringArray& parameters, COVObjectBase* source) {
    OV_FORWARD(SetErrorMsg(number, parameters, source));
    if (number != 0 || source) {
        DoSetErrorMsg(number, &parameters, nullptr, source);
    } else if (m_nMsgNum != 0 || m_pNext) {
        ClearErrorMsg();
    }
}

void COVObjectBase::SetErrorMsg(uint16_t number, const char* parameter, COVObjectBase* source) {
    OV_FORWARD(SetErrorMsg(number, parameter, source));
    DoSetErrorMsg(number, nullptr, parameter, source);
}

// The number comes back even when a lock dropped the message, so callers can rely on the status
// alone.
uint16_t COVObjectBase::Fail(uint16_t number, const CStringArray& parameters) {
    SetErrorMsg(number, parameters);
    return number;
}

void COVObjectBase::DoSetErrorMsg(uint16_t number, const CStringArray* parameters, const char* parameter,
                                  COVObjectBase* source) {
    OV_FORWARD(DoSetErrorMsg(number, parameters, parameter, source));
    if (m_nLockCount > 0) return;
    if (!source && number == 0) {
        // Nothing to set and nothing to copy: the single-parameter form clears.
        ClearErrorMsg();
        return;
    }
    bool hasParameters = (parameter && *parameter) || (parameters && !parameters->empty());
    // Emptying first makes the equality tests below see code 0, so a repeated number with new
    // parameters gets its new text. Without parameters a repeated number leaves the stack as it
    // is.
    if (number != 0 && hasParameters) ClearErrorMsg();
    if (!source) {
        if (number == GetErrorCode()) return;
        ResetChain();
    } else if (number == 0) {
        if (GetErrorCode() == source->GetErrorCode()) return;
        CopyErrorMsg(source);
        return;
    } else {
        if (number == GetErrorCode()) return;
        CopyErrorMsg(source);
        // The copied messages may already lead with this number, and adding it again would list it
        // twice. Otherwise it goes in front: number 9 over a source holding 5, 7 gives 9, 5, 7.
        if (number == GetErrorCode()) return;
    }
    std::string text;
    if (parameters) {
        text = OVFormatMessage(number, *parameters, kMaxErrorParameters);
    } else if (parameter) {
        text = OVFormatMessage(number, {parameter}, 1);
    } else {
        text = OVFormatMessage(number, {}, 0);
    }
    // Messages that SuppressErrorOutput does not mark would be echoed to a diagnostic output here;
    // the system has none that relies on it.
    (void)SuppressErrorOutput(number);
    if (source) {
        AddErrorMsg(number, text.c_str(), 0);
    } else {
        m_nMsgNum = number;
        m_strMsgText = std::move(text);
    }
}

// A reused entry may still carry its old number and text, so the caller must overwrite both. The
// pool holds pointers, so its growth does not move entries already linked.
COVObjectBase* COVObjectBase::TakeEntry() {
    if (m_nUsed == m_pool.size()) m_pool.push_back(std::make_unique<COVObjectBase>());
    COVObjectBase* entry = m_pool[m_nUsed++].get();
    entry->m_pNext = nullptr;
    return entry;
}

void COVObjectBase::ResetChain() {
    m_nMsgNum = 0;
    m_strMsgText.clear();
    m_pNext = nullptr;
    m_pLast = nullptr;
    m_nUsed = 0;
}

COVObjectBase* COVObjectBase::ErrorHolder() {
    COVObjectBase* holder = this;
    COVObjectBase* target = nullptr;
    while (holder->GetMTErrorObj(target) && target) {
        holder = target;
        target = nullptr;
    }
    return holder;
}

void COVObjectBase::AddErrorMsg(uint16_t number, const char* text, int append) {
    OV_FORWARD(AddErrorMsg(number, text, append));
    if (m_nLockCount > 0) return;
    COVObjectBase* entry = TakeEntry();
    entry->m_nMsgNum = number;
    entry->m_strMsgText = text ? text : "";
    if (append) {
        (m_pLast ? m_pLast : this)->m_pNext = entry;
        m_pLast = entry;
        return;
    }
    // The head is this object itself, so a message is put in front by swapping contents: with 5, 7
    // in place, adding 9 leaves 9 in the object and 5 in the new entry before 7. A head with
    // number 0 stays, and the new message goes behind it.
    if (m_nMsgNum != 0) {
        std::swap(m_nMsgNum, entry->m_nMsgNum);
        std::swap(m_strMsgText, entry->m_strMsgText);
    }
    entry->m_pNext = m_pNext;
    m_pNext = entry;
    if (!m_pLast) m_pLast = entry;
}

void COVObjectBase::AddErrorMsg(uint16_t number, const CStringArray& parameters, COVObjectBase* source,
                                int append) {
    // The scratch object, neither locked nor redirected, only formats. Just its first text is
    // used; further messages from source are not added.
    COVObjectBase scratch;
    scratch.SetErrorMsg(number, parameters, source);
    uint16_t first = 0;
    std::string text;
    int more = 0;
    scratch.GetErrorMsg(0, first, text, more);
    AddErrorMsg(number, text.c_str(), append);
}

void COVObjectBase::AddErrorMsg(uint16_t number, const char* parameter, COVObjectBase* source, int append) {
    CStringArray parameters;
    // Null means no parameters and leaves %1 standing in the text; an empty string replaces it
    // with nothing.
    if (parameter) parameters.emplace_back(parameter);
    AddErrorMsg(number, parameters, source, append);
}

void COVObjectBase::ClearErrorMsg() {
    OV_FORWARD(ClearErrorMsg());
    if (m_nLockCount > 0) return;
    // Most calls find the stack empty already.
    if (IsErrorStackEmpty()) return;
    COVObjectBase* e = m_pNext;
    while (e) {
        COVObjectBase* next = e->m_pNext;
        e->m_nMsgNum = 0;
        e->m_strMsgText.clear();
        e->m_pNext = nullptr;
        e = next;
    }
    ResetChain();
}

void COVObjectBase::CopyErrorMsg(COVObjectBase* source) {
    OV_FORWARD(CopyErrorMsg(source));
    if (m_nLockCount > 0 || !source) return;
    // The walk below reads fields directly and would miss a redirection, so the real holder is
    // resolved first.
    source = source->ErrorHolder();
    if (source == this) return;
    // The messages GetErrorMsg would give, read in one walk.
    std::vector<std::pair<uint16_t, std::string>> messages;
    for (const COVObjectBase* e = source; e; e = e->m_pNext)
        if (e->m_nMsgNum != 0 || !e->m_strMsgText.empty()) messages.emplace_back(e->m_nMsgNum, e->m_strMsgText);
    ResetChain();
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i == 0) {
            m_nMsgNum = messages[0].first;
            m_strMsgText = messages[0].second;
        } else {
            AddErrorMsg(messages[i].first, messages[i].second.c_str(), 1);
        }
    }
}

uint16_t COVObjectBase::GetErrorCode() {
    OV_FORWARD(GetErrorCode());
    for (const COVObjectBase* e = this; e; e = e->m_pNext)
        if (e->m_nMsgNum) return e->m_nMsgNum;
    return 0;
}

int COVObjectBase::GetErrorMsg(uint16_t index, uint16_t& number, std::string& text, int& more) {
    OV_FORWARD(GetErrorMsg(index, number, text, more));
    unsigned seen = 0;
    for (COVObjectBase* e = this; e; e = e->m_pNext) {
        if (e->m_nMsgNum == 0 && e->m_strMsgText.empty()) continue;
        if (seen++ == index) {
            number = e->m_nMsgNum;
            text = e->m_strMsgText;
            // A later entry counts here only with both number and text, while index also counts
            // entries having just one of them. When index is past the end, the outputs stay
            // untouched.
            more = (e->m_pNext && e->m_pNext->HasErrorMsg()) ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

int COVObjectBase::HasErrorMsg() {
    OV_FORWARD(HasErrorMsg());
    for (const COVObjectBase* e = this; e; e = e->m_pNext)
        if (e->m_nMsgNum && !e->m_strMsgText.empty()) return 1;
    return 0;
}

void COVObjectBase::LockErrorMsg() {
    OV_FORWARD(LockErrorMsg());
    // Every change returns early while the holder is locked, so the chain stays the same and
    // UnLockErrorMsg meets the same entries.
    for (COVObjectBase* e = this; e; e = e->m_pNext) ++e->m_nLockCount;
}

void COVObjectBase::UnLockErrorMsg() {
    OV_FORWARD(UnLockErrorMsg());
    for (COVObjectBase* e = this; e; e = e->m_pNext)
        if (e->m_nLockCount > 0) --e->m_nLockCount;
}

const std::string& COVObjectBase::GetLocalString(uint16_t id) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return g_pLocalStringManager ? g_pLocalStringManager->GetLocalString(id) : empty;
}

int COVObjectBase::IsLocalString(const char* text, uint16_t id) const {
    if (!text) return 0;
    return ov::EqualsNoCase(text, GetLocalString(id)) ? 1 : 0;
}
