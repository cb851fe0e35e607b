/*
 * Turns a sent message into activity records through the business component layer. OnMessageSent
 * collects field names and texts for the active applet and passes them to CreateMessageActivities,
 * which writes one record per row of values. A recipients or note text that had to be cut goes on
 * to AttachTextToActivity, which stores it whole as a file. A status of 0 means success; the first
 * other status ends the work.
 */
#include "client/message_sent.h"

#include <cstdio>
#include <memory>

#include "client/velmor_app.h"
#include "common/date_value.h"
#include "common/object_base.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/scripting/activity_text.h"
#include "platform/core/library.h"
#include "platform/core/resource.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Resource ids. Most are loaded through SentText, while kRecipientsFormat goes to OVFormatMessage
// as an id.
constexpr uint16_t kActivity = 25336, kRecipientsField = 25866, kRecipientsFormat = 25284, kNoteField = 26841,
                   kAutoField = 26848, kActivityOwnerField = 25949, kActivityTodoType = 25279, kActivityTodoLov = 26074, kActivityTypeField = 26022,
                   kActivityPlannedField = 25871, kAttachFileSuffix = 25166, kRecipientsFile = 20727, kNoteFile = 20723;
// Each of these serves both as the message set on the attachment component and as the status
// returned, so neither may be 0.
constexpr uint16_t kMsgNoAttachLibrary = 27001, kMsgNoAttachTextFile = 0xFFFF;
constexpr const char* kAttachmentComp = "Action Attachment";

// The result of LoadString is not looked at: an id that fills nothing in gives an empty string,
// not an error.
std::string SentText(uint16_t id) {
    std::string text;
    ov::LoadString(id, text);
    return text;
}

}  // namespace

// names and values run in parallel: entry i of one belongs to entry i of the other, so whatever
// the caller puts in beforehand must be paired too. The appended pairs stay in the caller's
// arrays, even when no activity is created.
void OnMessageSent(const std::string& noteText, const std::string& recipientsText, CStringArray& names,
                   CStringArray& values) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVFrame* applet = mgr ? mgr->GetActiveFrame() : nullptr;
    COVBusComp* bc = applet ? applet->GetBusComp() : nullptr;
    if (!bc) return;
    // Paired with NotifyEndLongOp at the end; a return added in between would have to end the
    // operation as well.
    applet->NotifyBeginLongOp();
    if (!recipientsText.empty()) {
        names.push_back(SentText(kRecipientsField));
        values.push_back(OVFormatMessage(kRecipientsFormat, {recipientsText}, 1));
    }
    if (!noteText.empty()) {
        names.push_back(SentText(kNoteField));
        values.push_back(noteText);
    }
    // Missing preferences count as type 0, so an activity is still created, with "N".
    const int type = mgr->GetPrefs() ? mgr->GetPrefs()->GetMsgActType() : 0;
    if (type != 2) {
        names.push_back(SentText(kAutoField));
        values.push_back(type == 1 ? "Y" : "N");
        const std::string activity = SentText(kActivity);
        // One string names both the business object and its component, and the values form a
        // single row. The status can be dropped because CreateMessageActivities has already
        // reported the failure.
        CreateMessageActivities(activity, activity, names, {values}, 1, 1);
    }
    applet->NotifyEndLongOp();
}

