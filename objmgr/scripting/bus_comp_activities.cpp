// Records a business component makes in other components: activities, one per row of values;
// a correspondence with its recipients and enclosures; and an activity's description of the
// current record.
#include <string>

#include "common/date_value.h"
#include "datamgr/repository/side_defs.h"
#include "objmgr/scripting/activity_text.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/text.h"

namespace {

inline constexpr uint16_t kTodoType = 25279;
inline constexpr uint16_t kPlannedField = 25871;
inline constexpr uint16_t kOwnerIdField = 25949;
inline constexpr uint16_t kTypeField = 26022;
inline constexpr uint16_t kTodoLovType = 26074;
inline constexpr uint16_t kRecipientBusComp = 25360;
inline constexpr uint16_t kCorrespondenceBusComp = 25437;
inline constexpr uint16_t kEnclosureIdField = 25503;
inline constexpr uint16_t kCorrespondenceIdField = 25504;
inline constexpr uint16_t kRecipientIdField = 25989;
inline constexpr uint16_t kEnclosureBusComp = 26062;
// Paired by index with entries in FillActivityInfo, so both lists must keep the same order and
// length: 25866 receives second, 26032 receives third.
inline constexpr uint16_t kActivityNames[] = {25866, 26841, 25827, 25854, 25942, 26839, 25837, 25845, 26032};

}  // namespace

// Creates one record per row in the named component, setting three common fields first and the
// caller's fields after them. The first failing step ends both loops through status; records
// written for earlier rows are not taken back here.
uint16_t COVBusComp::GenerateActivities(const char* busObjName, const char* busCompName, CStringArray& fields,
                                        std::vector<CStringArray>& rows, int execute, int truncate) {
    NotifyBeginLongOp();
    COVBusObj* bo = nullptr;
    COVBusComp* bc = nullptr;
    COVObjectBase* source = nullptr;
    uint16_t status = m_pModel->GetBusObj(busObjName ? busObjName : "", bo);
    if (status) source = m_pModel;
    if (!status) {
        status = bo->GetBusComp(busCompName ? busCompName : "", bc);
        if (status) source = bo;
    }
    if (!status && execute) status = bc->Execute(1, 1, 0);
    std::string type;
    if (!status && !rows.empty()) {
        // The lookup's status is not used: an empty result is the sign of failure, and the
        // untranslated type text then takes its place. Clearing the model's message keeps a failed
        // lookup from showing up later as an error of this operation.
        m_pModel->GetLovNameVal(GetLocalString(kTodoType), GetLocalString(kTodoLovType), type);
        if (type.empty()) type = GetLocalString(kTodoType);
        m_pModel->ClearErrorMsg();
    }
    // The canonical date text: the display formatter reads format tokens, not conversions.
    COVDate today;
    today.SetToToday();
    std::string date;
    today.GetAsString(date);
    for (size_t r = 0; !status && r < rows.size(); ++r) {
        const CStringArray& row = rows[r];
        status = bc->NewRecord(1, 0, nullptr);
        // Owner, type and planned date go in before the caller's fields, so a caller's field
        // naming one of them is set later and replaces the default.
        if (!status) status = bc->SetFieldValue(kOwnerIdField, GetLoginId().c_str(), 0, 0);
        if (!status) status = bc->SetFieldValue(kTypeField, type.c_str(), 0, 0);
        if (!status) status = bc->SetFieldValue(kPlannedField, date.c_str(), 0, 0);
        for (size_t i = 0; !status && i < fields.size(); ++i) {
            // A row may be shorter than fields: with three fields and two values, the third field
            // is set to an empty text.
            std::string value = i < row.size() ? row[i] : std::string();
            COVField* field = nullptr;
            // The field's own length sets the cut: at length 30, a value of 40 ASCII characters
            // keeps 27 and gains "...". A field the component does not know is left uncut, and
            // SetFieldValue then decides what happens to it.
            if (truncate && bc->GetFieldDef(fields[i], field)) value = OVShortenText(value, field->GetTextLength());
            status = bc->SetFieldValue(fields[i].c_str(), value.c_str(), 0, 0);
        }
        if (!status) status = bc->WriteRecord();
        if (status) source = bc;
    }
    NotifyEndLongOp();
    if (status) SetErrorMsg(status, nullptr, source);
    // Released only after SetErrorMsg, because source may be bo itself or a component obtained
    // from it.
    if (bo) bo->Release();
    if (!status) ClearErrorMsg();
    return status;
}

