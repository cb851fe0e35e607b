/*
 * Builds a form applet from its definition, binds it to a business component, routes its commands
 * and takes it down again. Create makes the windows around the form, then DeclareFrame binds the
 * data and makes the field items, and InitializeFrame gives those items their windows; the order
 * is fixed because each step uses what the one before it left. A failed step ends in KillFrame,
 * which may delete the applet, so nothing may touch it afterwards. Teardown can start from the
 * window or from the destructor, and both meet in Destroyed, which does its work once. Items and
 * windows are matched by control id throughout.
 */
#include "uiframe/applets/frame.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "common/blob_value.h"
#include "common/commonlib.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/font.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/ui/system.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_notify.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/activex_container.h"
#include "uiframe/controls/combo_boxes.h"
#include "uiframe/controls/dib.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/script_objects.h"

OV_IMPLEMENT_DYNCREATE(COVFrame, ov::Object)

namespace {

constexpr uint16_t kMsgControlNotCreated = 21483;
constexpr uint16_t kMsgNoBusComp = 21484;
constexpr uint16_t kMsgNotRegistered = 21495;
constexpr uint16_t kAppletMenuTitle = 21978;
constexpr uint16_t kNewRecordMethod = 22173, kCopyRecordMethod = 22170, kDeleteRecordMethod = 22171,
                   kUndoRecordMethod = 22180;
constexpr uint16_t kEditClass1 = 23374, kEditClass2 = 23375, kComboClass = 23372, kGridClass = 23373;
constexpr uint16_t kStrongClasses[] = {23377, 23378, 23379};
// The applet menu's commands are numbered from here, and handleCmdMsg accepts 500 of them, 18500
// to 18999.
constexpr unsigned kAppletMenuFirstId = 18500;
constexpr uint32_t kFormSizeWidth = 1024, kFormSizeHeight = 624;
constexpr uint32_t kRtlReading = 0x2000, kRtlLayout = 0x7000, kLeftText = 0x20, kLabelAlignBit = 0x2;
constexpr uint32_t kGroupBits = 7;
constexpr uint32_t WM_GRID_SETFONT = 0x0400 + 121;

// One context shared by all applets, built on first use. Create works on a copy, so one applet's
// document never ends up in the shared context.
ovui::CreateContext& CreateContextSlot() {
    static ovui::CreateContext context;
    return context;
}

// An empty style gives 2, the same as "Tile", while a text not in the table gives 4. Case doesn't
// matter: "stretch" gives 3. DeclareFrame later resets the mode to 0 if no picture was found.
int BackgroundMode(const std::string& text) {
    if (text.empty()) return 2;
    struct Mode {
        const char* text;
        int mode;
    };
    static constexpr Mode kModes[] = {{"None", 0}, {"Center", 1}, {"Tile", 2}, {"Stretch", 3}};
    for (const Mode& m : kModes)
        if (ov::EqualsNoCase(text, m.text)) return m.mode;
    return 4;
}

ovui::Rect ToRect(const OVRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// With auto-delete on, the object goes with its window; KillFrame deletes it directly only when
// there is no window.
COVFrame::COVFrame() : ovui::FormView(kTemplateId) { setAutoDelete(true); }

COVFrame::~COVFrame() {
    Destroyed();
}

void COVFrame::SetCreateContext(const ovui::CreateContext& context) { CreateContextSlot() = context; }
const ovui::CreateContext& COVFrame::GetCreateContext() { return CreateContextSlot(); }

// Reached from onNcDestroy and again from the destructor. The flag makes the second call return at
// once, so nothing is released twice.
void COVFrame::Destroyed() {
    if (m_bGone) return;
    m_bGone = true;
    if (m_pFrameMgr) {
        // The manager keeps plain pointers to applets. Each one that names this applet must be
        // emptied here or it would point at a deleted object; those naming another applet are left
        // alone.
        if (m_pFrameMgr->m_pAttachedFrame == this) m_pFrameMgr->m_pAttachedFrame = nullptr;
        if (m_pFrameMgr->m_pAsyncActivateFrame == this) m_pFrameMgr->m_pAsyncActivateFrame = nullptr;
        if (m_pFrameMgr->m_pAsyncErrorFrame == this) m_pFrameMgr->m_pAsyncErrorFrame = nullptr;
        if (m_pFrameMgr->m_pActiveFrame == this) m_pFrameMgr->m_pActiveFrame = nullptr;
        m_pFrameMgr->UnregisterForIdle(this);
        m_pFrameMgr->LeaveFrame(m_strName, this);
    }
    // Field editors are built on field items, so the popup and the floating editor go before the
    // items are deleted below.
    DeletePopup();
    DeleteDynUIField();
    DestroyToolTip();
    // Passing 1 also cancels a query still being entered. The notify object goes here too, which
    // stops the component from calling an applet that is going away.
    RemoveBusComp(1);
    for (COVFieldItem* item : m_fieldItems) delete item;
    m_fieldItems.clear();
    // The script object outlives the applet while a script holds it; it answers 27051 from now.
    if (COVELAppletImpl* impl = m_pELImpl) {
        // Same order as in the field item: forget the object, cut its way back here, then give up
        // the reference.
        m_pELImpl = nullptr;
        impl->ClearFrame();
        impl->Release();
    }
    m_pAppletMenu.reset();
    m_pBkPicture.reset();
    ClearDrillDowns();
    RevokeDropTarget();
    m_pDropTarget.reset();
}

COVAppletHost* COVFrame::GetAppletHost() const { return m_pFrameMgr; }

// --- Creation --------------------------------------------------------------------------------

int COVFrame::Create(const char* name, ovui::Window* parent, COVFrameMgr* frameMgr) {
    // Answers 1 on success. On 0 the applet has already been through KillFrame, so the caller must
    // not use the pointer again.
    m_strName = name ? name : "";
    m_pFrameMgr = frameMgr;
    if (m_bDrawActiveFrame && frameMgr) m_bDrawActiveFrame = frameMgr->GetHighlightActiveFrame();
    COVUdfFrame* def = nullptr;
    std::unique_ptr<COVUdfFrame> local;
    if (!m_strName.empty()) {
        // GetFrameDef answers nonzero on failure, hence the test without a negation; def is
        // checked as well.
        if (!frameMgr || !frameMgr->GetModel() || frameMgr->GetModel()->GetFrameDef(m_strName, def) || !def) {
            KillFrame();
            return 0;
        }
    } else {
        // An applet without a name gets an empty definition, so the rest of the method needs no
        // special case. It lives only until Create returns.
        local = std::make_unique<COVUdfFrame>();
        def = local.get();
    }
    const std::string title = def->m_title.empty() ? m_strName : def->m_title;
    if (frameMgr) frameMgr->EnterFrame(m_strName, this);

    // Without a parent the applet gets a child frame of its own in the main window's workspace.
    // m_pChildFrame is set only after that frame exists, so a failure here deletes it directly and
    // KillFrame never sees it.
    ovui::Window* container = parent;
    if (!container) {
        auto* main = dynamic_cast<ovui::MainFrame*>(frameMgr ? frameMgr->GetMainWnd() : nullptr);
        ovui::Workspace* workspace = main ? main->clientArea() : nullptr;
        auto* child = new ovui::ChildFrame;
        child->setAutoDelete(true);
        if (!workspace || !child->create(workspace, title, ovui::WS_CHILD | ovui::WS_CAPTION)) {
            delete child;
            KillFrame();
            return 0;
        }
        child->modifyStyleEx(ovui::WS_EX_CLIENTEDGE, 0);
        m_pChildFrame = child;
        container = child;
    }
    // A definition with a popup size starts at the fixed 1024 by 624; otherwise its own width and
    // height are used.
    const int width = def->m_hasPopupSize ? kFormSizeWidth : def->m_width;
    const int height = def->m_hasPopupSize ? kFormSizeHeight : def->m_height;
    const ovui::CreateContext& shared = GetCreateContext();
    ovui::Document* doc = shared.docTemplate ? shared.docTemplate->createNewDocument() : nullptr;
    ovui::CreateContext context = shared;
    context.document = doc;
    if (!doc || !create(ovui::WS_CHILD | ovui::WS_VISIBLE, {0, 0, width, height}, container, kFormId, &context)) {
        if (doc) {
            doc->onCloseDocument();
        }
        if (m_pChildFrame) {
            // The member is emptied before the frame is destroyed, so the KillFrame call that
            // follows doesn't try to destroy it a second time.
            ovui::ChildFrame* child = m_pChildFrame;
            m_pChildFrame = nullptr;
            child->destroy();
        }
        KillFrame();
        return 0;
    }
    modifyStyle(ovui::WS_BORDER, 0);
    modifyStyleEx(ovui::WS_EX_CLIENTEDGE, 0);
    if (m_pChildFrame) m_pChildFrame->setActiveView(this, false);

    // Each field editor takes the focus when it is made: until the controls are made, that
    // neither activates the applet nor moves its field focus (which would store empty values).
    m_bInitializing = true;
    // InitializeFrame runs only if DeclareFrame succeeded, since it walks the items made there.
    // The flag is reset on both outcomes, before anything else happens.
    const bool made = DeclareFrame(def) && InitializeFrame();
    m_bInitializing = false;
    if (!made) {
        KillFrame();
        return 0;
    }
    SetFrameTitle(def->m_title.c_str());
    // The script is set up after the controls exist; a nonzero answer is a failure and takes the
    // whole applet down.
    if (def->m_hasScript && SetupScript() != 0) {
        KillFrame();
        return 0;
    }
    show(ovui::SW_SHOW);
    if (COVVelmorDoc* velmor = GetDocument()) velmor->Init(frameMgr);
    // A menu already present is kept. Its item ids start at kAppletMenuFirstId so that
    // handleCmdMsg can recognise them.
    if (!m_pAppletMenu && def->m_methodMenu) {
        m_pAppletMenu = OVMenuFromTree(def->m_methodMenu->BuildMenu(kAppletMenuFirstId).get());
        m_strAppletMenuTitle = def->m_methodMenu->m_name.empty() ? GetLocalString(kAppletMenuTitle)
                                                                 : def->m_methodMenu->m_name;
    }
    return 1;
}

// Takes the applet down from the outermost thing that exists: document, child frame, own window,
// and last the bare object. Each branch returns at once because the object may be gone after the
// call, and callers must likewise return without reading a member.
void COVFrame::KillFrame() {
    m_pActiveItem = nullptr;
    if (ovui::Document* doc = document()) {
        doc->onCloseDocument();  // the frame goes, and this applet with it
        return;
    }
    if (m_pChildFrame && ovui::Window::isWindow(m_pChildFrame->id())) {
        m_pChildFrame->destroy();
        return;
    }
    if (ovui::Window::isWindow(id())) {
        destroy();
        return;
    }
    delete this;
}

// Binds the applet to its data and makes the items, but creates no control windows. On 0 the
// caller kills the applet, and Destroyed clears up whatever was made so far.
int COVFrame::DeclareFrame(COVUdfFrame* def) {
    if (ovui::Document* doc = document(); doc && m_pFrameMgr) doc->setTitle(m_pFrameMgr->GetViewTitle());
    m_strDefText2 = def->m_appletText11;
    m_strNewRecordApplet = def->m_newRecordApplet;
    auto prop = def->m_userProps.find("PopupCommitParent");
    // Only the value "False", in any case, turns this off; a missing property or another value
    // leaves the setting as it was.
    if (prop != def->m_userProps.end() && ov::EqualsNoCase(prop->second, "False")) m_bCommitParentOnPopup = 0;
    // A component set beforehand is kept, and the definition's name is then not looked up.
    if (!def->m_busCompName.empty() && !m_pBusComp) {
        COVBusObj* bo = m_pFrameMgr ? m_pFrameMgr->m_pBusObj : nullptr;
        COVBusComp* bc = nullptr;
        if (!bo || bo->GetBusComp(def->m_busCompName.c_str(), bc) != 0 || !bc) {
            if (m_pFrameMgr) {
                m_pFrameMgr->SetErrorMsg(kMsgNoBusComp, CStringArray{def->m_busCompName, def->m_name}, bo);
                m_pFrameMgr->ProcessError();
            }
            return 0;
        }
        m_pBusComp = bc;
    }
    if (m_pBusComp) m_pBusComp->ActivateFields(def);
    // Made even without a business component; RemoveBusComp deletes it in either case.
    m_pNotify = new COVFrameNotify(this);
    if (m_pBusComp) {
        if (m_pBusComp->RegNotifyObj(m_pNotify, m_nRegistration) != 0) {
            // Both pointers are emptied on failure, so the later RemoveBusComp neither unregisters
            // something that was never registered nor deletes the notify object again.
            delete m_pNotify;
            m_pNotify = nullptr;
            if (m_pFrameMgr) {
                m_pFrameMgr->SetErrorMsg(kMsgNotRegistered, CStringArray{def->m_busCompName, def->m_name}, m_pBusComp);
                m_pFrameMgr->ProcessError();
            }
            m_pBusComp = nullptr;
            return 0;
        }
    }
    // The items come before the drill-downs because HookupDrillDowns is given the finished list.
    for (const auto& control : def->m_controls) AddField(control.get());
    // A drill-down to a view the user may not open is dropped.
    COVModel* viewModel = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    for (const auto& drillDown : def->m_drilldowns) {
        const std::string& view = drillDown->m_viewName;
        // An empty view name or the same-view marker needs no access check. Without a model no
        // access can be confirmed, so drill-downs to a named view are dropped.
        if (view.empty() || view == COVDrilldownDef::kSameView || (viewModel && viewModel->IsViewAccessible(view)))
            m_drillDowns.push_back(new COVDrillDownField(drillDown.get()));
    }
    HookupDrillDowns(def, m_fieldItems);
    m_nNewRecordPosition = def->m_insertPosition;
    m_bNoDelete = def->m_noDelete;
    m_bNoInsert = def->m_noInsert;
    m_bNoMerge = def->m_noMerge;
    m_bNoUpdate = def->m_noUpdate;
    m_nBkMode = BackgroundMode(def->m_backgroundStyle);
    if (COVPrfVelmor* prefs = m_pFrameMgr ? m_pFrameMgr->GetPrefs() : nullptr) m_bkColor = ovui::Color{prefs->GetFrameFormBkColor(0)};
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    COVBitmapDef* bitmap = nullptr;
    // Here a nonzero answer means found, the opposite of GetFrameDef. A definition without a
    // background asks for "Default".
    if (model && model->GetBitmapDef("Applet Backgrounds", def->m_background.empty() ? "Default" : def->m_background, bitmap))
        m_pBkPicture.reset(OVPictureOfBitmapDef(model, bitmap));
    // Without a picture the mode has no use: "Tile" gives 2 above and ends as 0 here.
    if (!m_pBkPicture) m_nBkMode = 0;
    SetupHideViews();
    return 1;
}

// Unregisters before deleting the notify object, since the component would otherwise keep a
// pointer to freed memory. The component itself is only let go, not deleted. Safe to call twice,
// as all the pointers are emptied.
void COVFrame::RemoveBusComp(int undoQuery) {
    if (m_pBusComp) {
        if (undoQuery && m_pBusComp->IsInQueryState()) m_pBusComp->UndoQuery();
        if (m_pNotify) m_pBusComp->UnRegNotifyObj(m_nRegistration);
    }
    delete m_pNotify;
    m_pNotify = nullptr;
    m_pBusComp = nullptr;
}

// The list owns its items through plain pointers; Destroyed deletes them.
void COVFrame::AddField(COVUdfField* def) { m_fieldItems.push_back(new COVFieldItem(this, def, FIELDITEM_FORM)); }

// Creates the windows for the items DeclareFrame made, then sets their order and fonts. It answers
// 0 at the first item whose failure counts, and leaves the windows made so far to KillFrame.
int COVFrame::InitializeFrame() {
    const bool rtl = m_pFrameMgr && m_pFrameMgr->m_bRightToLeft;
    if (m_pBusComp && !m_strName.empty() && m_pFrameMgr) {
        // Done before any control is made. A failure here only records the error message; showing
        // it is left to the caller.
        if (m_pBusComp->SetAppletViewMode(m_strName.c_str(), m_pFrameMgr->GetVisibilityApplet().c_str(),
                                          m_pFrameMgr->GetVisibilityMode()) != 0) {
            m_pFrameMgr->SetErrorMsg(kMsgNoBusComp, CStringArray{m_pBusComp->GetName(), m_strName}, m_pBusComp);
            return 0;
        }
    }
    ovui::Window::clearFocus();
    bool anyToolTip = false;
    for (COVFieldItem* item : m_fieldItems) {
        // With several such items the last one supplies the status text id.
        if (item->m_nItemType == OV_FIELD_NOEDIT) m_nStatusTextId = item->m_nControlId;
        if (rtl) {
            if (item->m_nItemType == OV_FIELD_LABEL) {
                // The bit is flipped, not set: in a right-to-left layout a label that had it loses
                // it, and one without it gains it. The same goes for the button bit below.
                item->m_nStyle ^= kLabelAlignBit;
            } else {
                const uint32_t kind = item->m_nStyle & ovui::BS_TYPEMASK;
                const bool checkLike = item->m_nItemType == OV_FIELD_CHECKBOX || item->m_nItemType == OV_ITEM_RADIO;
                // Owner-drawn push buttons are left out and keep the style from their definition.
                const bool plainButton = item->m_nItemType == OV_FIELD_PUSHBUTTON && kind != ovui::BS_OWNERDRAW;
                if (checkLike || plainButton) item->m_nStyle ^= kLeftText;
            }
        }
        const uint32_t exStyle = !rtl ? 0 : item->m_nItemType == OV_FIELD_LABEL ? kRtlReading : kRtlLayout;
        bool failed = false;
        // A null window with failed still false means the item is left out and the applet goes on,
        // so the steps below test window first.
        ovui::Window* window = CreateItemWindow(*item, exStyle, failed);
        if (failed) {
            // A field editor other than a text box leaves the editor's own message.
            const bool textBox = item->m_nItemType == OV_FIELD_TEXTBOX || item->m_nItemType == OV_FIELD_NOEDIT;
            if (m_pFrameMgr && (!item->IsUIField() || textBox)) m_pFrameMgr->SetErrorMsg(kMsgControlNotCreated, item->m_strControlName.c_str());
            return 0;
        }
        if (window && exStyle) window->modifyStyleEx(0, exStyle);
        unsigned accel = 0;
        if (window && item->m_nItemType == OV_FIELD_PUSHBUTTON && FindAccelKey(item->m_strCaption, accel)) item->SetAccelKey(accel);
        if (window && item->m_nItemType == OV_FIELD_PUSHBUTTON && !item->m_strToolTip.empty()) anyToolTip = true;
        if (unsigned key = 0; window && item->m_nItemType == OV_FIELD_PUSHBUTTON && FindAccelKey(item->m_strCaption, key))
            item->SetAccelKey(key);
    }
    // Each window is moved to the top, walking backwards, so the first item ends up uppermost.
    // With A, B and C, first C is raised, then B above it, then A, giving the order A, B, C.
    for (auto it = m_fieldItems.rbegin(); it != m_fieldItems.rend(); ++it)
        if (ovui::Window* window = GetFieldItemWnd(*it))
            window->setWindowPos(ovui::InsertAfter::Top, {},
                                 ovui::SWP_NOMOVE | ovui::SWP_NOSIZE | ovui::SWP_NOREDRAW | ovui::SWP_NOACTIVATE);
    // Walks the child windows, so it must come after all of them have been created.
    ChooseGoodFonts();
    if (anyToolTip) {
        enableToolTips(true);
        // Idle calls are asked for only when some push button has a tooltip; onDestroy and
        // Destroyed take the registration back.
        if (m_pFrameMgr) m_pFrameMgr->RegisterForIdle(this);
    }
    return 1;
}

// Has three outcomes: a window; null with failed set, which stops the applet; or null alone, which
// leaves the item without a window. The extended style isn't applied here, as InitializeFrame does
// that on the returned window.
ovui::Window* COVFrame::CreateItemWindow(COVFieldItem& item, uint32_t, bool& failed) {
    const ovui::Rect rect = ToRect(item.m_rect);
    const COVFrameMgr* mgr = m_pFrameMgr;
    auto frameMgr = const_cast<COVFrameMgr*>(mgr);
    switch (item.m_nItemType) {
    case OV_FIELD_PUSHBUTTON: case OV_FIELD_CHECKBOX: case OV_ITEM_RADIO: {
        auto* button = new COVFrameButton(frameMgr);
        if (item.m_nItemType != OV_FIELD_PUSHBUTTON) button->SetColors(1, m_bkColor, ovui::Color::rgb(0, 0, 0), ovui::Color::rgb(0, 0, 0));
        // The button goes with its window only once it exists, so a failed creation is deleted once.
        button->setAutoDelete(false);
        const bool made = button->create(item.m_strCaption, item.m_nStyle, rect, this, item.m_nControlId);
        button->setAutoDelete(true);
        if (!made) {
            delete button;
            // Only an owner-drawn push button's failure is noticed.
            failed = item.m_nItemType == OV_FIELD_PUSHBUTTON && (item.m_nStyle & ovui::BS_TYPEMASK) == ovui::BS_OWNERDRAW;
            return nullptr;
        }
        if (item.m_nItemType == OV_FIELD_PUSHBUTTON && !item.m_strToolTip.empty()) button->SetToolTip(item.m_strToolTip.c_str());
        return button;
    }
    case OV_FIELD_COMBOBOX: {
        auto* combo = new COVFrameCombo(frameMgr);
        if (!combo->create(item.m_nStyle, rect, this, item.m_nControlId)) {
            delete combo;
            failed = true;
            return nullptr;
        }
        return combo;
    }
    case OV_FIELD_GROUP: case OV_FIELD_APPLET_TITLE: {
        auto* button = new ovui::Button;
        button->setAutoDelete(true);
        const uint32_t style = item.m_nItemType == OV_FIELD_GROUP ? (item.m_nStyle & ~0xFu) | kGroupBits : item.m_nStyle;
        if (!button->create(item.m_strCaption, style, rect, this, item.m_nControlId)) {
            delete button;
            failed = true;
            return nullptr;
        }
        // Recorded only after the window was made; a later title item replaces an earlier one.
        if (item.m_nItemType == OV_FIELD_APPLET_TITLE) m_pTitleItem = &item;
        return button;
    }
    case OV_FIELD_LABEL: {
        auto* label = new ovui::Static;
        label->setAutoDelete(true);
        if (!label->create(item.m_strCaption, item.m_nStyle, rect, this, item.m_nControlId)) {
            delete label;
            failed = true;
            return nullptr;
        }
        return label;
    }
    case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX: case OV_FIELD_IMAGE:
    case OV_FIELD_MULTILINE: case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST: case OV_FIELD_NOEDIT:
    case OV_ITEM_TIME: {
        COVUIField* editor = OVMakeUIField(&item);
        if (!editor || !editor->Create(item.m_nStyle, rect, this, item.m_nControlId)) {
            // The editor is deleted here because its window was never made; deleting a null editor
            // does nothing.
            delete editor;
            failed = true;
            return nullptr;
        }
        if (!item.m_bEditable && editor->GetSubEdit()) editor->GetSubEdit()->SetReadOnly(1);
        return editor;
    }
    case OV_FIELD_ACTIVEX: {
        // The host is made by its class name; one that cannot make its control is left out.
        const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVActiveXContainer");
        // The pointer owns the host until Create succeeds, so each early return frees it. Only
        // release() below leaves the host to its window.
        std::unique_ptr<ov::Object> object(cls ? cls->CreateObject() : nullptr);
        auto* host = dynamic_cast<COVActiveXContainer*>(object.get());
        if (!host) return nullptr;
        COVBLOB state;
        state.SetAsString(item.m_strSavedState.c_str());
        if (!host->Create(frameMgr, item.m_nStyle, &rect, this, item.m_nControlId, &state, 0)) return nullptr;
        object.release();
        // Property changes are followed only when there is both a field to take the value and a
        // property to supply it.
        if (!item.m_strFieldName.empty() && !item.m_strPropertyName.empty())
            host->RegisterNotifyPropChanged(&item.m_strPropertyName);
        return host;
    }
    default:
        return nullptr;
    }
}

// Picks one font per child by its window class. Without bold controls the strong fonts are the
// same as the plain ones, so the class then matters only for telling grids from the rest.
void COVFrame::ChooseGoodFonts() {
    if (!m_pFrameMgr) return;
    const ovui::Font* label = m_pFrameMgr->GetFont(1, 0);
    const ovui::Font* list = m_pFrameMgr->GetFont(m_pFrameMgr->GetFontSizeIndex(), 0);
    const bool bold = m_pFrameMgr->IsBoldControls() != 0;
    const ovui::Font* strongLabel = bold ? m_pFrameMgr->GetFont(1, 1) : label;
    const ovui::Font* strongList = bold ? m_pFrameMgr->GetFont(m_pFrameMgr->GetFontSizeIndex(), 1) : list;
    const bool uniform = m_pFrameMgr->IsUniformFont() != 0;
    for (ovui::Window* child : children()) {
        const std::string& cls = child->className();
        const bool grid = ov::EqualsNoCase(cls, GetLocalString(kGridClass));
        bool strong = ov::EqualsNoCase(cls, GetLocalString(kEditClass1)) || ov::EqualsNoCase(cls, GetLocalString(kEditClass2)) ||
                      ov::EqualsNoCase(cls, GetLocalString(kComboClass));
        for (uint16_t id : kStrongClasses) strong = strong || ov::EqualsNoCase(cls, GetLocalString(id));
        // The uniform setting is tested first and ignores the strong classes: grids get the list
        // font and others the label font. Otherwise a grid gets the strong list font, a strong
        // class the strong label font, and the rest the plain label font.
        const ovui::Font* font = uniform ? (grid ? list : label) : grid ? strongList : strong ? strongLabel : label;
        // A grid takes the font's specification through its own message instead of a font object.
        if (grid)
            child->sendMessage(WM_GRID_SETFONT, 0, reinterpret_cast<intptr_t>(&font->spec()));
        else
            child->setFont(font, true);
    }
}

// Gathers the applet's view-hiding properties into one rule per view. The map joins the field and
// value halves whichever comes first, and the manager isn't called when there are none.
void COVFrame::SetupHideViews() {
    // "HideView Field:<view>" names the field, "HideView Value:<view>" the value hiding the view.
    static constexpr std::string_view kField = "HideView Field:", kValue = "HideView Value:";
    std::map<std::string, COVFrameMgr::HideViewRule> rules;
    std::string name, value;
    size_t position = 0;
    for (int more = EnumUserProps(1, name, value, position); more; more = EnumUserProps(0, name, value, position)) {
        const bool field = name.starts_with(kField), match = name.starts_with(kValue);
        if (!field && !match) continue;
        // Both prefixes are 15 characters long, so one cut serves both: "HideView Value:Orders"
        // leaves "Orders". A prefix of another length would need its own cut.
        const std::string view = name.substr(kField.size());
        COVFrameMgr::HideViewRule& rule = rules[view];
        rule.view = view;
        rule.busComp = m_pBusComp;
        (field ? rule.field : rule.value) = value;
    }
    if (!rules.empty() && m_pFrameMgr) m_pFrameMgr->SetHiddenViews(rules);
}

void COVFrame::CheckToggleField() {
    // The flag is cleared before the call, so a second check arriving while the manager switches
    // applets returns here and doesn't start another switch.
    if (!m_bToggleCheckPending) return;
    m_bToggleCheckPending = 0;
    if (m_pFrameMgr) m_pFrameMgr->ToggleFrameDynamic(this);
}

// --- Lookups -------------------------------------------------------------------------------

COVFieldItem* COVFrame::GetFieldItem(ovui::Window* window) const {
    return window ? GetFieldItem(static_cast<unsigned>(window->controlId())) : nullptr;
}

// Searches the items in definition order and answers null for an unknown id. The window overload
// comes here too, using the window's control id.
COVFieldItem* COVFrame::GetFieldItem(unsigned id) const {
    for (COVFieldItem* item : m_fieldItems)
        if (item->m_nControlId == id) return item;
    return nullptr;
}

// The match is case-sensitive, the first item with the name wins, and a null name matches nothing.
COVFieldItem* COVFrame::GetFieldItem(const char* controlName) const {
    for (COVFieldItem* item : m_fieldItems)
        if (controlName && item->m_strControlName == controlName) return item;
    return nullptr;
}

ovui::Window* COVFrame::GetFieldItemWnd(COVFieldItem* item) const {
    return item ? childFromControlId(item->m_nControlId) : nullptr;
}

ovui::Window* COVFrame::GetFieldItemWnd(const char* controlName) const { return GetFieldItemWnd(GetFieldItem(controlName)); }

// The position is kept in the applet, so only one walk can run at a time: a nested call with
// restart would move the outer walk as well. At the end item is null and the answer 0.
int COVFrame::EnumFieldItems(int restart, COVFieldItem*& item) {
    if (restart) m_nFieldItemCursor = 0;
    if (m_nFieldItemCursor >= m_fieldItems.size()) {
        item = nullptr;
        return 0;
    }
    item = m_fieldItems[m_nFieldItemCursor++];
    return 1;
}

const std::string& COVFrame::GetLocalString(uint16_t id) const {
    // Serves applets without a frame manager. It is static because the method returns a reference,
    // which must outlive the call.
    static const COVObject strings;
    return m_pFrameMgr ? m_pFrameMgr->GetLocalString(id) : strings.GetLocalString(id);
}

int COVFrame::IsLocalString(const char* text, uint16_t id) const {
    return text && ov::EqualsNoCase(text, GetLocalString(id)) ? 1 : 0;
}

// The caller keeps the position, so separate walks don't disturb each other. The definition is
// looked up on each call, and name and value are written only when the answer is 1.
int COVFrame::EnumUserProps(int restart, std::string& name, std::string& value, size_t& position) {
    COVUdfFrame* def = nullptr;
    if (!m_pFrameMgr || !m_pFrameMgr->GetModel() || m_pFrameMgr->GetModel()->GetFrameDef(m_strName, def) || !def) return 0;
    if (restart) position = 0;
    if (position >= def->m_userProps.size()) return 0;
    auto it = def->m_userProps.begin();
    // Steps from the beginning each time and moves position on for the next call: position 2 reads
    // the third property and leaves 3.
    std::advance(it, static_cast<std::ptrdiff_t>(position++));
    if (it->first.empty()) return 0;
    name = it->first;
    value = it->second;
    return 1;
}

// --- State the frame manager sets ------------------------------------------------------------

void COVFrame::SetVisible(int visible) {
    // The flag is always stored, but a window is shown or hidden only when the applet has its own
    // child frame.
    m_bVisible = visible;
    if (m_pChildFrame) m_pChildFrame->show(visible ? ovui::SW_SHOW : ovui::SW_HIDE);
}

// Looks at the character after the first ampersand and accepts only a letter, returned in upper
// case. "E&xit" gives 'X' (88); "&1" and "Save && Close" give 0, the latter because another
// ampersand follows the first.
int COVFrame::FindAccelKey(const char* caption, unsigned& key) {
    key = 0;
    const char* amp = caption ? std::strchr(caption, '&') : nullptr;
    if (!amp) return 0;
    const unsigned char c = static_cast<unsigned char>(amp[1]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
    key = static_cast<unsigned>(c >= 'a' ? c - 'a' + 'A' : c);
    return 1;
}

// Takes the first help id found, going from applet to view to the view's screen, and falls back to
// the bare applet base. An applet id of 300 gives 0x2012C, while the same id on a view or screen
// gives 0x1012C.
uint32_t COVFrame::GetHelpContext() const {
    constexpr uint32_t kAppletHelp = 0x20000, kViewHelp = 0x10000;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    if (!model) return kAppletHelp;
    COVUdfFrame* applet = nullptr;
    if (!model->GetFrameDef(m_strName, applet) && applet && applet->m_helpId)
        return static_cast<uint32_t>(applet->m_helpId) + kAppletHelp;
    COVUdfView* view = nullptr;
    // A view that can't be found ends the search, since the screen's name comes from the view.
    if (model->GetViewDef(m_pFrameMgr->m_strViewName, view, 1) || !view) return kAppletHelp;
    if (view->m_helpId) return static_cast<uint32_t>(view->m_helpId) + kViewHelp;
    COVUdfScreen* screen = nullptr;
    if (!model->GetScreenDef(view->m_screenName, screen) && screen && screen->m_helpId)
        return static_cast<uint32_t>(screen->m_helpId) + kViewHelp;
    return kAppletHelp;
}

uint32_t COVFrame::onHelpHitTest(ovui::Point) { return GetHelpContext(); }

bool COVFrame::onCommandHelp() {
    ovui::Help::instance().showContext(GetHelpContext());
    return true;
}

void COVFrame::onActivateView(bool activate, ovui::View* view, ovui::View* other) {
    ovui::FormView::onActivateView(activate, view, other);
    // Deactivation needs nothing here, and activations while the controls are being made are
    // ignored, because new editors take the focus one after another.
    if (!activate || m_bInitializing) return;
    // A popup that hosts an applet of its own stays open; any other popup closes before the
    // manager hears of the focus change.
    if (m_pPopup && !m_pPopup->GetHostedFrame()) DeletePopup();
    if (m_pFrameMgr) m_pFrameMgr->FrameHasFocus(this);
}

// --- The child frame -------------------------------------------------------------------------

int COVFrame::ShowWindow(int cmd) {
    // Works on the window around the form: its own child frame, or the parent it was created in.
    // The answer is whether that window was visible before the call, not whether the call worked.
    ovui::Window* target = m_pChildFrame ? static_cast<ovui::Window*>(m_pChildFrame) : parent();
    if (!target) return 0;
    const bool was = target->isVisible();
    target->show(cmd);
    return was ? 1 : 0;
}

void COVFrame::UpdateWindow() {
    if (ovui::Window* target = m_pChildFrame ? static_cast<ovui::Window*>(m_pChildFrame) : parent()) target->updateWindow();
}

void COVFrame::MoveWindow(const ovui::Rect& rect, int repaint) {
    if (ovui::Window* target = m_pChildFrame ? static_cast<ovui::Window*>(m_pChildFrame) : parent())
        target->moveWindow(rect, repaint != 0);
    // The form fills its own child frame's client area.
    if (m_pChildFrame) moveWindow(m_pChildFrame->clientRect(), repaint != 0);
}

// Turns a size into edges: x 10 and width 100 give a right edge of 110.
void COVFrame::MoveWindow(int x, int y, int cx, int cy, int repaint) { MoveWindow({x, y, x + cx, y + cy}, repaint); }

// Null when there is no document or it is of another class, so callers test the result.
COVVelmorDoc* COVFrame::GetDocument() const { return dynamic_cast<COVVelmorDoc*>(document()); }

// --- Commands --------------------------------------------------------------------------------

bool COVFrame::handleCmdMsg(uint32_t id, uint32_t code, ovui::CmdUI* cmdUI) {
    // False means the command isn't this applet's and may be offered elsewhere. The same method
    // serves three questions: whether a handler exists, whether the item should be enabled, and
    // the command itself.
    const bool drillDown = id >= kFirstDrillDownId && id <= kLastDrillDownId;
    const bool telephony = id >= 11150 && id <= 11349;
    const bool record = id >= 11351 && id <= 11354;
    const bool accel = id >= 11369 && id <= 11395;
    const bool appletMenu = id >= kAppletMenuFirstId && id < kAppletMenuFirstId + 500;
    if (!drillDown && !telephony && !record && !accel && !appletMenu) return false;
    if (code == ovui::CN_HAS_HANDLER) return true;
    const bool update = code == ovui::CN_UPDATE_COMMAND_UI;
    // An update query without a command object only asks whether these ids have an update handler;
    // the accelerators and applet menu items have none.
    if (update && !cmdUI) return drillDown || telephony || record;
    if (drillDown) {
        COVDrillDownField* field = nullptr;
        // The distance from the first id is the drill-down's sequence number. If none matches,
        // field stays null, the item is disabled and the command does nothing, yet it still counts
        // as handled.
        GetDrillDownBySequence(static_cast<int>(id - kFirstDrillDownId), field);
        if (update)
            cmdUI->enable(field && CanNavigate(field));
        else if (field)
            Navigate(field, 1);
        return true;
    }
    if (telephony) {
        // The client's telephony object handles these; without one nothing is available.
        if (update) cmdUI->enable(false);
        return true;
    }
    if (record) {
        // The order must follow the ids 11351 to 11354: 11353 gives index 2, the delete method.
        static constexpr uint16_t kMethods[] = {kNewRecordMethod, kCopyRecordMethod, kDeleteRecordMethod, kUndoRecordMethod};
        const std::string method = GetLocalString(kMethods[id - 11351]);
        if (update)
            cmdUI->enable(CanInvokeMethod(method.c_str()) != 0);
        else if (InvokeMethod(method.c_str()) != 0 && m_pFrameMgr)
            m_pFrameMgr->ProcessError();
        return true;
    }
    if (accel) {
        if (update) return false;
        OnAccelKey(id);
        return true;
    }
    // The applet menu's items have no update handler: they stay enabled.
    if (update) return false;
    std::string method;
    // The method stays empty for an id the menu doesn't know. Nothing is invoked then, but the
    // command is still taken.
    LookupMenuMethod(id, method);
    if (!method.empty() && InvokeMenuMethod(method) != 0 && m_pFrameMgr) m_pFrameMgr->ProcessError();
    return true;
}

void COVFrame::onDestroy() {
    // The script object is told first, while the applet is still intact; Destroyed cuts the link
    // later.
    if (m_pELImpl) m_pELImpl->AboutToRelease();
    if (m_pFrameMgr) m_pFrameMgr->UnregisterForIdle(this);
    ovui::FormView::onDestroy();
}

void COVFrame::onNcDestroy() {
    // Must come before the base call, which may delete the object since auto-delete is on.
    Destroyed();
    ovui::FormView::onNcDestroy();
}
