// An applet's script: its script object and compiled script loaded into the Basic engine, the
// four script events and the embedded controls' events; and the drag-and-drop hooks: the records
// collected into the drag object, and drops read through the drag-drop manager (the base applet
// accepts nothing).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "datamgr/model/product_config.h"
#include "extlang/el_mech_inst.h"
#include "extlang/el_mechanism.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/archive.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/system.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/activex_container.h"
#include "uiframe/shell/conn_info.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/script_objects.h"

namespace {

// Status SetupScript returns when it can get no engine instance. It becomes the message number
// only if the model holds no message of its own.
constexpr uint16_t kNoEngine = 0xFFFF;
// Binary 1111, four bits for the four events that go through RaiseScriptEvent. An event bit of 16
// or above would not be covered.
constexpr int kEveryEvent = 15;
// Type name given to AcceptDragObject when the drag-drop manager is absent or finds no type, so
// the applet still gets to decide.
constexpr const char* kNoObjectType = "NonQvtObject";
// The limit is inclusive: 100 records can be dragged, 101 are refused.
constexpr size_t kMaxDragRecords = 100;
constexpr uint16_t kMsgTooManyDragged = 21713, kMsgOtherConnection = 25741;

// The window system's drop target of an applet, handing each call to the applet.
class COVFrameDropTarget : public ovui::DropTarget {
public:
    explicit COVFrameDropTarget(COVFrame& frame) : m_frame(frame) {}
    uint32_t onDragEnter(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override {
        return m_frame.OnDragEnter(&data, keyState, point);
    }
    uint32_t onDragOver(uint32_t keyState, ovui::Point point) override { return m_frame.OnDragOver(keyState, point); }
    void onDragLeave() override { m_frame.OnDragLeave(); }
    uint32_t onDrop(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override {
        return m_frame.OnDrop(&data, keyState, point);
    }

private:
    // The applet creates this target and holds it in m_pDropTarget. The reference is not owning,
    // so the target must not be called once the applet is gone.
    COVFrame& m_frame;
};

}  // namespace

// --- The script -------------------------------------------------------------------------------------

void COVFrame::SetELImpl(COVELAppletImpl* impl) {
    // A new script object gets every event, including those an earlier object was found not to
    // handle. A null one turns all four off.
    m_pELImpl = impl;
    m_nScriptEventMask = impl ? kEveryEvent : 0;
}

// A handler that was missing may exist after the change, so the bits cleared by RaiseScriptEvent
// are set again. Setting them without a script object does no harm, because RaiseScriptEvent tests
// m_pELImpl first.
void COVFrame::ELMechChanged() {
    m_nScriptEventMask = kEveryEvent;
    for (COVFieldItem* item : m_fieldItems) item->ELMechChanged();
}

// Returns 0 both when the script is loaded and when there is nothing to do: no model, no product
// configuration, or Basic turned off. The steps build on each other: Basic is initialised, then an
// instance is found or made, and only then can it take the compiled script.
uint16_t COVFrame::SetupScript() {
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    COVProductConfig* config = model ? model->GetProductConfig() : nullptr;
    if (!config || !config->m_bEnableBasic) return 0;
    // A failure goes to the frame manager, which the applet's creation shows.
    auto fail = [&](uint16_t status) {
        // The model's own message is preferred to the bare status. Neither model nor m_pFrameMgr
        // can be null here, since config was reached through both.
        if (model->HasErrorMsg())
            m_pFrameMgr->CopyErrorMsg(model);
        else
            m_pFrameMgr->SetErrorMsg(status);
        return status;
    };
    if (uint16_t status = model->InitELBasic()) return fail(status);
    COVELAppletImpl* impl = COVELAppletImpl::Of(this);
    const auto kind = static_cast<ELMechType>(model->GetScriptMechtype());
    // An instance of this kind that impl already has is reused; a new one is created only when
    // there is none.
    COVELMechInst* inst = impl->GetMechInst(kind);
    if (!inst) {
        COVELMechanism* mech = COVELMechanism::GetMechanism(kind);
        inst = mech ? mech->CreateMechInst(impl) : nullptr;
    }
    if (!inst) return fail(kNoEngine);
    std::string script;
    if (uint16_t status = model->LoadBLOB(m_strName, "Applet Script", script)) return fail(status);
    if (uint16_t status = inst->SetCompiledData(reinterpret_cast<unsigned char*>(script.data()),
                                                static_cast<int>(script.size()))) {
        // The error comes from the instance, so inst goes along with the message instead of the
        // model's text being copied as in fail.
        m_pFrameMgr->SetErrorMsg(status, nullptr, inst);
        return status;
    }
    return 0;
}

// Returns 1 when the applet should carry on and 0 when the script cancelled, stopped or failed. A
// missing script object or a cleared bit counts as carrying on, so applets without script behave
// normally.
template <class Raise>
int COVFrame::RaiseScriptEvent(int bit, Raise raise) {
    if (!m_pELImpl || !(m_nScriptEventMask & bit)) return 1;
    // Held in a local so that an error is read from the object the event was raised on, even if
    // m_pELImpl changes while the handler runs.
    COVELAppletImpl* impl = m_pELImpl;
    switch (raise(*impl)) {
    case ELEventError:
        if (m_pFrameMgr) m_pFrameMgr->ProcessError(impl);
        return 0;
    case ELEventCancel:
    case ELEventStop:
        return 0;
    case ELEventNoHandler:
        // Remembers that there is no handler, which spares later calls the trip to the engine.
        // With mask 15 and bit 4 the mask becomes 11, and the event returns 1 at the top until
        // SetELImpl or ELMechChanged restores the bit.
        m_nScriptEventMask &= ~bit;
        return 1;
    default:
        return 1;
    }
}

int COVFrame::EventGotFocus() {
    return RaiseScriptEvent(kEventGotFocus, [](COVELAppletImpl& impl) { return impl.OnGotFocus(); });
}

int COVFrame::EventLostFocus() {
    return RaiseScriptEvent(kEventLostFocus, [](COVELAppletImpl& impl) { return impl.OnLostFocus(); });
}

int COVFrame::EventPreInvoke(const std::string& method, CStringArray& args) {
    return RaiseScriptEvent(kEventPreInvoke, [&](COVELAppletImpl& impl) { return impl.OnPreInvoke(method, args); });
}

int COVFrame::EventInvoke(const std::string& method, CStringArray& args) {
    return RaiseScriptEvent(kEventInvoke, [&](COVELAppletImpl& impl) { return impl.OnInvoke(method, args); });
}

// Differs from RaiseScriptEvent in two ways: no mask bit is tested, and a missing script object
// gives 0, not 1. Any result but ELEventError counts as success, cancel included.
int COVFrame::EventActiveX(const std::string& event, CStringArray& args, ovui::Window* control) {
    COVFieldItem* item = GetFieldItem(control);
    if (!item || !m_pELImpl) return 0;
    COVELAppletImpl* impl = m_pELImpl;
    if (impl->OnActiveXEvent(item->m_strControlName, event, args) != ELEventError) return 1;
    if (m_pFrameMgr) m_pFrameMgr->ProcessError(impl);
    return 0;
}

// Copies a changed control property into the field bound to it. The item must name both a field
// and a property, and the control must be a COVActiveXContainer; otherwise nothing is written and
// 0 is returned.
int COVFrame::EventActiveXPropChanged(ovui::Window* control) {
    COVFieldItem* item = GetFieldItem(control);
    auto* host = dynamic_cast<COVActiveXContainer*>(control);
    if (!item || !host || item->m_strFieldName.empty() || item->m_strPropertyName.empty()) return 0;
    std::string value;
    if (!host->GetProp(&item->m_strPropertyName, &value)) return 0;
    int ok = 1;
    SetFieldValue(item, value.c_str(), ok);
    return ok;
}

// --- Drag and drop ----------------------------------------------------------------------------------

int COVFrame::RegisterDropTarget(ovui::Window* window) {
    // One registration at a time: a second call returns 1 without looking at window, so moving to
    // another window takes RevokeDropTarget first.
    if (m_bDropTargetRegistered) return 1;
    if (!window) return 0;
    // Made once and kept through RevokeDropTarget, so a later registration uses the same object.
    if (!m_pDropTarget) m_pDropTarget = std::make_unique<COVFrameDropTarget>(*this);
    if (!ovui::registerDropTarget(*window, m_pDropTarget.get())) return 0;
    m_bDropTargetRegistered = 1;
    m_pDropWindow = window;
    // The id is stored beside the pointer because RevokeDropTarget must find out whether the
    // window still exists before it may touch the pointer.
    m_nDropWindowId = window->id();
    return 1;
}

void COVFrame::RevokeDropTarget() {
    m_bDropTargetRegistered = 0;
    // A window that is gone has revoked its target with itself.
    if (m_pDropWindow && ovui::Window::isWindow(m_nDropWindowId)) ovui::revokeDropTarget(*m_pDropWindow);
    m_pDropWindow = nullptr;
    m_nDropWindowId = 0;
}

// The wanted name "OrvaneDragObject" matches any non-null name. Otherwise the whole name or the
// part after its first dot must be equal: "A.B" matches "B", while "A.B.C" matches "B.C" but not
// "C".
int COVFrame::IsDragObject(const char* name, const char* wanted) {
    if (!name || !wanted) return 0;
    if (std::strcmp(name, wanted) == 0 || std::strcmp(wanted, "OrvaneDragObject") == 0) return 1;
    const char* dot = std::strchr(name, '.');
    return dot && std::strcmp(dot + 1, wanted) == 0 ? 1 : 0;
}

// Fills data in four steps: where the drag starts, the parent records, the dragged row ids, then
// the count and texts. Returns 0 on success, but also for a null data or an empty multiple
// selection, so a caller has to look at m_rowIds to tell these apart.
uint16_t COVFrame::CollectDragData(COVInternalDragData* data) {
    if (!data) return 0;
    // 1.
    data->Empty();
    // Old rows and parents are cleared first, because the steps below only append to the lists.
    data->FreeParentInfo();
    if (m_pFrameMgr && m_pFrameMgr->m_pBusObj) m_pFrameMgr->m_pBusObj->GetName(data->m_strBusObjName);
    if (m_pBusComp) data->m_strBusCompName = m_pBusComp->GetName();
    if (m_pFrameMgr) data->m_strViewName = m_pFrameMgr->m_strViewName;
    data->m_strAppletName = m_strName;
    // 2.
    COVBusComp* parent = nullptr;
    // Climbs from the applet's component to the topmost one, so m_parents runs from the nearest
    // parent outwards.
    for (COVBusComp* bc = m_pBusComp; bc; bc = parent) {
        parent = nullptr;
        bc->GetParentBusComp(parent);
        if (!parent) break;
        std::string id;
        // A parent whose id can't be read still gets an entry, with an empty id, so the chain has
        // no gaps.
        if (parent->GetIdValue(id) != 0) id.clear();
        data->m_parents.push_back(std::make_unique<COVParentInfo>(parent->GetName(), id));
    }
    // 3.
    if (m_pBusComp && m_pBusComp->IsInMultiSelMode()) {
        std::string id;
        // first is 1 for the opening call, to start the enumeration, and 0 after that, to continue
        // it.
        for (int first = 1; m_pBusComp->EnumAllSelections(first, id); first = 0) data->m_rowIds.push_back(id);
        if (data->m_rowIds.empty()) return 0;
    } else if (m_pBusComp) {
        std::string id;
        // With a single current record a failed id read ends the collection, unlike a parent's id
        // above, since there would be nothing to drag.
        if (uint16_t status = m_pBusComp->GetIdValue(id)) return status;
        data->m_rowIds.push_back(id);
    }
    // 4.
    data->m_nRecordCount = static_cast<int32_t>(data->m_rowIds.size());
    // Checked after the ids are collected, so on refusal data still holds all of them and the full
    // count. The message is shown here, and the status tells the caller to stop.
    if (data->m_rowIds.size() > kMaxDragRecords) {
        if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgTooManyDragged, std::to_string(kMaxDragRecords).c_str());
            m_pFrameMgr->ProcessError();
        }
        return kMsgTooManyDragged;
    }
    data->m_strDescription = GetDragDescription();
    m_strDragText = data->m_strDescription;
    // The fourth argument tells whether the record has a parent, so step 2 must have run before
    // this.
    COVInternalDragData::SetDragObjFileName(m_pFrameMgr, this, data->m_parents.empty() ? 0 : 1, m_strDragName);
    return 0;
}

