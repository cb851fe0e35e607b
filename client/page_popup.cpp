/*
 * Runs the popup from which a user sends a page to a pager. ShowPagePopup gathers presets from the
 * active applet's business component and builds a COVPagePopup, whose onCreate makes the
 * COVFramePopupPage applet. The popup and its applet share one process-wide PageState, so the
 * presets must be stored there before the window is created, and InitPageSettings can run only
 * once the item windows exist. While the popup is open, edit and pick notifications keep the
 * layout and the Send button in step with the pager type. OnOK then queues the page for a local
 * port or submits it to the server, saves the dialling settings and closes the popup.
 */
#include "client/page_popup.h"

#include <algorithm>
#include <cctype>

#include "client/client_messages.h"
#include "client/mail_parts.h"
#include "client/main_window.h"
#include "client/page_queue.h"
#include "client/velmor_app.h"
#include "common/object_base.h"
#include "datamgr/repository/side_defs.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/file.h"
#include "platform/core/object.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/message.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

OV_IMPLEMENT_DYNCREATE(COVFramePopupPage, COVFramePopup)

namespace {

const ov::ClassRegistrar g_pageAppletClass(OV_RUNTIME_CLASS(COVFramePopupPage));

constexpr uint16_t kPageObject = 25403, kPageApplet = 22592, kCancelMethod = 22169, kSendMethod = 22176,
                   kPagerTypeLov = 26087, kNumericPager = 26107, kPageActivityTypeLov = 26095, kPageActivity = 26117,
                   kPagerSeparator = 26128, kDescriptionFormat = 25284, kMsgAppletFailed = 21510;
constexpr int kMaxMessage = 230;
constexpr size_t kProfileValue = 19;
constexpr uint32_t kEditUpdate = 1024, kPickFocus = 256;

// Shared by the popup and its applet. The calling applet is held by window id, not by pointer, so
// a lookup after it has closed does not touch a dead object. pagerType is 0 for no type, 1 for
// numeric and 2 for any other; the two slots hold the message text of the layout that is not on
// display.
struct PageState {
    COVPagePopup* open = nullptr;
    ovui::WindowId callingApplet = 0;
    COVPagePopup::Presets presets;
    int pagerType = 0;
    std::string numericSlot, alphaSlot;
};

PageState& State() {
    // This outlives a popup: pagerType and the slots still hold the last popup's values until
    // InitPageSettings overwrites them.
    static PageState state;
    return state;
}

std::string LocalText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

std::string PageProfilePath() { return ov::JoinPath(ov::DirName(ov::Registry::DefaultPath()), "OVPAGE.INI"); }

// The default answers when the profile cannot be opened. The result, default included, is cut to
// 19 characters.
std::string PageSetting(const char* key, const char* def) {
    std::string error;
    auto profile = ov::Profile::Open(PageProfilePath(), error);
    std::string value = profile ? profile->Get("Paging", key, def) : std::string(def);
    return value.substr(0, kProfileValue);
}

COVFrame* CallingApplet() {
    // The calling applet may have closed while the popup stayed open.
    return dynamic_cast<COVFrame*>(ovui::Window::fromId(State().callingApplet));
}

// Backspace reaches a window as a character message too, so it has to be let through or a numeric
// message could not be corrected.
bool IsNumericKey(uintptr_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '\b'; }

}  // namespace

// ---- the applet

COVFramePopupPage::COVFramePopupPage() = default;
COVFramePopupPage::COVFramePopupPage(COVPopup* host) : COVFramePopup(host) {}
COVFramePopupPage::~COVFramePopupPage() { ReleasePageBusObj(); }

int COVFramePopupPage::PagerType() { return State().pagerType; }

// Only the business object is released; the component pointer, obtained through it, is just
// dropped. Nulling both makes a second call harmless, which matters because RemoveBusComp and the
// destructor both come here.
void COVFramePopupPage::ReleasePageBusObj() {
    if (m_pPageBusObj) m_pPageBusObj->Release();
    m_pPageBusObj = nullptr;
    m_pPageBusComp = nullptr;
}

