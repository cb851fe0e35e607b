/*
 * Hosts list applets inside popup windows. The constructors store what creation will need and then
 * call Open; the matching onCreate finds the business component and the applet name, makes the
 * list object, calls its Create and passes it to ShowList, which captions, sizes, shows and
 * populates it. The popup remembers its list by window id in m_nListId and looks it up again when
 * needed. m_bFailureShown is set where creation fails after an error has been raised, and a false
 * return from onCreate means there is no usable popup.
 */
#include "uiframe/applets/popup_lists.h"

#include "common/udf_applet.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/model/model.h"
#include "objmgr/special/assoc_list.h"
#include "common/commonlib.h"
#include "platform/core/object.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame_list_popup.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"

// --- What the list hosts share ------------------------------------------------------------------

COVFrame* COVPopupList::GetHostedFrame() const { return dynamic_cast<COVFrame*>(ovui::Window::fromId(m_nListId)); }

// Null when there is no hosted window or when it is not a list popup, so callers have to test the
// result.
COVFrameListPopup* COVPopupList::GetList() const { return dynamic_cast<COVFrameListPopup*>(GetHostedFrame()); }

// The list's host pointer is cleared before the base class tears the popup down, so the list is
// not left pointing at a popup that is going. A popup that is not closable keeps both its list and
// the link.
void COVPopupList::DestroyPopup() {
    if (!IsClosable()) return;
    if (COVFrameListPopup* list = GetList()) list->SetHost(nullptr);
    COVPopup::DestroyPopup();
}

void COVPopupList::Fail(uint16_t message, const CStringArray& parameters) {
    m_bFailureShown = true;
    if (COVFrameMgr* mgr = GetFrameMgr()) {
        mgr->SetErrorMsg(message, parameters);
        mgr->ProcessError();
    }
}

// The caption is the first non-empty text of three: title, the item's caption, the item's field
// name. With an empty title and an item captioned "Account", the window reads "Account". The id is
// stored first so that GetList already works during the steps below.
void COVPopupList::ShowList(COVFrameListPopup* list, const std::string& title) {
    m_nListId = list->id();
    COVUIField* source = GetSource();
    COVFieldItem* item = source ? source->GetFieldItem() : nullptr;
    std::string caption = title;
    if (caption.empty() && item) caption = item->m_strCaption.empty() ? item->m_strFieldName : item->m_strCaption;
    // Captions are plain text.
    setText(caption);
    // The source is let go only here, after its item has supplied the caption; neither is used
    // again below.
    if (item && item->m_nKind == FIELDITEM_LIST) ForgetSource();
    setActiveView(list, false);
    // The window takes its size from the list, so the list must have been through Create before it
    // is handed in.
    SizeOurWindow(list->windowRect().size());
    list->SetVisible(1);
    list->Populate();
}

// --- The pick list's popup -------------------------------------------------------------------------

COVPopupPick::COVPopupPick(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, COVBusComp* pick)
    : COVPopupList(source, owner, fieldRect), m_pPick(pick) {
    // Cleared first so that the early returns below report a popup that was not made.
    created = 0;
    SetCommit(1);
    // The owner's pending edits have to reach its business component before the popup opens; if
    // they are refused, nothing is opened.
    if (owner && !owner->PostChangesToBC(0)) return;
    COVFieldItem* item = source ? source->GetFieldItem() : nullptr;
    m_strAppletName = item ? item->m_strPickApplet : std::string();
    if (m_strAppletName.empty()) {
        // Without a named pick applet the default one serves only when the owner's component
        // reports at most one active field. A count of 2 raises the error and leaves created at 0.
        int active = 0;
        COVBusComp* bc = owner ? owner->GetBusComp() : nullptr;
        if (bc) bc->GetNumActiveFields(active);
        if (active > 1) {
            Fail(kMsgPickFrame, {});
            return;
        }
        m_strAppletName = kDefaultPickApplet;
    }
    created = Open(ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU, kMsgPickFrame);
}

COVPopupPick::~COVPopupPick() = default;

bool COVPopupPick::onCreate() {
    if (!COVPopup::onCreate()) return false;
    auto* list = new COVFrameListPick(this);
    std::string name = m_strAppletName;
    // A failed creation has removed the applet already.
    if (!list->Create(m_pPick, this, 1, 0, name, 1, GetFrameMgr())) {
        m_bFailureShown = true;
        return false;
    }
    ShowList(list, list->GetPopupTitle());
    // The list's activation is requested before the new record, so that the record is asked for
    // with the list as the intended active frame.
    if (m_pPick && m_pPick->IsAutoInsertPending() && m_pPick->IsAutoInsertEnabled())
        if (COVFrameMgr* mgr = GetFrameMgr()) {
            mgr->ActivateFrameAsync(list);
            mgr->NewRecordAsync();
        }
    return true;
}

// --- The multi-value group's popup ------------------------------------------------------------------

COVPopupMvg::COVPopupMvg(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created)
    : COVPopupList(source, owner, fieldRect) {
    SetCommit(1);
    created = Open(ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU, kMsgMvgFrame);
}

COVPopupMvg::~COVPopupMvg() = default;