// Writes the collected drag object as bytes. out is replaced only on success, and raw-file mode
// has no such form, so it returns 0.
int COVFrame::StoreDragData(std::string& out) {
    COVInternalDragData* data = m_pFrameMgr ? m_pFrameMgr->GetDragData() : nullptr;
    if (m_bRawDragFile || !data) return 0;
    std::vector<uint8_t> bytes;
    ov::Archive ar(bytes);
    data->Serialize(ar);
    if (!ar.ok()) return 0;
    out.assign(bytes.begin(), bytes.end());
    return 1;
}

int COVFrame::LoadDragData(ovui::DataObject* dropped, int index, ov::FileObject* file) {
    COVInternalDragData* data = m_pFrameMgr ? m_pFrameMgr->GetDragData() : nullptr;
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    if (m_bRawDragFile || !data || !ddm || !file) return 0;
    std::string type;
    // Any type name passes IsDragObject with this wanted name, so what is really needed is that
    // the manager can give a type at all.
    if (!ddm->GetFileObjectType(dropped, index, type) || !IsDragObject(type.c_str(), "OrvaneDragObject")) return 0;
    return data->FromFile(*file) ? 1 : 0;
}

int COVFrame::HasValidDragData(ovui::DataObject* data, int index, ovui::Point point) {
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    std::string type;
    if (!ddm || !ddm->GetFileObjectType(data, index, type)) type = kNoObjectType;
    return AcceptDragObject(type.c_str(), index, data, point);
}