void COVFramePopupPage::RemoveBusComp(int undoQuery) {
    // The base detaches from the component first, while the business object behind it is still
    // held.
    COVFramePopup::RemoveBusComp(undoQuery);
    ReleasePageBusObj();
}

std::string COVFramePopupPage::ItemText(const char* item) const {
    ovui::Window* window = GetFieldItemWnd(item);
    return window ? window->text() : std::string();
}

void COVFramePopupPage::SetItemText(const char* item, const std::string& text) {
    if (ovui::Window* window = GetFieldItemWnd(item)) window->setText(text);
}

// The component argument is ignored: the applet opens a page business object of its own and hands
// that object's component to the base. Returns 0 on failure, with the engine's error already
// processed.
int COVFramePopupPage::Create(COVBusComp*, ovui::Window* parent, std::string& appletName, COVFrameMgr* frameMgr) {
    COVUdfLoader* model = frameMgr ? frameMgr->m_pModel : nullptr;
    if (!model) return 0;
    if (model->GetBusObj(kPageObject, m_pPageBusObj)) {
        frameMgr->ProcessError(model);
        return 0;
    }
    if (m_pPageBusObj->GetBusComp(kPageObject, m_pPageBusComp)) {
        frameMgr->ProcessError(m_pPageBusObj);
        ReleasePageBusObj();
        return 0;
    }
    COVBusComp* bc = m_pPageBusComp;
    PageState& s = State();
    bool found = false;
    // Tries to open on the employee whose login name was preset. If no row matches, the preset is
    // dropped, so the blanking step further down treats it as never given, and the search is
    // cleared for the unrestricted query that follows.
    if (s.presets.loginName && !s.presets.loginName->empty()) {
        bc->SetSearchSpec(std::string());
        bc->SetSearchSpec("Login Name", *s.presets.loginName, 0, 0);
        bc->Execute(0, 0, 0);
        bc->Home();
        found = bc->CheckActiveRow() == 0;
        if (!found) {
            s.presets.loginName.reset();
            bc->SetSearchSpec(std::string());
        }
    }
    if (!found) {
        bc->Execute(0, 0, 0);
        bc->Home();
    }
    // These fields are made writable before the code below sets values in them.
    for (const char* name : {"Displayed Login Name", "Displayed Pager Company", "Displayed Pager Type"}) {
        COVField* field = nullptr;
        if (bc->GetFieldDef(name, field) && field) field->SetReadOnly(0);
    }
    auto set = [bc](const char* field, const std::string& value) { bc->SetFieldValue(field, value.c_str(), 0, 0); };
    // A preset phone or PIN wins over the employee's own pager data, so the employee, company and
    // type are blanked even when the login name was found. Presets that are engaged but empty
    // count as given. For example, phone "5551234" without a PIN fills both phone fields and
    // empties the PIN.
    if (s.presets.pagerPhone || s.presets.pagerPin) {
        for (const char* name : {"Displayed Login Name", "Displayed Pager Company", "Displayed Pager Type"}) set(name, "");
        set("Displayed Pager Phone", s.presets.pagerPhone.value_or(""));
        set("Displayed Numeric Phone", s.presets.pagerPhone.value_or(""));
        set("Displayed Pager PIN", s.presets.pagerPin.value_or(""));
    } else if (!s.presets.loginName || s.presets.loginName->empty()) {
        for (const char* name : {"Displayed Login Name", "Displayed Pager Company", "Displayed Pager Type",
                                 "Displayed Pager Phone", "Displayed Numeric Phone", "Displayed Pager PIN"})
            set(name, "");
    }
    return COVFramePopup::Create(bc, parent, appletName, frameMgr);
}

