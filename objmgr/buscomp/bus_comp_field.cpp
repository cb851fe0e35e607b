// Field values of a business component: reading them as text, typed and in display form,
// setting them, and the rules that make a record or one field read-only.
#include <memory>
#include <optional>
#include <set>

#include "common/datum.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/udf_applet.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/bus_comp_short_read.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/om_messages.h"
#include "platform/core/short_copy.h"
#include "objmgr/buscomp/undo.h"

namespace {

// Reads and sets the fields of the current record. A read as text tries a kept value, then
// ReadFieldValue, which asks the script before the record; typed and formatted reads build on that
// text. The setters for datums and formatted text convert and end in the text version of
// SetFieldValue, which checks, starts the record's update, stores and notifies. UpdateRecord must
// succeed before a first change is stored, and m_bCommitPending then spares later changes that
// step. Fields used as flags count as set only when they hold exactly this value.
constexpr const char* kFlagOn = "Y";

using omguard::ErrorLock;

}  // namespace

// --- Reading ------------------------------------------------------------------------------------------

uint16_t COVBusComp::FieldValue(const std::string& name, std::string& value) {
    // A null answer means no value is at hand, and the full path through ReadFieldValue decides.
    const std::string* held = KeptFieldValue(name);
    if (!held) [[unlikely]]
        return ReadFieldValue(name, value);
    // In place without a call where the value is short and the caller's string holds it: as it
    // is, or lengthened within its capacity (values of different lengths read into one string).
    const size_t n = held->size();
    if (n > kOVShortBytes) return AssignValue(value, *held);
    if (n > value.size()) {
        // The string is lengthened by kOVShortBytes only when its capacity already covers that, so
        // append does not reallocate. Since n is at most kOVShortBytes, the string is then long
        // enough for the copy.
        if (value.size() + kOVShortBytes > value.capacity()) return AssignValue(value, *held);
        static constexpr char kRoom[kOVShortBytes] = {};
        value.append(kRoom, kOVShortBytes);
    }
    OVCopyShort(value.data(), held->data(), n);
    // Cuts what is left of a longer old value: reading Open into a string that held Pending has n
    // = 4, and erase(4) drops the last three characters.
    value.erase(n);
    return 0;
}

// Reads in a fixed order: the current record is checked, the script gets its say, and then the
// record's own value is taken, by the short way where the class allows it.
uint16_t COVBusComp::ReadFieldValue(const std::string& name, std::string& value) {
    if (!HasCurrentRecord()) {
        value.clear();
        return CheckActiveRow();
    }
    // Without a script peer no event is delivered.
    if (m_pELImpl) {
        value.clear();
        // Refused is the answer of a script that supplied the value itself, so value is kept and
        // the error cleared. Other statuses are real errors and end the read.
        if (uint16_t status = EventPreGetFieldValue(name, value)) {
            if (status != OVMSG_SCRIPT_REFUSED) return status;
            ClearErrorMsg();
            return 0;
        }
    }
    // Every reading of the record's value sets the whole value (so the old one may take the new in place).
    COVRecord* record = m_arrRowCache[m_nActiveRow];
    // A component of this class itself takes SqlFieldValue's short way here, without its call.
    if (const std::type_info& type = typeid(*this); &type != m_pReadsClass) {
        // The class is compared once and the answer kept, so later reads cost one pointer
        // comparison. A derived class gets false and goes through SqlFieldValue.
        m_pReadsClass = &type;
        m_bOwnReads = type == typeid(COVBusComp);
    }
    // Stays null while a peer is attached, because a short read would leave out the pre-get event.
    m_pShortReadsClass = m_bOwnReads && !m_pELImpl ? m_pReadsClass : nullptr;
    if (m_bOwnReads)
        if (const std::string* held = ShortFieldValue(record, name)) {
            if (!OVAssignInPlace(value, *held)) return AssignValue(value, *held);
            return 0;
        }
    return SqlFieldValue(record, name, value);
}