// Appends nine names and nine values, so entries already in the two arrays stay in front. A field
// that cannot be read becomes an empty value instead of an error, and the method returns 0 in
// every case.
uint16_t COVBusComp::FillActivityInfo(const std::string& first, const std::string& second, const std::string& third,
                                      CStringArray& names, CStringArray& values) {
    NotifyBeginLongOp();
    COVSysActObjDef* def = nullptr;
    GetSysActObjDef(def);
    // The definition holds field names, and member picks which one to read from the current
    // record. A null definition, an empty field name or a failed read gives an empty text; the
    // order of the tests keeps a null def from being used.
    auto read = [&](const std::string COVSysActObjDef::*member) {
        std::string value;
        if (def && !(def->*member).empty() && FieldValue(def->*member, value)) value.clear();
        return value;
    };
    // The order follows kActivityNames, not the parameters: second comes before first.
    const std::string entries[] = {second,
                                   first,
                                   read(&COVSysActObjDef::m_field1),
                                   read(&COVSysActObjDef::m_field3),
                                   read(&COVSysActObjDef::m_field4),
                                   read(&COVSysActObjDef::m_field6),
                                   read(&COVSysActObjDef::m_field7),
                                   read(&COVSysActObjDef::m_field8),
                                   third};
    for (size_t i = 0; i < std::size(entries); ++i) {
        names.push_back(GetLocalString(kActivityNames[i]));
        values.push_back(entries[i]);
    }
    NotifyEndLongOp();
    // Drops messages that failed field reads may have left, since those failures are not reported.
    ClearErrorMsg();
    return 0;
}

// Makes a correspondence record, then ties recipients and enclosures to it by its id, recipients
// first. The components come from busObj, while the values come from this component's current
// record or selection.
uint16_t COVBusComp::CreateCorrespondence(COVBusObj* busObj) {
    COVBusComp* correspondence = nullptr;
    if (uint16_t status = busObj->GetBusComp(kCorrespondenceBusComp, correspondence)) return SetStatus(status, busObj);
    if (uint16_t status = correspondence->Execute(0, 0, 0)) return SetStatus(status, correspondence);
    if (uint16_t status = correspondence->NewRecord(1, 0, nullptr)) return SetStatus(status, correspondence);
    std::string id;
    // The id is needed before any attaching, since each recipient or enclosure record stores it as
    // its link to the correspondence.
    if (uint16_t status = correspondence->GetIdValue(id)) return SetStatus(status, correspondence);
    // One record in the component named by busCompId per recipient or enclosure; done is set
    // when this component has no value to give, which ends the whole operation.
    bool done = false;
    auto attach = [&](uint16_t busCompId, const std::string& ownField, uint16_t idField) -> uint16_t {
        // With no field configured, this kind is skipped without setting done, so a missing
        // recipient field still lets the enclosures be attached.
        if (ownField.empty()) return 0;
        COVBusComp* target = nullptr;
        if (uint16_t status = busObj->GetBusComp(busCompId, target)) return SetStatus(status, busObj);
        if (uint16_t status = target->Execute(1, 1, 0)) return SetStatus(status, target);
        // The Id field names every selected record; any other field this record's value.
        CStringArray values;
        if (ownField == GetLocalString(OVSTR_ID_FIELD)) {
            std::string selected;
            // The argument 1 starts the enumeration and 0 continues it. The ids are gathered to
            // the end before the first record is created; with nothing selected, no record is made
            // and done stays false.
            for (int more = EnumAllSelections(1, selected); more; more = EnumAllSelections(0, selected))
                values.push_back(selected);
        } else {
            std::string value;
            // A failed read and an empty value are treated alike: status 0 with done set. For
            // recipients this also leaves out the enclosures, and the correspondence record made
            // above remains.
            if (FieldValue(ownField, value) || value.empty()) {
                done = true;
                return 0;
            }
            values.push_back(value);
        }
        for (const std::string& value : values) {
            uint16_t status = target->NewRecord(1, 0, nullptr);
            if (!status) status = target->SetFieldValue(kCorrespondenceIdField, id.c_str(), 0, 0);
            if (!status) status = target->SetFieldValue(idField, value.c_str(), 0, 0);
            if (!status) status = target->WriteRecord();
            // SetStatus has already recorded the message here, so callers of attach return its
            // status unchanged.
            if (status) return SetStatus(status, target);
        }
        return 0;
    };
    std::string recipientField, enclosureField;
    GetRecipientId(recipientField);
    GetEnclosureId(enclosureField);
    if (uint16_t status = attach(kRecipientBusComp, recipientField, kRecipientIdField)) return status;
    if (!done)
        if (uint16_t status = attach(kEnclosureBusComp, enclosureField, kEnclosureIdField)) return status;
    ClearErrorMsg();
    return 0;
}