// Needs the applet's windows and the presets in place. It fills the port list and dialling
// settings, forces the layout for the current pager type, then puts the focus on the first
// required item that is still empty.
int COVFramePopupPage::InitPageSettings() {
    PageState& s = State();
    if (auto* port = dynamic_cast<ovui::ComboBox*>(GetFieldItemWnd("ComboPort"))) {
        port->addString("Server");
        std::string pref;
        if (COVPrfVelmor* prefs = GetFrameMgr() ? GetFrameMgr()->GetPrefs() : nullptr) prefs->GetPagePort(pref);
        if (!pref.empty()) port->addString(pref);
        port->selectString(-1, PageSetting("Port", "Server"));
    }
    // The slots must be filled before ApplyPagerType(1), which copies one of them into the message
    // box.
    s.alphaSlot = s.presets.alphaTemplate.value_or("");
    s.numericSlot = s.presets.numericTemplate.value_or("");
    ApplyPagerType(1);
    if (COVUIField* message = GetUIField(GetFieldItem("TextMessage")))
        if (auto* edit = dynamic_cast<ovui::Edit*>(message->childFromControlId(COVUIField::kSubEditId))) edit->setLimitText(kMaxMessage);
    SetItemText("TextDialPrefix", PageSetting("DialPrefix", ""));
    SetItemText("TextAreaCode", PageSetting("AreaCode", ""));
    SetItemText("TextDelay1", PageSetting("Delay1", "12"));
    SetItemText("TextDelay2", PageSetting("Delay2", "4"));
    const char* focus = nullptr;
    int send = 0;
    if (ItemText("TextPagerType").empty()) {
        focus = "TextPagerType";
    } else if (s.pagerType == 2) {
        if (ItemText("TextPagerID").empty()) focus = "TextPagerID";
        else if (ItemText("TextPhoneNumber").empty()) focus = "TextPhoneNumber";
        else focus = "TextMessage", send = !ItemText("TextMessage").empty();
    } else if (ItemText("TextPhoneNumber2").empty()) {
        focus = "TextPhoneNumber2";
    } else {
        focus = "TextMessage", send = !ItemText("TextMessage").empty();
    }
    if (ovui::Window* window = GetFieldItemWnd(focus)) window->setFocus();
    EnableSend(send);
    return 1;
}

// Derives the type from the pager type text and rearranges the items for it. Without force, an
// unchanged type returns early, so a message being typed is not disturbed. With force, the layout
// is applied whatever type the previous popup left behind.
void COVFramePopupPage::ApplyPagerType(int force) {
    if (!GetFieldItemWnd("TextPagerType")) return;
    PageState& s = State();
    const std::string text = ItemText("TextPagerType");
    std::string numeric;
    if (COVUdfLoader* model = GetFrameMgr() ? GetFrameMgr()->m_pModel : nullptr) {
        model->GetLovNameVal(LocalText(kNumericPager), LocalText(kPagerTypeLov), numeric);
        // Drops any message the lookup left, so that it does not surface with a later error. If
        // the lookup yields no text, nothing is taken for numeric: an empty type gives 0 and any
        // other gives 2.
        model->ClearErrorMsg();
    }
    const int type = !numeric.empty() && ov::EqualsNoCase(text, numeric) ? 1 : text.empty() ? 0 : 2;
    if (!force && type == s.pagerType) return;
    const bool isNumeric = type == 1;
    // Hides or shows a label with its field, and makes a hidden field read-only as well. A null
    // field means the label stands alone.
    auto pair = [this](const char* label, const char* field, bool show) {
        if (label) ShowItem(label, show);
        if (!field) return;
        if (COVUIField* ui = GetUIField(GetFieldItem(field))) ui->SetReadOnly(show ? 0 : 1);
        ShowItem(field, show);
    };
    pair("LabelPhoneNumber2", "TextPhoneNumber2", isNumeric);
    pair("LabelDelay1", "TextDelay1", isNumeric);
    pair("LabelDelay2", "TextDelay2", isNumeric);
    pair("LabelSec1", nullptr, isNumeric);
    pair("LabelSec2", nullptr, isNumeric);
    pair("LabelPagerCompany", "TextPagerCompany", !isNumeric);
    pair("LabelPhoneNumber", "TextPhoneNumber", !isNumeric);
    if (GetFieldItemWnd("TextMessage")) {
        // Keeps a separate message for each layout. Going from type 2 with "Call home" to type 1
        // stores that text in alphaSlot and shows numericSlot; going back restores it. A forced
        // call skips the saving, since it would overwrite the template just placed in the slot.
        // pagerType must still hold the old type here, which is why it is assigned last.
        if (!force) (s.pagerType == 1 ? s.numericSlot : s.alphaSlot) = ItemText("TextMessage");
        SetItemText("TextMessage", isNumeric ? s.numericSlot : s.alphaSlot);
    }
    s.pagerType = type;
}

