/*
 * Decides whether two records are duplicates by filling a pair of engine keys and comparing them.
 * Open binds the library, starts an instance, opens the configuration and takes from it the key
 * pair, both keys and a session. Callers then clear the keys, fill them from parsed records or
 * single fields, and compare; the comparison leaves the score and report behind for the getters.
 * The handles belong to one successful Open and are dropped together by Close. Without an instance
 * the key and compare operations return 0 with no error recorded.
 */
#include "plugins/cleanse/match_engine.h"

#include <string>

#include "platform/core/text.h"

namespace {

constexpr int kReportSize = 256;

// Yields null while the library is unbound. Apart from FetchError the callers do not test for
// that, so they must run after a successful bind or behind a check of the instance handle.
template <typename Fn>
Fn MtcEntry(MatchSlot slot) {
    return MatchEngineBinding().Entry<Fn>(static_cast<int>(slot));
}

}  // namespace

COVMatchEngine::COVMatchEngine() : m_pScoreText(UTLStrCreate(nullptr, 1024)), m_pInfo(UTLStrCreate(nullptr, 1024)) {}

COVMatchEngine::~COVMatchEngine() {
    Close();
    UTLStrDestroy(m_pScoreText);
    UTLStrDestroy(m_pInfo);
}

// This engine hands out pointers to its texts instead of filling buffers, so the base's fetch
// helper does not fit. Number 0 leaves the error state as it was; the failure then shows only in
// the caller's return value. Message "A" with information "b" is stored as "A. b", and an empty
// message gives just "b".
void COVMatchEngine::FetchError() {
    int number = 0;
    const char* message = nullptr;
    const char* info = nullptr;
    if (auto fetch = MtcEntry<MtcGetErrorInfoFn>(MatchSlot::mtc_get_error_info)) fetch(m_hInstance, &number, &message, &info);
    if (!number) return;
    std::string text = message ? message : "";
    if (info && *info) {
        if (!text.empty()) text += ". ";
        text += info;
    }
    SetError(number, text.c_str());
}

int COVMatchEngine::Open(const char* configFile, const char* configDirectory, const char* engineDirectory) {
    Close();
    ResetError();
    // Close leaves this flag set, so opening again does not count the wrapper a second time in the
    // shared binding.
    if (!m_bBound) {
        if (!BindEngine(MatchEngineBinding(), engineDirectory, "mtc")) return 0;
        m_bBound = true;
    }
    if (MtcEntry<MtcInitFn>(MatchSlot::mtc_init)(&m_hInstance) != 0 || !m_hInstance) {
        // Without an instance there is nothing to ask; the engine did not start.
        m_hInstance = nullptr;
        SetError(0, (MatchEngineBinding().GetLibraryName() + ": the engine did not start").c_str());
        return 0;
    }
    const char* config = ConfigPath(configFile, configDirectory);
    const std::string path = config ? config : "";
    bool ok = MtcEntry<MtcCfgOpenFn>(MatchSlot::mtc_cfg_open)(m_hInstance, path.c_str(), &m_hConfig) == 0;
    // Each handle comes from the one before it. The chain stops at the first failure, so the
    // engine is not asked with a handle it never gave.
    ok = ok && MtcEntry<MtcCfgGetHandleFn>(MatchSlot::mtc_cfg_get_keypair)(m_hConfig, &m_hKeyPair) == 0;
    ok = ok && MtcEntry<MtcKeypairGetKeysFn>(MatchSlot::mtc_keypair_get_keys)(m_hKeyPair, &m_hKey1, &m_hKey2) == 0;
    if (!ok) {
        FetchError();
    } else if (MtcEntry<MtcCfgGetHandleFn>(MatchSlot::mtc_cfg_get_rule_session)(m_hConfig, &m_hRuleSession) != 0 ||
               !m_hRuleSession) {
        // A missing rule session is no error: the configuration may offer the automatic one
        // instead, so nothing is fetched here.
        m_hRuleSession = nullptr;
        if (MtcEntry<MtcCfgGetHandleFn>(MatchSlot::mtc_cfg_get_auto_session)(m_hConfig, &m_hAutoSession) != 0) {
            m_hAutoSession = nullptr;
            ok = false;
            FetchError();
        }
    }
    if (!ok || m_nErrorCode) {
        // A failure the engine did not explain still fails the open.
        const int code = m_nErrorCode;
        // Close resets the error state, so code and text are copied first and put back afterwards.
        const std::string text = GetErrorText() ? GetErrorText() : "";
        Close();
        SetError(code, text.c_str());
        return 0;
    }
    return 1;
}

