#include "client/message_sent.h"

#include "client/velmor_app.h"
#include "common/object_base.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/resource.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"

namespace {

constexpr uint16_t kActivity = 25336, kRecipientsField = 25866, kRecipientsFormat = 25284, kNoteField = 26841,
                   kAutoField = 26848;

std::string SentText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

}  // namespace

void OnMessageSent(const std::string& noteText, const std::string& recipientsText, CStringArray& names,
                   CStringArray& values) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVFrame* applet = mgr ? mgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
    if (!bc) return;
    applet->NotifyBeginLongOp();
    if (!recipientsText.empty()) {
        names.push_back(SentText(kRecipientsField));
        values.push_back(OVFormatMessage(kRecipientsFormat, {recipientsText}, 1));
    }
    if (!noteText.empty()) {
        names.push_back(SentText(kNoteField));
        values.push_back(noteText);
    }
    const int type = mgr->GetPrefs() ? mgr->GetPrefs()->GetMsgActType() : 0;
    if (type != 2) {
        names.push_back(SentText(kAutoField));
        values.push_back(type == 1 ? "Y" : "N");
        std::vector<CStringArray> rows{values};
        const std::string activity = SentText(kActivity);
        if (bc->GenerateActivities(activity.c_str(), activity.c_str(), names, rows, 1, 1)) mgr->ProcessError(bc);
    }
    applet->NotifyEndLongOp();
}