// Send needs a message and the phone number of the current layout, and for type 2 a pager ID as
// well. With type 0 it stays off. If one of the four items has no window, the button is left as it
// was.
void COVFramePopupPage::UpdateSendButton() {
    for (const char* item : {"TextPhoneNumber", "TextPhoneNumber2", "TextPagerID", "TextMessage"})
        if (!GetFieldItemWnd(item)) return;
    const int type = State().pagerType;
    const bool message = !ItemText("TextMessage").empty();
    const bool on = (type == 1 && message && !ItemText("TextPhoneNumber2").empty()) ||
                    (type == 2 && message && !ItemText("TextPhoneNumber").empty() && !ItemText("TextPagerID").empty());
    EnableSend(on ? 1 : 0);
}

void COVFramePopupPage::EnableSend(int enable) {
    EnableItem("ButtonSend", enable);
    // Remembered besides the button's state because OnOK can also be reached by invoking the send
    // method, where a disabled button stops nothing.
    m_bSendEnabled = enable;
}

void COVFramePopupPage::SetPortDependentFields(const std::string& port) {
    // The dial prefix and area code only go into the dial string, which is used for a locally
    // queued page and not for a server request. They are therefore locked while the port is
    // "Server".
    const int readOnly = ov::EqualsNoCase(port, "Server") ? 1 : 0;
    for (const char* item : {"TextDialPrefix", "TextAreaCode"})
        if (COVUIField* ui = GetUIField(GetFieldItem(item))) ui->SetReadOnly(readOnly);
}

// The employee, type and pager ID can be edited whatever the type. The company and the two phone
// fields follow the layout; with type 0 the company and phone are visible but refuse edits. Other
// items are left to the base.
int COVFramePopupPage::CanUpdate(COVFieldItem* item) {
    const std::string name = item ? item->m_strControlName : std::string();
    const int type = State().pagerType;
    for (const char* always : {"TextEmployee", "TextPagerType", "TextPagerID"})
        if (ov::EqualsNoCase(name, always)) return 1;
    if (ov::EqualsNoCase(name, "TextPagerCompany") || ov::EqualsNoCase(name, "TextPhoneNumber")) return type == 2;
    if (ov::EqualsNoCase(name, "TextPhoneNumber2")) return type == 1;
    return COVFramePopup::CanUpdate(item);
}

int COVFramePopupPage::OnEditCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) {
    const std::string name = item ? item->m_strControlName : std::string();
    if (code == kEditUpdate)
        for (const char* watched : {"TextPhoneNumber", "TextPhoneNumber2", "TextPagerID", "TextMessage"})
            if (ov::EqualsNoCase(name, watched)) UpdateSendButton();
    return COVFramePopup::OnEditCommand(item, control, code);
}

int COVFramePopupPage::OnMleCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) {
    if (code == kEditUpdate && item && ov::EqualsNoCase(item->m_strControlName, "TextMessage")) UpdateSendButton();
    return COVFramePopup::OnMleCommand(item, control, code);
}

