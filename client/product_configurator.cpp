/*
 * Forwards calls from an outside configurator program to the running configurator session and
 * copies the answers into plain values. All objects share one static state, holding the session
 * and the place reached in the context walk. Methods fetch the session through Session(), which
 * drops a pointer whose run is over, so each call must fetch it afresh. The application lock is
 * taken only by an object constructed while a session is there, and its destructor gives it back.
 */
#include "client/product_configurator.h"

#include "client/automation_server.h"
#include "objmgr/configurator/model_config.h"

namespace {

struct ConfiguratorState {
    COVModelConfig* session = nullptr;
    // The context walk's position and the model information it walks.
    COVModelInfo::Position position;
    // Only compared, never dereferenced, to tell whether a walk may continue.
    const COVModelInfo* walked = nullptr;
};

ConfiguratorState& ConfiguratorRun() {
    static ConfiguratorState state;
    return state;
}

// The session while it is still the current run; one that has ended since is forgotten, so no
// call reaches a run that is gone.
COVModelConfig* Session() {
    ConfiguratorState& s = ConfiguratorRun();
    if (s.session && !COVModelConfig::IsCurrentRun(s.session)) s.session = nullptr;
    return s.session;
}

}  // namespace

COVOleProductConfiguratorInterface::COVOleProductConfiguratorInterface() {
    ConfiguratorState& s = ConfiguratorRun();
    // A session already shared by an earlier object is kept while its run is current; otherwise
    // the current one is asked for.
    if (!Session()) s.session = COVModelConfig::GetConfiguratorObject();
    if (!s.session) return;
    m_bAutomation = true;
    m_bLocked = true;
    OVLockApp();
}

COVOleProductConfiguratorInterface::~COVOleProductConfiguratorInterface() {
    ConfiguratorRun().session = nullptr;
    // m_bLocked pairs the unlock with the constructor's lock, so an object made without a session
    // releases nothing.
    if (m_bLocked) OVUnlockApp();
}

int COVOleProductConfiguratorInterface::ConfigurationDone(int accepted) {
    COVModelConfig* session = Session();
    if (!session) return 0;
    const int result = session->StopConfigurator(accepted);
    // Forgotten once stopped, so later calls on any object answer as if no session existed until a
    // new object picks one up.
    ConfiguratorRun().session = nullptr;
    return result;
}

int COVOleProductConfiguratorInterface::GetModelName(std::string& name, int16_t& status) {
    // Set first, so that every early return reports -1.
    status = -1;
    COVModelConfig* session = Session();
    const COVModelInfo* info = session ? session->GetModelInfo() : nullptr;
    if (!info) return 0;
    name = info->GetConfigModelFileName();
    status = 0;
    return 1;
}

int COVOleProductConfiguratorInterface::GetOrvaneContextInfo(int first, std::string& key, std::string& value,
                                                             int16_t& status) {
    status = -1;
    COVModelConfig* session = Session();
    if (!session) return 0;
    const COVModelInfo* info = session->GetModelInfo();
    ConfiguratorState& s = ConfiguratorRun();
    // A walk goes on only over the information it started on; never begun, it is at its end.
    if (!info || (!first && s.walked != info)) return 0;
    // Remembered before the step so that following calls with first at 0 pass the check above. If
    // the session's information changes in between, those calls return 0 until a call with first
    // set begins a new walk.
    s.walked = info;
    if (!info->EnumModelInfo(first, key, value, s.position)) return 0;
    status = 0;
    return 1;
}

int16_t COVOleProductConfiguratorInterface::GetOrvaneInitialLineItemCount() {
    COVModelConfig* session = Session();
    return session ? int16_t(session->GetOldLinesCount()) : 0;
}

int COVOleProductConfiguratorInterface::GetOrvaneInitialLineItem(int first, std::string& product, std::string& config,
                                                                 std::string& quantity, std::string& rowId,
                                                                 int16_t& status) {
    status = -1;
    COVModelConfig* session = Session();
    if (!session) return 0;
    COVModelLine* line = nullptr;
    // The return value and the status are separate answers: status 0 says a line was delivered in
    // this call, while the result passes on what the enumeration returned. Without a line the
    // output texts stay untouched.
    const int more = session->EnumOldModelLines(first, line);
    if (line) {
        status = 0;
        product = line->GetProductName();
        config = line->GetProductConfigInfo();
        quantity = line->GetProductQuantity();
        rowId = line->GetRowId();
    }
    return more;
}

int COVOleProductConfiguratorInterface::SetOrvaneLineItem(int valid, int16_t lineStatus, const std::string& product,
                                                          const std::string& config, const std::string& quantity,
                                                          const std::string& rowId, const std::string& errorText,
                                                          int16_t& status) {
    status = -1;
    COVModelConfig* session = Session();
    if (!session) return 0;
    COVModelLine line;
    // Empty texts are not set, so the new line keeps its own defaults for them.
    if (!config.empty()) line.SetProductConfigInfo(config);
    if (!errorText.empty()) line.SetErrorText(errorText);
    if (!product.empty()) line.SetProductName(product);
    if (!quantity.empty()) line.SetProductQuantity(quantity);
    if (!rowId.empty()) line.SetRowId(rowId);
    line.SetValidityState(valid);
    int result = 0;
    // The range test needs the line status constants from OVCFG_LINE_DELETED to
    // OVCFG_LINE_UNCHANGED to stay consecutive.
    if (lineStatus >= OVCFG_LINE_DELETED && lineStatus <= OVCFG_LINE_UNCHANGED) {
        line.SetLineStatus(uint16_t(lineStatus));
        result = 1;
    } else if (lineStatus == OVCFG_LINE_UNCLASSIFIED) {
        result = 1;
    }
    session->AddNewModelLine(line);
    return result;
}

int COVOleProductConfiguratorInterface::IsVerifyMode() {
    COVModelConfig* session = Session();
    return session ? session->IsVerifyMode() : 0;
}