// Reads the text and parses it by the rules of the field's own datum class, even when the caller
// passed a datum of another class.
uint16_t COVBusComp::FieldValue(const std::string& name, COVDatum& value) {
    value.SetAsString(nullptr);
    std::string text;
    if (uint16_t status = FieldValue(name, text)) return status;
    COVField* field = nullptr;
    std::unique_ptr<COVDatum> temporary;
    COVDatum* used = &value;
    if (GetFieldDef(name, field)) {
        // If the classes differ, the text is parsed into a temporary datum of the field's class
        // and copied to the caller's at the end. If they match, the caller's datum is prepared by
        // the field and used directly.
        if (field->GetDatumClass() != value.GetRuntimeClass()) {
            temporary.reset(field->GetDatum());
            if (temporary) used = temporary.get();
        } else {
            field->InitDatum(&value);
        }
    }
    if (uint16_t status = used->SetAsString(text.c_str())) return SetStatus(status, used);
    // Only a field names the companions of an amount: the code and the exchange date.
    if (auto* currency = dynamic_cast<COVCurrency*>(used); currency && field) {
        std::string code;
        COVField* companion = nullptr;
        if (GetFieldDef(field->GetCurrCodeField(), companion)) FieldValue(field->GetCurrCodeField(), code);
        currency->SetCurrency(code.c_str());
        // The text is set a second time because the first SetAsString ran before the currency code
        // was known.
        currency->SetAsString(text.c_str());
        COVDate date;
        if (GetFieldDef(field->GetExchDateField(), companion)) FieldValue(field->GetExchDateField(), date);
        currency->SetExchangeDate(date);
    }
    if (temporary)
        if (uint16_t status = value.Copy(*temporary)) return SetStatus(status, &value);
    return SetStatus(0, nullptr);
}

// A name without a field definition, or a field without a datum, falls back to the plain text and
// the format is not applied.
uint16_t COVBusComp::GetFormattedValue(const std::string& name, std::string& out, const char* format) {
    out.clear();
    COVField* field = nullptr;
    if (!GetFieldDef(name, field)) return FieldValue(name, out);
    std::unique_ptr<COVDatum> datum(field->GetDatum());
    if (!datum) return FieldValue(name, out);
    if (uint16_t status = FieldValue(name, *datum)) return status;
    datum->GetAsFormattedString(out, format);
    return 0;
}

// Reads from any given record, not just the current one, so it takes the value through
// SqlFieldValue and leaves the kept values of FieldValue aside.
uint16_t COVBusComp::GetRecFieldValue(COVRecord* record, const std::string& name, std::string& out, int formatted) {
    struct Reading {
        COVRecord*& slot;
        ~Reading() { slot = nullptr; }
    } reading{m_pRecordBeingRead};
    // The guard above sets this back to null on each return, so the pointer does not outlast the
    // read.
    m_pRecordBeingRead = record;
    out.clear();
    // A script may supply the value (27052); its error is the read's.
    uint16_t event = EventPreGetFieldValue(name, out);
    if (event == OVMSG_SCRIPT_REFUSED) {
        ClearErrorMsg();
    } else if (event) {
        out.clear();
        return event;
    } else if (uint16_t status = SqlFieldValue(record, name, out)) {
        return status;
    }
    if (!formatted) return 0;
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(name, field)) return status;
    COVDatum* datum = nullptr;
    // The datum comes from the model and is not freed here, unlike the one GetFormattedValue gets
    // from the field.
    if (uint16_t status = m_pModel->GetFormatDatum(field, datum)) return SetStatus(status, m_pModel);
    if (uint16_t status = datum->SetAsString(out.c_str())) return SetStatus(status, datum);
    if (auto* currency = dynamic_cast<COVCurrency*>(datum)) {
        std::string code;
        std::string dateText;
        COVField* companion = nullptr;
        if (GetFieldDef(field->GetCurrCodeField(), companion))
            GetRecFieldValue(record, field->GetCurrCodeField(), code, 0);
        if (GetFieldDef(field->GetExchDateField(), companion))
            GetRecFieldValue(record, field->GetExchDateField(), dateText, 0);
        currency->SetCurrency(code.c_str());
        currency->SetAsString(out.c_str());
        COVDateTime date;
        // The exchange date is parsed as a date with time and then copied into a COVDate, the type
        // handed to SetExchangeDate.
        date.SetAsString(dateText.c_str());
        COVDate day;
        day.Copy(date);
        currency->SetExchangeDate(day);
        // The nested reads of the code and the date use the same slot, and their guards have set
        // it to null. It must point to this record again for the formatting below.
        m_pRecordBeingRead = record;
    }
    datum->GetAsFormattedString(out, field->GetDisplayFormat().empty() ? nullptr : field->GetDisplayFormat().c_str());
    return SetStatus(0, nullptr);
}

