/*
 * Collects logon details without logging on. onInitDialog fills the data-source box and m_labelMap
 * together, and OnSelendOk uses that map to turn a picked label into the name the configuration
 * expects. onOK copies the boxes into the public members, which the caller reads before the dialog
 * object is destroyed.
 */
#include "uiframe/dialogs/logon_dlg.h"

#include "platform/core/text.h"
#include "datamgr/model/product_config.h"
#include "platform/core/console.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"

COVLogonDlg::COVLogonDlg(int allowChange, COVProductConfig* config, ovui::Window* parent)
    : ovui::Dialog(OVDLG_LOGON, parent), m_bAllowChange(allowChange), m_pProductConfig(config) {}

COVLogonDlg::~COVLogonDlg() {
    ov::WipeSecret(m_strPassword);
    if (s_pfnWipedHook) s_pfnWipedHook(std::string_view(m_strPassword.data(), m_strPassword.capacity()));
}

void COVLogonDlg::doDataExchange(ovui::DataExchange& dx) {
    // Each length check directly follows the exchange of the field it checks.
    ovui::ddxText(dx, OVIDC_LOGON_USER, m_strUserName);
    ovui::ddvMaxChars(dx, m_strUserName, kMaxChars);
    ovui::ddxText(dx, OVIDC_LOGON_PASSWORD, m_strPassword);
    ovui::ddvMaxChars(dx, m_strPassword, kMaxChars);
}

bool COVLogonDlg::onInitDialog() {
    if (m_pProductConfig) setText(m_pProductConfig->m_clientName);
    updateData(false);
    auto* box = dynamic_cast<ovui::ComboBox*>(getDlgItem(OVIDC_LOGON_DATASOURCE));
    std::string select;
    if (m_pProductConfig && box) {
        for (const auto& [key, source] : m_pProductConfig->GetDataSources()) {
            if (!source || source->m_bHidden) continue;
            const std::string& label = source->m_displayName;
            box->addString(label);
            // The current source is matched by name without regard to case, but selected by its
            // display label, since labels are what the box holds.
            if (ov::EqualsNoCase(source->GetName(), m_pProductConfig->m_dataSourceName)) select = label;
            // Labels are the keys, so if two sources share one, the later name replaces the
            // earlier.
            m_labelMap[label] = source->GetName();
        }
    }
    if (box && !select.empty()) box->selectString(-1, select);
    if (!m_bAllowChange) {
        for (uint32_t id : {OVIDC_LOGON_DATASOURCE_LABEL, OVIDC_LOGON_DATASOURCE})
            if (ovui::Window* item = getDlgItem(id)) item->enable(false);
    }
    centerWindow();
    if (ovui::Window* user = getDlgItem(OVIDC_LOGON_USER)) gotoDlgCtrl(user);
    return false;
}

bool COVLogonDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_LOGON_DATASOURCE && code == ovui::CBN_SELENDOK) {
        OnSelendOk();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVLogonDlg::OnSelendOk() {
    auto* box = dynamic_cast<ovui::ComboBox*>(getDlgItem(OVIDC_LOGON_DATASOURCE));
    if (!box || !m_pProductConfig) return;
    const int sel = box->getCurSel();
    // With no selection or an unknown label the configuration keeps its data source.
    if (sel < 0) return;
    const auto found = m_labelMap.find(box->getLBText(sel));
    if (found != m_labelMap.end()) m_pProductConfig->SetDataSourceName(found->second.c_str());
}

void COVLogonDlg::onOK() {
    // A failed exchange or length check keeps the dialog open. The user name is trimmed only after
    // it has passed.
    if (!updateData(true)) return;
    m_strUserName = std::string(ov::Trim(m_strUserName));
    endDialog(ovui::IDOK);
}
