/*
 * Hands a page to the server by writing a queued "Server Request" record whose parameter is the
 * packed page text. Each step runs only while the status is still zero, so the first failure skips
 * the rest and its error is shown. Success shows a message and then records the activity.
 */
#include <cstdint>

#include "client/client_messages.h"
#include "client/message_sent.h"
#include "client/page_queue.h"
#include "client/velmor_app.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/ui/message_box.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {
constexpr uint16_t kPageBusObj = 25403, kMsgPageQueued = 22341;
constexpr int kPagerComponentId = 11;
}  // namespace

int SubmitServerRequest(const std::string& phone, const std::string& pagerId, const std::string& message,
                        CStringArray names, CStringArray values, bool alphanumeric) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr;
    if (!model) return 0;
    COVBusObj* bo = nullptr;
    COVBusComp* bc = nullptr;
    // Moves along with the object each step is called on, so ProcessError gets the one that
    // failed.
    COVObjectBase* failed = model;
    uint16_t status = model->GetBusObj(kPageBusObj, bo);
    if (!status) {
        failed = bo;
        status = bo->GetBusComp("Server Request", bc);
    }
    if (!status) {
        failed = bc;
        status = bc->Execute(1, 1, 0);
    }
    if (!status) status = bc->NewRecord(1, nullptr);
    const std::pair<const char*, std::string> fields[] = {
        {"Type", "SERVER"},
        {"Status", "QUEUED"},
        {"Priority", "50"},
        {"Parameter", OVPackPageParameter(phone, pagerId, alphanumeric, message)},
        {"Component ID", std::to_string(kPagerComponentId)},
    };
    for (const auto& [field, value] : fields)
        if (!status) status = bc->SetFieldValue(field, value.c_str(), 0, 0);
    if (!status) status = bc->WriteRecord();
    if (status) {
        mgr->ProcessError(failed);
    } else {
        OVShowMessage(kMsgPageQueued, {}, ovui::MB_OK);
        OnMessageSent({}, {}, names, values);
    }
    // Released only after ProcessError, which may be handed this object or its business component.
    if (bo) bo->Release();
    return status ? 0 : 1;
}