uint16_t COVBusComp::EvalFieldExpr(std::string& expression) {
    return SetStatus(m_pSqlObj->EvalFieldExpr(nullptr, nullptr, expression), m_pSqlObj);
}

uint16_t COVBusComp::ActivateField(const std::string& name, const std::string& displayName,
                                   const std::string& displayFormat) {
    COVField* field = nullptr;
    if (GetFieldDef(name, field)) {
        field->SetDisplayName(displayName);
        field->SetDisplayFormat(displayFormat);
        // An inactive field makes the pending record be written before it is activated. If that
        // write fails, the method returns and the field is not activated, though its display name
        // and format are already changed.
        if (field->IsInactive(4))
            if (uint16_t status = WriteRecord()) return status;
    }
    return SqlActivateField(name.c_str());
}

namespace {

// Activates what applets show on one component; an applet reached again through a detail or
// new-record applet is skipped, so a cycle of applet names ends.
class AppletActivation {
public:
    explicit AppletActivation(COVBusComp& bc) : m_bc(bc) {}
    void Control(COVUdfField* control) {
        if (!control) return;
        if (!control->m_fieldName.empty())
            m_bc.ActivateField(control->m_fieldName, control->m_caption, control->m_displayFormat);
        if (!control->m_detailApplet.empty()) Named(control->m_detailApplet);
    }
    void Applet(COVUdfFrame* applet) {
        // The applet is marked before its controls are walked. Marking it afterwards would let two
        // applets that name each other recurse without end.
        if (!applet || !m_seen.insert(applet).second) return;
        for (const auto& control : applet->m_controls) Control(control.get());
        for (const auto& column : applet->m_listColumns) Control(column.get());
        if (!applet->m_newRecordApplet.empty() && m_bc.CanInsert(0)) Named(applet->m_newRecordApplet);
        for (const auto& drilldown : applet->m_drilldowns)
            for (const auto& destination : drilldown->m_dynDestinations)
                if (!destination->m_fieldName.empty()) m_bc.ActivateField(destination->m_fieldName, "", "");
        for (const std::string& name : applet->m_toggleFields)
            if (!name.empty()) m_bc.ActivateField(name, "", "");
    }

private:
    // A name the model cannot resolve is skipped, and the model's error is cleared so that it is
    // not taken for the result of a later call.
    void Named(const std::string& name) {
        COVUdfFrame* applet = nullptr;
        if (m_bc.GetModel()->GetFrameDef(name, applet) == 0 && applet)
            Applet(applet);
        else
            m_bc.GetModel()->ClearErrorMsg();
    }

    COVBusComp& m_bc;
    std::set<const COVUdfFrame*> m_seen;
};

}  // namespace

// Each call makes its own walker with an empty set of seen applets, so an applet met in an earlier
// call is walked again.
void COVBusComp::ActivateField(COVUdfField* control) { AppletActivation(*this).Control(control); }

void COVBusComp::ActivateFields(COVUdfFrame* applet) { AppletActivation(*this).Applet(applet); }

// --- Read-only rules of the user properties -------------------------------------------------------------

int COVBusComp::IsBCReadOnlyFieldSet() {
    std::string flagField;
    if (!HasBCReadOnlyField(flagField)) return 0;
    std::string value;
    ErrorLock lock(*this);
    // A flag field that cannot be read counts as not set, so a failed read does not make the
    // component read-only.
    return FieldValue(flagField, value) == 0 && value == kFlagOn ? 1 : 0;
}

int COVBusComp::IsFieldReadOnlyFieldSet(const std::string& field) {
    std::string flagField;
    if (!HasFieldReadOnlyField(field, flagField)) return 0;
    std::string value;
    ErrorLock lock(*this);
    return FieldValue(flagField, value) == 0 && value == kFlagOn ? 1 : 0;
}

int COVBusComp::IsParentReadOnlyFieldSet() {
    std::string property;
    if (!m_pSqlObj || !HasParentReadOnlyField(property)) return 0;
    // The property is split at its first dot: Account.Locked gives the component Account and the
    // field Locked. Without a dot the rule does not apply.
    const size_t dot = property.find('.');
    if (dot == std::string::npos) return 0;
    // The record may be null here: the parent's value is asked for even when this component has no
    // active row.
    COVRecord* record = m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size())
                            ? m_arrRowCache[m_nActiveRow]
                            : nullptr;
    std::string value;
    int found = 0;
    if (m_pSqlObj->GetParentFieldValue(record, property.substr(0, dot), property.substr(dot + 1), value, found)) {
        m_pSqlObj->ClearErrorMsg();
        return 0;
    }
    return found && value == kFlagOn ? 1 : 0;
}