int COVFramePopupPage::OnPickListCommand(COVFieldItem* item, ovui::Window* control, uint32_t code) {
    const std::string name = item ? item->m_strControlName : std::string();
    if (code == kPickFocus) {
        if (ov::EqualsNoCase(name, "TextPagerCompany")) {
            UpdateSendButton();
        } else if (ov::EqualsNoCase(name, "TextEmployee") || ov::EqualsNoCase(name, "TextPagerType")) {
            // Choosing another employee can change the pager type along with it, so both items
            // recheck the layout. This comes before the button update, which reads the type set
            // here.
            ApplyPagerType(0);
            UpdateSendButton();
        }
    }
    return COVFramePopup::OnPickListCommand(item, control, code);
}

int COVFramePopupPage::CheckDialogMessage(ovui::Message* msg) {
    // With a numeric pager, a character other than a digit, hyphen or backspace is swallowed when
    // it is headed for the message item or one of its children. Returning 1 marks it as handled,
    // so it never reaches the edit control.
    if (msg && msg->message == ovui::WM_CHAR && State().pagerType == 1 && !IsNumericKey(msg->wParam)) {
        ovui::Window* message = GetFieldItemWnd("TextMessage");
        ovui::Window* target = ovui::Window::fromId(msg->hwnd);
        if (message && target && (target == message || target->isChild(message))) return 1;
    }
    return COVFrame::CheckDialogMessage(msg);
}

// The cancel and send names are compared with resource texts, while "ChangePort" is a fixed name
// that takes the port as its first argument. No argument counts as an empty port, which unlocks
// the dialling fields.
uint16_t COVFramePopupPage::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    const std::string method = name ? name : "";
    if (ov::EqualsNoCase(method, LocalText(kCancelMethod))) {
        OnCancel();
        return 0;
    }
    if (ov::EqualsNoCase(method, LocalText(kSendMethod))) {
        OnOK();
        return 0;
    }
    if (ov::EqualsNoCase(method, "ChangePort")) {
        SetPortDependentFields(args.empty() ? std::string() : args[0]);
        return 0;
    }
    return COVFramePopup::DoInvokeMethod(name, args, result);
}

// Reads the items into locals first, sends the page, then stores the settings and closes the
// popup.
void COVFramePopupPage::OnOK() {
    if (!m_bSendEnabled) return;
    const int type = State().pagerType;
    const std::string typed = ItemText(type == 1 ? "TextPhoneNumber2" : "TextPhoneNumber");
    // The semicolon goes into the dial string and the activity summary only: a numeric "5551234"
    // is dialled from "5551234;", but the server request gets the number as typed.
    const std::string phone = type == 1 ? typed + ";" : typed;
    const std::string pagerId = ItemText("TextPagerID"), message = ItemText("TextMessage"),
                      port = ItemText("ComboPort"), areaCode = ItemText("TextAreaCode"),
                      dialPrefix = ItemText("TextDialPrefix"), delay1 = ItemText("TextDelay1"),
                      delay2 = ItemText("TextDelay2");
    std::string summary;
    if (!pagerId.empty()) summary = pagerId + LocalText(kPagerSeparator);
    summary += phone;
    std::string countryCode = PageSetting("CountryCode", "1");
    const std::string dial = OVPageDialString(phone, areaCode, dialPrefix, countryCode);
    CStringArray names, values;
    std::string activityType;
    if (COVUdfLoader* model = GetFrameMgr() ? GetFrameMgr()->m_pModel : nullptr) {
        model->GetLovNameVal(LocalText(kPageActivity), LocalText(kPageActivityTypeLov), activityType);
        model->ClearErrorMsg();
    }
    // The activity values come from the component of the applet the popup was opened from. If that
    // applet has closed or has no component, the lists stay empty and the page is sent all the
    // same.
    if (COVFrame* calling = CallingApplet(); calling && calling->GetBusComp())
        calling->GetBusComp()->FillActivityInfo(message, OVFormatMessage(kDescriptionFormat, {summary}, 1), activityType,
                                                names, values);
    if (!ov::EqualsNoCase(port, "Server"))
        EnqueuePage(port, dial, pagerId, message, std::move(names), std::move(values));
    else
        SubmitServerRequest(typed, pagerId, message, std::move(names), std::move(values), type != 1);
    std::string error;
    if (auto profile = ov::Profile::Open(PageProfilePath(), error)) {
        const std::pair<const char*, std::string> written[] = {{"Local", "1"},           {"Port", port},
                                                               {"DialPrefix", dialPrefix}, {"AreaCode", areaCode},
                                                               {"Delay1", delay1},       {"Delay2", delay2}};
        bool ok = true;
        // Set stands before "&& ok" so that each key is still attempted after one has failed; the
        // profile is saved only if all were accepted.
        for (const auto& [key, value] : written) ok = profile->Set("Paging", key, value) && ok;
        // The page is on its way whatever becomes of the settings.
        if (ok && !profile->Save(error)) return OnCancel();
    }
    OnCancel();
}