void COVMatchEngine::Close() {
    ResetError();
    // The configuration was opened on the instance, so it is closed before the instance ends.
    // Nulling the handles makes a second Close harmless, as when the destructor follows an
    // explicit one.
    if (m_hConfig) MtcEntry<MtcCfgCloseFn>(MatchSlot::mtc_cfg_close)(m_hConfig);
    if (m_hInstance) MtcEntry<MtcTermFn>(MatchSlot::mtc_term)(m_hInstance);
    m_hInstance = m_hConfig = m_hKeyPair = m_hKey1 = m_hKey2 = m_hAutoSession = m_hRuleSession = nullptr;
    m_nScore = 0;
    if (!UTLStrIsEmpty(m_pInfo)) UTLStrSet(m_pInfo, nullptr);
}

// Record 0 stops at the first failure, leaving key 2 uncleared when key 1 fails. A record other
// than 0, 1 or 2 clears nothing and returns 1.
int COVMatchEngine::ClearKeys(int record) {
    ResetError();
    if (!m_hInstance) return 0;
    auto clear = MtcEntry<MtcKeyClearFn>(MatchSlot::mtc_key_clear_key);
    bool failed = false;
    if (record == 0 || record == 1) {
        if (clear(m_hKey1) != 0) {
            failed = true;
            FetchError();
        }
    }
    if (!failed && (record == 0 || record == 2)) {
        if (clear(m_hKey2) != 0) {
            failed = true;
            FetchError();
        }
    }
    return failed || m_nErrorCode ? 0 : 1;
}

int COVMatchEngine::SetAddressData(int record, void* addressHandle) {
    return SetEngineData(record, addressHandle, static_cast<int>(MatchSlot::mtc_key_set_acedata));
}

int COVMatchEngine::SetNameData(int record, void* nameHandle) {
    return SetEngineData(record, nameHandle, static_cast<int>(MatchSlot::mtc_key_set_tndata));
}

// Both setters share this because their entries have the same signature. Key picks key 2 for
// record 2 and key 1 for any other number.
int COVMatchEngine::SetEngineData(int record, void* engineHandle, int slot) {
    ResetError();
    if (!m_hInstance) return 0;
    if (MatchEngineBinding().Entry<MtcKeySetDataFn>(slot)(Key(record), engineHandle) != 0) {
        FetchError();
        return 0;
    }
    return 1;
}

// The output is meaningful only when 1 is returned, since a later step can fail after it has been
// set.
int COVMatchEngine::Compare(int& duplicate) {
    ResetError();
    duplicate = 0;
    if (!m_hInstance) return 0;
    int result = 0;
    // Open asks for the automatic session only when the rule session is missing, so at most one of
    // the two is set.
    void* session = m_hAutoSession ? m_hAutoSession : m_hRuleSession;
    const bool automatic = m_hAutoSession != nullptr;
    auto compare = MtcEntry<MtcCompareKeysFn>(automatic ? MatchSlot::mtc_auto_compare_keys : MatchSlot::mtc_rule_compare_keys);
    if (compare(session, m_hKeyPair, &result) != 0) {
        FetchError();
        return 0;
    }
    // Only result 1 counts as a duplicate; any other value gives 0.
    duplicate = result == 1 ? 1 : 0;
    m_nScore = 0;
    if (!automatic &&
        MtcEntry<MtcRuleGetDecisionInfoFn>(MatchSlot::mtc_rule_get_decisioninfo)(session, 2, &m_nScore) != 0) {
        FetchError();
        return 0;
    }
    char report[kReportSize] = {};
    int unused = 0;
    auto reportFn = MtcEntry<MtcCompareKeysRptFn>(automatic ? MatchSlot::mtc_auto_compare_keys_rpt
                                                            : MatchSlot::mtc_rule_compare_keys_rpt);
    if (reportFn(session, m_hKeyPair, report, kReportSize, &unused) != 0) {
        FetchError();
        return 0;
    }
    // Guarantees an end when the engine fills the whole buffer, so at most 255 characters are
    // kept.
    report[kReportSize - 1] = 0;
    std::string info;
    // Empty lines are dropped and line ends become CR LF: "a\n\nb" turns into "a\r\nb\r\n".
    for (const std::string& line : ov::Split(report, '\n'))
        if (!line.empty()) info += line + "\r\n";
    UTLStrSet(m_pInfo, info.c_str());
    return 1;
}

int COVMatchEngine::SetKeyField(int record, const char* field, const char* value) {
    ResetError();
    if (!m_hInstance) return 0;
    // A null or unknown field name keeps code 0 and is still passed to the engine, whose answer
    // decides the result.
    int code = 0;
    if (field && ov::EqualsNoCase(field, "First Name"))
        code = 1;
    else if (field && ov::EqualsNoCase(field, "Middle Name"))
        code = 2;
    else if (field && ov::EqualsNoCase(field, "Firm Location"))
        code = 11;
    if (MtcEntry<MtcKeySetFldDataFn>(MatchSlot::mtc_key_set_flddata)(Key(record), code, 1, 0, value ? value : "") != 0) {
        FetchError();
        return 0;
    }
    return 1;
}

const char* COVMatchEngine::GetScore() {
    UTLStrSet(m_pScoreText, std::to_string(m_nScore).c_str());
    return UTLStrGetText(m_pScoreText, 0);
}