uint32_t COVFrame::OnDragEnter(ovui::DataObject* data, uint32_t keyState, ovui::Point point) {
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    // Raised to at least 1 so that data without files is still offered to AcceptDragObject once,
    // under the placeholder type.
    const int count = ddm ? std::max(ddm->GetFileCount(data), 1) : 1;
    m_bDropAccepted = 0;
    // One acceptable item is enough: the loop ends at the first, and the answer is kept for
    // OnDragOver and OnDrop.
    for (int i = 0; i < count && !m_bDropAccepted; ++i) m_bDropAccepted = HasValidDragData(data, i, point) ? 1 : 0;
    return OnDragOver(keyState, point);
}

uint32_t COVFrame::OnDragOver(uint32_t, ovui::Point) {
    return m_bDropAccepted ? ovui::DROPEFFECT_COPY : ovui::DROPEFFECT_NONE;
}

uint32_t COVFrame::OnDrop(ovui::DataObject* data, uint32_t, ovui::Point point) {
    // 1.
    ovui::WaitCursor wait;
    OnDragLeave();
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    // Read after OnDragLeave, so an override of that which cleared m_bDropAccepted would make each
    // drop be refused.
    const int accepted = m_bDropAccepted;
    m_bDropAccepted = 0;
    // 2.
    if (!accepted || !ddm || !AcceptDropHere(point, nullptr)) return ovui::DROPEFFECT_NONE;
    // 3.
    const int count = ddm->GetFileCount(data);
    // The count is not raised to 1 here as in OnDragEnter: a drop with no files pastes nothing and
    // reports no effect.
    int pasted = 0;
    for (int i = 0; i < count; ++i) {
        std::string type;
        if (ddm->GetFileObjectType(data, i, type)) {
            COVConnectionInfo dropped;
            // Only items with a known type are compared with this connection. On a mismatch the
            // loop ends, but items pasted before it stay pasted.
            if (!ddm->CompareDragObjVersion(dropped, data, i)) {
                m_pFrameMgr->SetErrorMsg(kMsgOtherConnection, CStringArray{dropped.m_strConnectString,
                                                                           dropped.m_strTableOwner,
                                                                           dropped.m_strSchemaVersion});
                m_pFrameMgr->ProcessError();
                break;
            }
        }
        std::unique_ptr<ov::FileObject> file = ddm->GetFileData(data, i, m_bRawDragFile);
        if (!file) break;
        // Reads the file into the frame manager's drag data, which DoPasteItem then gets. Raw
        // files skip this and are passed on as they are.
        if (!m_bRawDragFile && !LoadDragData(data, i, file.get())) break;
        const uint16_t status = DoPasteItem(file.get(), m_pFrameMgr->GetDragData(), point, data, i);
        ddm->ReleaseFile(std::move(file));
        // Counts each item handed to DoPasteItem, whatever status it returned; a nonzero status
        // only ends the loop.
        ++pasted;
        if (status) break;
    }
    // 4.
    return pasted ? ovui::DROPEFFECT_COPY : ovui::DROPEFFECT_NONE;
}