// ---- the popup

COVPagePopup::COVPagePopup(COVFrame* owner, const ovui::Rect& rect, const std::string& appletName,
                           const Presets& presets, int& created)
    : COVPopup(nullptr, owner, rect), m_strAppletName(appletName) {
    // The shared state must be filled before CreateOurWindow, because the applet's Create reads
    // the presets during that call. The result is passed back through created, and the caller has
    // to discard the popup when it is 0.
    PageState& s = State();
    s.open = this;
    s.callingApplet = owner ? owner->id() : 0;
    s.presets = presets;
    created = CreateOurWindow(ovui::WS_CHILD | ovui::WS_VISIBLE | ovui::WS_CAPTION | ovui::WS_SYSMENU);
    if (created)
        if (COVFramePopupPage* applet = GetFrame()) applet->InitPageSettings();
    if (created) ActivateOurWindow();
}

COVPagePopup::~COVPagePopup() {
    // Cleared only if it still points here, so a popup that is no longer the open one cannot
    // unregister another. onDestroy makes the same check, and whichever runs first does the work.
    if (State().open == this) State().open = nullptr;
}

COVPagePopup* COVPagePopup::GetOpen() { return State().open; }

COVFramePopupPage* COVPagePopup::GetFrame() const {
    return dynamic_cast<COVFramePopupPage*>(ovui::Window::fromId(m_nAppletId));
}

// Does nothing once onDestroy has cleared the open popup, so a repeated call has no effect. The
// applet is cut loose from its host before the base tears the popup down.
void COVPagePopup::DestroyPopup() {
    if (State().open != this) return;
    if (COVFramePopupPage* applet = GetFrame()) applet->SetHost(nullptr);
    COVPopup::DestroyPopup();
}

// Creates the applet, sizes the popup around it, centres the popup in its parent and only then
// shows and populates the applet. Returning false makes the window creation fail.
bool COVPagePopup::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVFrameMgr* mgr = GetFrameMgr();
    auto* applet = new COVFramePopupPage(this);
    std::string name = m_strAppletName;
    if (!applet->Create(nullptr, this, name, mgr)) {
        // An applet that never got a window is deleted here; one that did is already a child of
        // this popup and is left alone.
        if (!applet->id()) delete applet;
        m_bFailureShown = true;
        if (mgr) {
            mgr->SetErrorMsg(kMsgAppletFailed, {m_strAppletName});
            mgr->ProcessError();
        }
        return false;
    }
    m_nAppletId = applet->id();
    if (std::string title = applet->GetDefinitionTitle(); !title.empty()) setText(title);
    setActiveView(applet, false);
    ovui::Rect bounds;
    // Finds the furthest right and bottom edges of the items in applet coordinates and adds a
    // margin of 10. Items reaching 400 and 250 give an applet of 410 by 260.
    for (ovui::Window* child : applet->children()) {
        const ovui::Rect r = applet->screenToClient(child->windowRect());
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    const ovui::Size size{bounds.right + 10, bounds.bottom + 10};
    applet->moveWindow({0, 0, size.cx, size.cy}, false);
    SizeOurWindow(size);
    if (ovui::Window* client = parent()) {
        const ovui::Rect area = client->clientRect();
        const ovui::Rect outer = windowRect();
        // Centres by halves: a 300 wide popup in an 800 wide area gets left 400 - 150 = 250. One
        // of 900 would get -50, so it is moved to kEdgeRoom from the left edge. A popup that would
        // run past the bottom starts at kEdgeRoom from the top instead, which keeps its caption in
        // view.
        int left = area.width() / 2 - outer.width() / 2, top = area.height() / 2 - outer.height() / 2;
        if (left < area.left + kEdgeRoom) left = area.left + kEdgeRoom;
        if (top + outer.height() > area.bottom - kEdgeRoom) top = area.top + kEdgeRoom;
        moveWindow({left, top, left + outer.width(), top + outer.height()}, true);
    }
    applet->SetVisible(1);
    applet->show(ovui::SW_SHOW);
    invalidate();
    applet->Populate();
    return true;
}