// Rows are written one after the other and nothing is taken back: if row 3 fails, the records of
// rows 1 and 2 stay. Without a model the answer is 0, the same as success.
uint16_t CreateMessageActivities(const std::string& busObjName, const std::string& busCompName, const CStringArray& names,
                                 const std::vector<CStringArray>& rows, int execute, int truncate) {
    COVFrameMgr* mgr = OVGetFrameMgr();
    COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr;
    if (!model) return 0;
    COVBusObj* bo = nullptr;
    COVBusComp* bc = nullptr;
    COVBusComp* attachments = nullptr;
    // The error is processed before the release because source can be bo itself or a component
    // obtained from it.
    auto fail = [&](uint16_t status, COVObjectBase* source) {
        mgr->ProcessError(source);
        if (bo) bo->Release();
        return status;
    };
    if (uint16_t status = model->GetBusObj(busObjName.c_str(), bo)) return fail(status, model);
    if (uint16_t status = bo->GetBusComp(busCompName.c_str(), bc)) return fail(status, bo);
    if (execute)
        if (uint16_t status = bc->Execute(1, 1, 0)) return fail(status, bc);
    std::string type;
    // A failed lookup is not fatal. Its error is cleared so that it does not turn up with a later
    // one, and an empty type falls back to the resource text.
    model->GetLovNameVal(SentText(kActivityTodoType), SentText(kActivityTodoLov), type);
    model->ClearErrorMsg();
    if (type.empty()) type = SentText(kActivityTodoType);
    // Taken once before the loop, so the activities of one call share the same planned time.
    COVDateTime now;
    now.SetToNow();
    std::string planned;
    now.GetAsString(planned);
    COVPrfVelmor* prefs = mgr->GetPrefs();
    const bool keepWhole = prefs && prefs->GetMsgActAttach();
    const std::string recipientsName = SentText(kRecipientsField), noteName = SentText(kNoteField);
    for (const CStringArray& row : rows) {
        // Set before the caller's fields, so a caller's value for one of these names is set later
        // and replaces it.
        const std::pair<uint16_t, std::string> fixed[] = {
            {kActivityOwnerField, model->GetLoginId()}, {kActivityTypeField, type}, {kActivityPlannedField, planned}};
        if (uint16_t status = bc->NewRecord(1)) return fail(status, bc);
        for (const auto& [field, value] : fixed)
            if (uint16_t status = bc->SetFieldValue(SentText(field).c_str(), value.c_str(), 0, 0)) return fail(status, bc);
        // The later of two values of a name stands, and so does its whole text.
        std::string wholeRecipients, wholeNote;
        for (size_t i = 0; i < names.size(); ++i) {
            // A row shorter than names is filled up with empty texts: with three names and two
            // values the third field is set to "". Values beyond the last name are ignored.
            std::string value = i < row.size() ? row[i] : std::string();
            COVField* field = nullptr;
            if (truncate && bc->GetFieldDef(names[i], field) && field) {
                std::string cut = OVShortenText(value, field->GetTextLength());
                // The whole text is kept only if shortening changed it. A later value of the same
                // name that fits empties it again.
                if (names[i] == recipientsName) wholeRecipients = keepWhole && cut != value ? value : std::string();
                if (names[i] == noteName) wholeNote = keepWhole && cut != value ? value : std::string();
                value = std::move(cut);
            }
            if (uint16_t status = bc->SetFieldValue(names[i].c_str(), value.c_str(), 0, 0)) return fail(status, bc);
        }
        if (uint16_t status = bc->WriteRecord()) return fail(status, bc);
        if (wholeRecipients.empty() && wholeNote.empty()) continue;
        // Fetched at the first cut text and reused for later rows.
        if (!attachments)
            if (uint16_t status = bo->GetBusComp(kAttachmentComp, attachments)) return fail(status, bo);
        std::string id;
        // Read after WriteRecord, so the attachment refers to an activity that has been written.
        if (uint16_t status = bc->GetIdValue(id)) return fail(status, bc);
        if (!wholeRecipients.empty())
            if (uint16_t status = AttachTextToActivity(attachments, id, wholeRecipients, kRecipientsFile))
                return fail(status, attachments);
        if (!wholeNote.empty())
            if (uint16_t status = AttachTextToActivity(attachments, id, wholeNote, kNoteFile)) return fail(status, attachments);
    }
    bo->Release();
    return 0;
}

// The library and the text file are prepared before NewRecord, so their failures leave no
// half-filled attachment record. Errors are set on attachments because the caller reports that
// object.
uint16_t AttachTextToActivity(COVBusComp* attachments, const std::string& activityId, const std::string& text,
                              uint16_t fileNameId) {
    // The file-attachment library takes an open file by a token of its own, never by an address.
    using RegisterFn = size_t (*)(std::FILE*, char*, size_t);
    using WithdrawFn = void (*)(const char*);
    std::string error;
    const std::unique_ptr<ov::Library> library = ov::Library::Load("appbase.dll", error);
    const auto registerFile = library ? library->EntryAs<RegisterFn>("APPBASERegisterOpenFile") : nullptr;
    const auto withdraw = library ? library->EntryAs<WithdrawFn>("APPBASEWithdrawOpenFile") : nullptr;
    // Both entries are required up front, since a registered token must also be withdrawn.
    if (!registerFile || !withdraw) {
        attachments->SetErrorMsg(kMsgNoAttachLibrary, CStringArray{"appbase.dll", library ? "APPBASERegisterOpenFile" : error});
        return kMsgNoAttachLibrary;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    // The flush moves buffered bytes into the file before the library is given it.
    if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get())) {
        attachments->SetErrorMsg(kMsgNoAttachTextFile);
        return kMsgNoAttachTextFile;
    }
    if (uint16_t status = attachments->Execute(1, 1, 0)) return status;
    if (uint16_t status = attachments->NewRecord(1)) return status;
    if (uint16_t status = attachments->SetFieldValue("Activity Id", activityId.c_str(), 0, 0)) return status;
    std::string prefix;
    attachments->GetUserProperty("DefaultPrefix", prefix);
    char token[64];
    if (!registerFile(file.get(), token, sizeof token)) {
        attachments->SetErrorMsg(kMsgNoAttachTextFile);
        return kMsgNoAttachTextFile;
    }
    CStringArray args{token, prefix + SentText(kAttachFileSuffix), SentText(fileNameId)};
    std::string result;
    const uint16_t status = attachments->InvokeMethod("CreateFileFromPtr", args, result);
    // Withdrawn before the status is tested, so a failed call gives its token back too, and while
    // the file is still open.
    withdraw(token);
    if (status) return status;
    return attachments->WriteRecord();
}