// --- Setting ------------------------------------------------------------------------------------------

void COVBusComp::SetCommitPending(int pending) {
    // A change that is no longer pending was written or given up: what it replaced stays.
    if (!pending) m_arrReplacedAssocs.clear();
    m_bCommitPending = pending;
    NotifyStateChanged("bCommitPending", pending);
}

uint16_t COVBusComp::SetFieldValue(const char* fieldName, const char* value, int noValidate, int noMvgUpdate) {
    const std::string name = fieldName ? fieldName : "";
    if (uint16_t status = CheckActiveRow()) return status;
    COVField* field = nullptr;
    if (uint16_t status = ValidateFieldDef(name, field)) return status;
    std::string current;
    if (uint16_t status = FieldValue(name, current)) return status;
    std::string cut = value ? value : "";
    CutTrailingBlanks(cut);
    // An unchanged value starts no update and raises no script event. Listeners are still
    // notified, so a control holding the typed text, perhaps with trailing blanks, can show the
    // stored value.
    if (field->AreValuesEqual(current, cut)) {
        NotifyNewData(name.c_str());
        return SetStatus(0, nullptr);
    }
    std::optional<COVUndoRecording> undo;
    int handled = 0;  // a pick list or an association stored the value and its companions
    // The steps run in a lambda so that each early return meets the same failure handling below.
    // The undo recording lives outside it and is committed only after all of them succeed.
    uint16_t status = [&]() -> uint16_t {
        // The script sees the text as the caller gave it; the steps after it work on the value
        // without trailing blanks.
        if (uint16_t event = EventPreSetFieldValue(name, value ? value : "")) return event;
        // Outside admin mode this one field may be changed only by the login that the record's
        // owner field names.
        if (!m_bAdminMode && !m_pSqlBCDef->m_ownerOnlyField.empty() && m_pSqlBCDef->m_ownerOnlyField == name) {
            std::string owner;
            if (uint16_t read = FieldValue(m_pSqlBCDef->m_ownerField, owner)) return read;
            if (owner != GetLoginId()) return Fail(OVMSG_OWNER_ONLY_FIELD);
        }
        if (!noValidate) {
            if (field->IsReadOnly()) return Fail(OVMSG_FIELD_READ_ONLY, {field->GetErrorName()});
            // When the pick list has stored the value, the lambda ends with success here. The undo
            // recording, UpdateRecord and the direct store below are skipped, and so is the
            // notification after it.
            if (uint16_t pick = ValidatePickValue(name, cut, handled); pick || handled) return handled ? 0 : pick;
            if (uint16_t assoc = ValidateAssocValue(name, cut, handled); assoc || handled) return handled ? 0 : assoc;
        }
        if (name != GetLocalString(OVSTR_PRIMARY_FLAG_FIELD))
            undo.emplace(*this, [&] { return new COVUndoUpdate(this, name); });
        if (m_pDeferDelRecord)
            if (uint16_t write = WriteRecord()) return write;
        // The first change to a record starts its update; the next ones find the flag set and go
        // straight to the store.
        if (!m_bCommitPending)
            if (uint16_t update = UpdateRecord()) return update;
        if (uint16_t set = SqlSetFieldValue(name.c_str(), cut.c_str())) return set;
        std::string id;
        if (uint16_t read = GetIdValue(id)) return read;
        if (!noMvgUpdate)
            if (uint16_t upkeep = UpdateMvgLinks(name, cut, id)) return upkeep;
        OnSetFieldValue(name);
        return EventSetFieldValue(name);
    }();
    if (status) {
        // A failed step may have left no active row, so the row is checked before listeners are
        // told to read the field again and drop the rejected text.
        if (m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size())) {
            ErrorLock lock(*this);
            NotifyNewData(name.c_str());
        }
        return status;
    }
    if (!handled) NotifyNewData(name.c_str());
    if (undo) undo->Commit();
    return SetStatus(0, nullptr);
}