void COVPagePopup::onDestroy() {
    COVFrameMgr* mgr = GetFrameMgr();
    // The frame manager must not keep a pointer to an applet that is about to go. This runs before
    // the base's onDestroy, while the applet can still be found by its id.
    if (mgr && GetFrame() && mgr->GetActiveFrame() == GetFrame()) mgr->m_pActiveFrame = nullptr;
    if (State().open == this) State().open = nullptr;
    COVPopup::onDestroy();
}

// ---- the command

void ShowPagePopup(COVMainWindow* main) {
    ovui::WaitCursor wait;
    if (COVPagePopup::GetOpen()) return;
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVFrame* applet = mgr ? mgr->GetActiveFrame() : nullptr;
    // Pending edits are posted before the component's fields are read for the presets; if that
    // fails, no popup opens.
    if (applet && !applet->PostChangesToBC(1)) return;
    ovui::Window* corner = applet ? static_cast<ovui::Window*>(applet) : main;
    ovui::Rect rect;
    if (corner) {
        const ovui::Rect r = corner->windowRect();
        // An empty rectangle at the corner of the applet or main window; onCreate works out the
        // real size and position.
        rect = {r.left, r.top, r.left, r.top};
    }
    COVPagePopup::Presets presets;
    COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
    COVPagerObjDef* def = nullptr;
    if (bc) bc->GetPagerObjDef(def);
    if (def) {
        // A field the definition names always engages the preset, as an empty string when the read
        // fails. An unnamed field leaves it unset. Create relies on the difference: an engaged but
        // empty phone still takes the branch for given pager data.
        auto read = [bc](const std::string& field, std::optional<std::string>& preset) {
            if (field.empty()) return;
            std::string value;
            if (bc->FieldValue(field, value)) value.clear();
            preset = value;
        };
        read(def->m_field6, presets.pagerPhone);
        read(def->m_field7, presets.pagerPin);
        read(def->m_field3, presets.loginName);
        // Unlike the field presets, a template that is unnamed or cannot be read leaves the preset
        // unset, and the message then starts empty.
        auto templ = [](const std::string& name, std::optional<std::string>& preset) {
            std::string text, subject;
            if (!name.empty() && ReadMessageTemplate(name, 0, text, subject)) preset = text;
        };
        templ(def->m_text1, presets.alphaTemplate);
        templ(def->m_text5, presets.numericTemplate);
    }
    int created = 0;
    auto* popup = new COVPagePopup(applet, rect, LocalText(kPageApplet), presets, created);
    if (created) {
        popup->SetCommit(1);
        return;
    }
    COVPopup::Discard(popup);
    if (mgr) {
        mgr->SetErrorMsg(COVPopup::kMsgAppletFrame);
        mgr->ProcessError();
    }
}