bool COVPopupMvg::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVFrame* owner = GetOwner();
    COVUIField* source = GetSource();
    COVFieldItem* item = source ? source->GetFieldItem() : nullptr;
    COVBusComp* bc = owner ? owner->GetBusComp() : nullptr;
    if (!bc || !item) return false;
    COVBusComp* mvg = nullptr;
    // A nonzero status or a null component both count as failure. The error is raised from bc, the
    // component that was asked for the group.
    if (bc->GetMvgBusComp(item->m_strFieldName.c_str(), mvg, 1) != 0 || !mvg) {
        m_bFailureShown = true;
        if (COVFrameMgr* mgr = GetFrameMgr()) mgr->ProcessError(bc);
        return false;
    }
    mvg->NotifyNewRecordData();
    auto* list = new COVFrameListMvg(this);
    std::string name = item->m_strMvgApplet;
    if (!list->Create(mvg, this, 0, 1, name, 0, GetFrameMgr())) {
        // As in the pick popup, list is already gone after a failed Create, so deleting it here
        // would be a second delete.
        m_bFailureShown = true;
        return false;
    }
    ShowList(list, list->GetPopupTitle());
    return true;
}

// --- The association list's popup ------------------------------------------------------------------

COVPopupAssoc::COVPopupAssoc(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, int association)
    : COVPopupList(source, owner, fieldRect), m_nAssociation(association) {
    SetCommit(1);
    created = Open(ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU, kMsgAppletFrame);
}

COVPopupAssoc::~COVPopupAssoc() = default;

bool COVPopupAssoc::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVFrame* owner = GetOwner();
    COVFrameMgr* mgr = GetFrameMgr();
    COVModel* model = mgr ? mgr->GetModel() : nullptr;
    COVUdfFrame* def = nullptr;
    std::string name;
    // The applet's name comes from the definition of the owner's own applet. GetFrameDef answers
    // nonzero on failure, and def is read only after that test.
    if (owner && model && !model->GetFrameDef(owner->GetName(), def) && def) name = def->m_assocApplet;
    if (name.empty()) {
        Fail(kMsgNoAssocApplet, CStringArray{owner ? owner->GetName() : std::string()});
        return false;
    }
    // owner needs no null test here: name can be non-empty only if owner and model were found
    // above.
    COVBusComp* bc = owner->GetBusComp();
    COVAssocList* assoc = nullptr;
    if (!bc || bc->GetAssocList(assoc, 1) != 0 || !assoc) {
        m_bFailureShown = true;
        if (mgr && bc) mgr->ProcessError(bc);
        return false;
    }
    auto* list = new COVFrameListAssoc(this, m_nAssociation);
    list->SetAssocPopup(1);
    if (!list->Create(assoc, this, 1, 1, name, 1, mgr)) {
        m_bFailureShown = true;
        return false;
    }
    ShowList(list, list->GetPopupTitle());
    return true;
}

// --- A list-of-values applet by name ---------------------------------------------------------------

COVPopupListGeneric::COVPopupListGeneric(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created,
                                         const char* appletName)
    : COVPopupList(source, owner, fieldRect) {
    // A non-null name wins even when it is empty; only null falls back to the source item's pick
    // applet.
    if (appletName) {
        m_strAppletName = appletName;
    } else if (COVFieldItem* item = source ? source->GetFieldItem() : nullptr) {
        m_strAppletName = item->m_strPickApplet;
    }
    created = Open(ovui::WS_CHILD | ovui::WS_CAPTION | ovui::WS_SYSMENU, kMsgAppletFrame);
}

COVPopupListGeneric::~COVPopupListGeneric() = default;

// There are three outcomes: a refusal already reported through the callback, success without an
// object, which means the standard list, and an object that must prove to be a list popup.
// Whenever a list is returned, onCreate goes on to read def.
COVFrameListPopup* COVPopupListGeneric::MakeApplet(COVUdfFrame*& def) {
    ov::Object* object = nullptr;
    if (!MakeHostedApplet(m_strAppletName, OV_RUNTIME_CLASS(COVFrameListPopup), kRequiredBase, def, object,
                          [this](uint16_t message, const CStringArray& parameters) { Fail(message, parameters); }))
        return nullptr;
    if (!object) return new COVFrameListPopup(this);
    auto* applet = dynamic_cast<COVFrameListPopup*>(object);
    if (!applet) {
        delete object;
        Fail(kMsgNoDefinition, CStringArray{m_strAppletName});
        return nullptr;
    }
    // An object made from its runtime class was not given the popup in a constructor, so the host
    // is set here.
    applet->SetHost(this);
    return applet;
}

bool COVPopupListGeneric::onCreate() {
    if (!COVPopup::onCreate()) return false;
    COVUdfFrame* def = nullptr;
    COVFrameListPopup* list = MakeApplet(def);
    if (!list) return false;
    COVFrameMgr* mgr = GetFrameMgr();
    COVFrame* owner = GetOwner();
    COVBusComp* bc = owner ? owner->GetBusComp() : nullptr;
    if (!def->m_busCompName.empty()) {
        COVBusObj* bo = mgr ? mgr->m_pBusObj : nullptr;
        // Reset so that the owner's component cannot pass the test below when the named one is not
        // found.
        bc = nullptr;
        if (!bo || bo->GetBusComp(def->m_busCompName.c_str(), bc) != 0 || !bc) {
            m_bFailureShown = true;
            if (mgr) {
                mgr->SetErrorMsg(kMsgNoListBusComp, CStringArray{def->m_busCompName, m_strAppletName}, bo);
                mgr->ProcessError();
            }
            // Create has not run yet, so the list still belongs to this method and is deleted
            // here, unlike after a failed Create.
            delete list;
            return false;
        }
    }
    std::string name = m_strAppletName;
    if (!list->Create(bc, this, 0, 1, name, 0, mgr)) {
        m_bFailureShown = true;
        return false;
    }
    ShowList(list, list->GetPopupTitle());
    return true;
}