// Adds a length check that the text version does not make itself. An empty value or a call without
// validation goes straight on.
uint16_t COVBusComp::SetFieldValue(const char* fieldName, COVDatum& value, int noValidate, int noMvgUpdate) {
    std::string text;
    value.GetAsString(text);
    if (noValidate || text.empty()) return SetFieldValue(fieldName, text.c_str(), noValidate, noMvgUpdate);
    if (uint16_t status = CheckActiveRow()) return status;
    COVField* field = nullptr;
    const std::string name = fieldName ? fieldName : "";
    if (uint16_t status = ValidateFieldDef(name, field)) return status;
    // With a text length of 30, a text of 30 passes and one of 31 is refused before anything is
    // changed.
    if (text.size() > static_cast<size_t>(field->GetTextLength()))
        return Fail(OVMSG_VALUE_TOO_LONG, {name, std::to_string(field->GetTextLength())});
    return SetFieldValue(fieldName, text.c_str(), noValidate, noMvgUpdate);
}

uint16_t COVBusComp::SetFormattedValue(const char* fieldName, const char* text, const char* format, int, int) {
    COVField* field = nullptr;
    if (!GetFieldDef(fieldName ? fieldName : "", field)) return SetFieldValue(fieldName, text, 0, 0);
    std::unique_ptr<COVDatum> datum(field->GetDatum());
    if (!datum) return SetFieldValue(fieldName, text, 0, 0);
    // The typed text is parsed with the display format first, so bad input fails here and the
    // record is untouched. The datum overload then applies its length check to the result.
    if (uint16_t status = datum->SetAsFormattedString(text, format)) return SetStatus(status, datum.get());
    return SetFieldValue(fieldName, *datum, 0, 0);
}

uint16_t COVBusComp::OnSetFieldValue(const std::string& field) {
    // A new primary affects more than this field, so the notification that follows names no field,
    // and the long-operation calls bracket the whole.
    if (field == GetLocalString(OVSTR_PRIMARY_FLAG_FIELD)) {
        NotifyBeginLongOp();
        NotifyNewPrimary();
        NotifyNewData();
        NotifyEndLongOp();
    }
    const COVSqlBCDef& def = *m_pSqlBCDef;
    if (def.m_rowStatusField.empty() || !def.m_visMVLink.empty()) return 0;
    const std::string* ownerField = nullptr;
    const std::string* ownerValue = nullptr;
    // The position field takes precedence: where one is defined, a change to the owner field does
    // not touch the row status.
    if (!def.m_positionField.empty()) {
        if (field == def.m_positionField) ownerField = &def.m_positionField, ownerValue = &GetPositionId();
    } else if (!def.m_ownerField.empty() && field == def.m_ownerField) {
        ownerField = &def.m_ownerField, ownerValue = &GetLoginId();
    }
    if (!ownerField) return 0;
    std::string value;
    if (uint16_t status = FieldValue(*ownerField, value)) return status;
    // If the login is A1 and the owner is set to B2, the row status becomes Y; setting it to A1
    // leaves the status as it was. The store goes directly to SqlSetFieldValue, so it neither
    // raises script events nor comes back through SetFieldValue.
    if (value == *ownerValue) return 0;
    return SqlSetFieldValue(def.m_rowStatusField.c_str(), kFlagOn);
}

uint16_t COVBusComp::UpdateRecord() {
    if (uint16_t status = CheckExecuted()) return status;
    if (!CanUpdate(1)) return Fail(OVMSG_CANNOT_UPDATE);
    // The master's update starts before this one, so a refusal there stops the change early. The
    // test against this keeps a component that is its own master from recursing without end.
    if (m_nType == 2 && m_pMaster && m_pMaster != this && !m_pMaster->IsCommitPending())
        if (uint16_t status = m_pMaster->UpdateRecord()) return SetStatus(status, m_pMaster);
    if (uint16_t status = WriteRecord()) return status;
    // The row is checked after the write and right before the cache is indexed, because writing
    // may change which row is active.
    if (uint16_t status = CheckActiveRow()) return status;
    if (uint16_t status = SqlUpdateRecord(m_arrRowCache[m_nActiveRow])) return status;
    // Set only after SqlUpdateRecord succeeds. Set earlier, a failed start would make the next
    // SetFieldValue skip UpdateRecord and store into a record that is not being updated.
    SetCommitPending(1);
    m_nRedoRecordAction = 0;
    return SetStatus(0, nullptr);
}
