// COVBusComp, the live record set of one repository business component: the rows of its last
// query, the current row, the pending change, and the components around it (business object,
// parent and children, pick lists, multi-value groups, association list). It is the base class of
// every business component; plug-ins derive from it and override its virtual operations, which
// keep a fixed order because plug-ins override them by position.
//
// A component is made by class name (COVModel::ConstructBusComp) and completed by SqlCreate,
// which takes an SQL object of its definition; it is reference counted and deletes itself at the
// last Release. Every access to the SQL object goes through the protected Sql* operations, so a
// component whose rows come from elsewhere overrides those and keeps the behaviour above them.
//
// The operations of record navigation, work sets, selection, editing, pick lists, groups,
// bookmarks and scripts come with their own work; until then the base class answers them with
// 0xFFFF ("not supported by this kind of component"), the status a plug-in component gives for
// an operation it does not offer.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "datamgr/repository/ov_object.h"
#include "datamgr/sql/record.h"
#include "objmgr/buscomp/field_reads.h"
#include "objmgr/buscomp/selected_ids.h"
#include "objmgr/om_messages.h"

class COVAssocList;
class COVBCBookmark;
class COVBusCompNotify;
class COVBusObj;
class COVCachedUpdArray;
class COVDatum;
class COVELBusCompIface;
class COVELBusCompImpl;
class COVField;
class COVImportObjDef;
class COVLinkDef;
class COVModel;
class COVMVLinkDef;
class COVPagerObjDef;
class COVPickListDef;
class COVPickMapDef;
class COVPropertySet;
class COVReportDef;
class COVSqlBCDef;
class COVSqlField;
class COVSqlFieldDef;
class COVSqlObj;
class COVSysActObjDef;
class COVTCBusCompState;
class COVUdfField;
class COVUdfFrame;
class COVUndo;
class COVUndoAction;

using CMapStringToString = std::map<std::string, std::string>;

// Answer of an operation this kind of component does not support.
inline constexpr uint16_t OVSTAT_NOT_SUPPORTED = 0xFFFF;

// One registration: an observer and its window onto the row cache.
class COVNotifyInfo {
public:
    virtual ~COVNotifyInfo() = default;
    uint16_t m_nBeginRow = 0;
    uint16_t m_nCurRow = 0;
    COVBusCompNotify* m_pNotify = nullptr;
    uint16_t m_nWorkSetSize = 1;
};

class COVBusComp : public COVObject {
    OV_DECLARE_DYNCREATE(COVBusComp)
    friend class COVBusObj;
    friend class COVBCState;
    friend class COVAssocList;
    friend class COVExport;

public:
    COVBusComp();
    COVBusComp(const COVBusComp&) = delete;
    COVBusComp& operator=(const COVBusComp&) = delete;

protected:
    // Normally reached through Release.
    ~COVBusComp() override;

public:
    // --- Public virtual operations, in their fixed order -------------------------------------
    virtual uint16_t AssocCurrentRow(int before);
    virtual uint16_t AssocSelection(int before);
    virtual int CanAggregate();
    virtual int CanAssociate();
    virtual int CanDeferDelete();
    virtual int CanDelete();
    virtual int CanInsert(int strict);
    virtual int CanInvokeMethod(const char* name);
    virtual int CanMergeRecords();
    virtual int CanQuery();
    virtual int CanSearch(const char* field);
    virtual int CanSetActiveRow(int workSet, int row);
    virtual int CanSetPredefQuery();
    virtual int CanSetPrimary(const char* mvLinkName);
    virtual int CanSort(const char* field);
    virtual int CanUpdate(const char* field);
    virtual int CanUpdate(int strict);
    virtual uint16_t CreateBookmark(COVBCBookmark*& bookmark, int withChildren);
    virtual uint16_t CreateCorrespondence(COVBusObj* busObj);
    virtual uint16_t DeleteAttachmentFile(const char* name);
    virtual void DisableNotify();
    virtual void EmptyFieldList();
    virtual void EnableNotify();
    virtual int EnumFields(int first, std::string& name, COVField*& field);
    virtual uint16_t ExportReportData(const char* recordId, COVReportDef* report, int requery,
                                      std::map<std::string, COVBusComp*>* subReports);
    virtual uint16_t Find(const char* field, const char* value);
    virtual uint16_t GenerateActivities(const char* busObjName, const char* busCompName, CStringArray& fields,
                                        std::vector<CStringArray>& rows, int execute, int truncate);
    virtual void GetBaseBusComp(COVBusComp*& base);
    virtual void GetLinkDef(COVLinkDef*& link);
    virtual void GetMasterBusComp(COVBusComp*& master);
    virtual uint16_t GetMVGName(const char* field, std::string& name);
    virtual uint16_t GetMvgBusComp(const char* field, COVBusComp*& group, int position);
    virtual int GetMaxCursorSize();
    virtual void GetParentBusComp(COVBusComp*& parent);
    virtual uint16_t GetPickList(const char* field, COVBusComp*& pick);
    virtual void GetSqlObj(COVSqlObj*& sqlObj);
    virtual uint16_t GotoBookmark(COVPropertySet* bookmark, int ignoreContext, int withChildren);
    virtual uint16_t GotoBookmark(COVBCBookmark* bookmark, int ignoreContext, int withChildren);
    virtual int HasDiscardedResults();
    virtual int HasPickList(const char* field);
    virtual int IsChildUpdateDisabled(const char* childName);
    virtual int IsCommitPending();
    virtual int IsNewRecordPending();
    virtual int IsNotifyEnabled();
    virtual int IsPositionDependent();
    virtual void NotifyBeginLongOp();
    virtual void NotifyEndLongOp();
    virtual void NotifyExecute();
    virtual void NotifyGeneric(const char* name, const CStringArray& args);
    virtual void NotifyLongOpProgress(const char* text);
    virtual void NotifyNewActiveField(const char* field);
    virtual void NotifyNewData(const char* field);
    virtual void NotifyNewData();
    virtual void NotifyNewRecordData();
    virtual uint16_t NotifyNewRecordDataWS();
    virtual uint16_t OnActiveRowChanged();
    virtual uint16_t OnAddAssociation(int before);
    virtual uint16_t OnDeleteRecord();
    virtual uint16_t OnExecute();
    virtual uint16_t OnGetAssocList(COVAssocList* list);
    virtual uint16_t OnGetPickList(COVBusComp* pick);
    virtual uint16_t OnSetFieldValue(const std::string& field);
    virtual uint16_t OnNewRecord(int before);
    virtual uint16_t OnPrimarySet(const char* mvLinkName, std::string& oldId, std::string& newId);
    virtual uint16_t OnWriteRecord();
    virtual uint16_t PickCurrentRow();
    virtual uint16_t PickNoRow();
    virtual uint16_t SetViewMode(uint16_t mode, int execute);
    virtual uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj);
    virtual uint16_t SqlCreateAssocList(COVSqlBCDef* def, COVBusObj* busObj);
    virtual uint16_t SqlSetLinkSpec(const char* linkName, const char* value, CMapStringToString* values, int flag);
    virtual uint16_t VerifyCanDelete(int& can);

protected:
    // --- Protected virtual operations, in their fixed order ----------------------------------
    virtual uint16_t CheckSpecialPickValue(std::string& value, int& special);
    virtual uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result);
    virtual void NotifyBeginQuery();
    virtual void NotifyChangeSelection();
    virtual void NotifyDeleteRecord(int phase, int rowsKept);
    virtual void NotifyDeleteWorkSet(uint16_t row, COVRecord* record);
    virtual void NotifyDestroy();
    virtual void NotifyEndQuery();
    virtual void NotifyInfo();
    virtual void NotifyInsertWorkSet(uint16_t row, COVRecord* record);
    virtual void NotifyNewActiveRow();
    virtual void NotifyNewDataWS(const char* field);
    virtual void NotifyNewFieldList();
    virtual void NotifyNewPrimary();
    virtual void NotifyNewRecord(int before);
    virtual void NotifyNewQuerySpec(const char* field);
    virtual void NotifyNewQuerySpec();
    virtual void NotifyNewSelection(int selected);
    virtual void NotifyNewSelIds();
    virtual void NotifyScrollData(int forward);
    virtual void NotifySelModeChange(int multiSelect);
    virtual void NotifyStateChanged(const char* name, int value);
    virtual void RegInternalFields();
    virtual uint16_t SqlActivateField(const char* field);
    virtual uint16_t SqlAddAssociation(COVRecord* record, COVRecord* associated, int flag);
    virtual uint16_t SqlBeginCachedUpdates();
    virtual void SqlCheckActivation(int& needed);
    virtual void SqlClearLocateSpec();
    virtual uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before);
    virtual uint16_t SqlCurrentRecord(COVRecord* record);
    virtual uint16_t SqlDeactivateFields();
    virtual uint16_t SqlDeleteRecord(COVRecord* record);
    virtual uint16_t SqlDeleteDependents(const std::string& id);
    virtual uint16_t SqlEnd(COVRecord* record);
    virtual uint16_t SqlEndCachedUpdates(int commit);
    virtual int SqlEnumNamedSearches(int first, std::string& name, std::string& spec, int& system,
                                     std::string& position);
    virtual int SqlEnumPrimeKeyFields(int first, int activeOnly, COVSqlField*& field);
    virtual uint16_t SqlExecute(int noQuery, int forwardOnly, int ignoreMaxCursorSize);
    virtual uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value);
    virtual uint16_t SqlGetAggregateBC(const char* name, COVBusComp*& busComp);
    virtual uint16_t SqlGetAggregateSpec(CStringArray& spec);
    virtual uint16_t SqlGetAssocObj(COVSqlObj*& assoc);
    virtual void SqlGetMvgVisibilityId(std::string& id);
    virtual uint16_t SqlGetIdValue(COVRecord* record, std::string& id);
    virtual uint16_t SqlGetLinkFldVals(COVRecord* record, CMapStringToString& values);
    virtual void SqlGetNamedSearch(const char* name, std::string& spec);
    virtual int SqlGetNumRows(long& rows);
    virtual uint16_t SqlGetRowNum(COVRecord* record, long& rowNumber);
    virtual uint16_t SqlGetSearchSpec(const char* field, std::string& spec, int option);
    virtual uint16_t SqlGetSearchSpec(std::string& spec);
    virtual void SqlGetSortSpec(std::string& spec);
    virtual int SqlHasAssocList();
    virtual int SqlHasIdValue(const char* id);
    virtual uint16_t SqlHome(COVRecord* record);
    virtual int SqlIsPositionDependent(int calculatedOnly);
    virtual int SqlIsQBEAvailable();
    virtual uint16_t SqlLocate(COVRecord* record);
    virtual uint16_t SqlLocateNext(COVRecord* record);
    virtual uint16_t SqlMergeRecords(COVRecord* survivor, const CStringArray& ids);
    virtual uint16_t SqlNewRecord(COVRecord* record, int before, const char* id);
    virtual uint16_t SqlNextRecord(COVRecord* record);
    virtual uint16_t SqlPositionById(std::string& id, COVRecord* record);
    virtual uint16_t SqlPositionByRowNum(long rowNumber, COVRecord* record);
    virtual uint16_t SqlPositionOnRec(COVRecord* record);
    virtual uint16_t SqlPriorRecord(COVRecord* record);
    virtual uint16_t SqlRedoRecord();
    virtual uint16_t SqlSetAdminMode(int mode);
    virtual uint16_t SqlSetAggregateSpec(const char* spec);
    virtual uint16_t SqlSetEmptyLocateSpec(const char* field);
    virtual uint16_t SqlSetForwardOnlyMode();
    virtual uint16_t SqlSetFieldValue(const char* field, const char* value);
    virtual uint16_t SqlSetLocateSpec(const char* field, const char* value);
    virtual uint16_t SqlSetLinkFldVals(CMapStringToString* values);
    virtual void SqlSetMvgVisibilityId(const char* id);
    virtual uint16_t SqlSetNamedSearch(const char* name, const char* spec, int system);
    virtual uint16_t SqlSetSearchSpec(const char* field, const char* spec, int option);
    virtual uint16_t SqlSetSearchSpec(const char* spec);
    virtual uint16_t SqlSetSortSpec(const char* spec, int force);
    virtual uint16_t SqlSetUpdated(COVRecord* record);
    virtual uint16_t SqlSetViewMode(uint16_t mode);
    virtual uint16_t SqlSetWorkSetSize();
    virtual uint16_t SqlUndoQuery();
    virtual uint16_t SqlUndoRecord();
    virtual uint16_t SqlUpdateRecord(COVRecord* record);
    virtual uint16_t SqlWriteRecord();

public:
    // --- Lifetime -------------------------------------------------------------------------------
    void AddRef() { ++m_nRefCount; }
    // At 0 the component deletes itself.
    void Release();
    int GetRefCount() const { return m_nRefCount; }
    // Loads the component's script into the configured Basic engine through the component's
    // script peer (made here when there is none); without scripting in the configuration a
    // success that does nothing. 0xFFFF without an engine of the configured kind or its peer.
    uint16_t SetupScript();
    COVELBusCompImpl* GetELImpl() const { return m_pELImpl; }
    // Attaches (or with null detaches) the script peer: every event may have a handler again
    // (attached) or none (detached).
    void SetELImpl(COVELBusCompImpl* impl);
    // The engines changed: every event may have a handler again.
    void ELMechChanged();
    // The record buffer, or the observer's registration (-1 for none), being read while a field
    // read's script event runs.
    COVRecord* GetRecordBeingRead() const { return m_pRecordBeingRead; }
    int GetWSReadRegistration() const { return m_nWSReadRegistration; }

    // --- Relations and definition ----------------------------------------------------------------
    const std::string& GetName() const { return m_strName; }
    COVBusObj* GetBusObj() const { return m_pBusObj; }
    void GetBusObj(COVBusObj*& busObj) const { busObj = m_pBusObj; }
    void ClearBusObj() { m_pBusObj = nullptr; }
    COVModel* GetModel() const { return m_pModel; }
    uint16_t GetBusCompType() const { return m_nType; }
    COVSqlBCDef* GetSqlBCDef() const { return m_pSqlBCDef; }
    void SetParentBusComp(COVBusComp* parent) { m_pParent = parent; }
    // With set, stores active; with recurse, every child gets (active, 1, 1).
    void SetActiveState(int active, int set, int recurse);
    int IsActivated() const { return m_bActive; }
    int HasParent() const { return m_pParent ? 1 : 0; }
    // Records child under its name (a business object wires its components this way).
    void AddChild(COVBusComp* child);
    void RemoveChild(const COVBusComp* child);
    int GetLinkSrcFieldName(std::string& name);
    void GetEnclosureId(std::string& text) const;
    void GetRecipientId(std::string& text) const;
    const std::string& GetTransLangFieldName() const;
    const std::string& GetLoginName() const;
    const std::string& GetPositionName() const;
    void GetImportObjDef(COVImportObjDef*& def);
    void GetPagerObjDef(COVPagerObjDef*& def);
    void GetSysActObjDef(COVSysActObjDef*& def);
    // Appends the nine names and values of an activity about the current record: second, first,
    // the six fields the system activity definition names (empty when not named or unread),
    // third. Always 0.
    uint16_t FillActivityInfo(const std::string& first, const std::string& second, const std::string& third,
                              CStringArray& names, CStringArray& values);
    int GetUserProperty(const std::string& name, std::string& value) const;
    // restart non-zero starts again; both texts empty and 0 at the end.
    int EnumUserProps(int first, std::string& name, std::string& value, std::string& position) const;
    int GetFieldUserProperty(const std::string& field, const std::string& name, std::string& value) const;
    int EnumFieldUserProps(int first, const std::string& field, std::string& name, std::string& value,
                           std::string& position) const;
    int GetFieldDef(const std::string& name, COVField*& field) const;
    int GetFieldDef(uint16_t nameId, COVField*& field) const { return GetFieldDef(GetLocalString(nameId), field); }
    int GetNumFields() const { return static_cast<int>(m_mapFields.size()); }
    // 27366 (field, component) when there is none.
    uint16_t ValidateFieldDef(const std::string& name, COVField*& field);
    int EnumAllFields(int first, std::string& name, COVField*& field);
    uint16_t GetActiveFieldArray(CStringArray& names);
    uint16_t GetNumActiveFields(int& count);
    int IsFieldActive(const std::string& name) const;
    int EnumChildBusComps(int first, std::string& name, COVBusComp*& child, std::string& position);
    int EnumMvgBusComps(int first, std::string& name, COVBusComp*& group, std::string& position);
    int IsPickAssocField(const std::string& name) const { return m_setPickAssocFields.count(name) ? 1 : 0; }
    // The read-only flag field named for field by the user properties; false when none.
    int GetFieldReadOnlyField(const std::string& field, std::string& flagField) const;

    // --- Observers and their windows (work sets) ------------------------------------------------------
    // Registration ids are indices; 27201 is an unknown id (beyond the array, or a freed slot).
    // A new registration (a freed slot is reused): begin row 0, its cursor on the active row,
    // as wide as the cache. Always 0 here; a component class may refuse an observer.
    virtual uint16_t RegNotifyObj(COVBusCompNotify* notify, uint16_t& registration);
    // The same, giving the id.
    int RegNotifyObj(COVBusCompNotify* notify);
    // Frees the slot (the observer is not touched); an id beyond the array does nothing.
    void UnRegNotifyObj(int id);
    // Null for an unknown id.
    void GetNotifyInfo(uint16_t registration, COVNotifyInfo*& info);
    uint16_t GetWorkSetSize(uint16_t registration, uint16_t& size);
    uint16_t WSGetBegRow(uint16_t registration, uint16_t& row);
    uint16_t WSGetCurrRow(uint16_t registration, uint16_t& row);
    // The active row relative to the window's begin row, 0xFFFF without one.
    uint16_t GetActiveRow(uint16_t registration, uint16_t& row);
    // The active row's cache index, 0xFFFF without one.
    void GetActiveRow(uint16_t& row) const { row = static_cast<uint16_t>(m_nActiveRow); }
    uint16_t WSHome(uint16_t registration);
    uint16_t WSEnd(uint16_t registration);
    // 27145 past the end of the window or of the cache.
    uint16_t WSNextRecord(uint16_t registration);
    uint16_t WSSetCurrRow(uint16_t registration, uint16_t row);
    int IsWSFull(uint16_t registration);
    // The field's value in the row under the registration's cursor.
    uint16_t WSFieldValue(const std::string& field, std::string& value, uint16_t registration);
    // Resizes the registration's window, and the cache with it; keepNotify 0 keeps the
    // observers quiet meanwhile.
    uint16_t SetWorkSetSize(uint16_t registration, uint16_t size, int keepNotify);
    // The rows the cache is filled to.
    uint16_t GetCacheSize() const { return m_nCacheSize; }
    int GetNumCachedRows() const { return static_cast<int>(m_arrRowCache.size()); }
    // The end of the rows (a move past either end, an empty result) rather than a failure.
    static bool IsEndOfRows(uint16_t status);

    // --- Selection -------------------------------------------------------------------------------------
    // Each setter reports its flag with NotifyStateChanged, changed or not.
    void SetMultiSelMode(int on);
    void SetInverseSelection(int on);
    int IsInMultiSelMode() const { return m_bMultiSelect; }
    int IsInverseSelection() const { return m_bInverseSelection; }
    // Selects the row at that offset of the registration's window: a plain click, a toggle, an
    // extension from the anchor; with activate the row becomes current too.
    uint16_t SelectRow(uint16_t registration, uint16_t row, int toggle, int extend, int activate);
    uint16_t SelectAll();
    uint16_t InvertSelection();
    // The next selected row id; whether one was given. Inverse mode walks the SQL object.
    int EnumAllSelections(int first, std::string& id);
    // Whether the number is known (inverse mode over a result not fully read).
    int GetNumSelected(long& count);
    int IsCurRecordSelected();
    int IsCurWSRecSelected(uint16_t registration);

    // --- Notification ----------------------------------------------------------------------------------
    // Reports the row, count, selection and view-mode states that changed since the last call.
    void SaveBusCompStates();
    // NotifyGeneric without arguments.
    void NotifyGeneric(const char* name) { NotifyGeneric(name, CStringArray()); }

    // --- Field values of the current record --------------------------------------------------------
    // 27125 without a current record.
    uint16_t CheckActiveRow();
    // Empty and 27125 without a current record; the name goes to the SQL object as it is.
    uint16_t FieldValue(const std::string& name, std::string& value);
    uint16_t FieldValue(uint16_t nameId, std::string& value) { return FieldValue(GetLocalString(nameId), value); }
    // The typed value (null when the read fails); a currency takes its code and exchange date
    // from its companion fields.
    uint16_t FieldValue(const std::string& name, COVDatum& value);
    uint16_t FieldValue(uint16_t nameId, COVDatum& value) { return FieldValue(GetLocalString(nameId), value); }
    // Display form by format (null: the value's own); the plain text of an unknown field.
    uint16_t GetFormattedValue(const std::string& name, std::string& out, const char* format);
    // A field of record instead of the current one; formatted: in the field's display form.
    uint16_t GetRecFieldValue(COVRecord* record, const std::string& name, std::string& out, int formatted);
    // The expression text is replaced by its value on the current record.
    uint16_t EvalFieldExpr(std::string& expression);
    // Offers the display name and format, writes a pending record before activating a field
    // that is not yet in the SQL object's list, and activates it.
    uint16_t ActivateField(const std::string& name, const std::string& displayName, const std::string& displayFormat);
    // The control's field with its caption and format, then every field of its detail applet.
    void ActivateField(COVUdfField* control);
    // Every field an applet shows: controls, list columns, the new-record applet's fields (when
    // inserting is allowed), the drilldowns' destination fields and the applet's toggle fields.
    void ActivateFields(COVUdfFrame* applet);
    // Sets a field of the current record (trailing blanks cut); noValidate skips the read-only
    // check, noMvgUpdate the upkeep of multi-value links. Observers re-display the field also
    // after a failure.
    uint16_t SetFieldValue(const char* field, const char* value, int noValidate, int noMvgUpdate);
    // A value as SetFieldValue stores it: its trailing blanks (character 32) cut.
    static void CutTrailingBlanks(std::string& value) { value.erase(value.find_last_not_of(' ') + 1); }
    uint16_t SetFieldValue(uint16_t fieldId, const char* value, int noValidate, int noMvgUpdate) {
        return SetFieldValue(GetLocalString(fieldId).c_str(), value, noValidate, noMvgUpdate);
    }
    // From a typed value: 27140 when its text is longer than the field's text length.
    uint16_t SetFieldValue(const char* field, COVDatum& value, int noValidate, int noMvgUpdate);
    // From a display-form text read by format; the two integers are not used.
    uint16_t SetFormattedValue(const char* field, const char* text, const char* format, int, int);
    // Puts the current record into edit: 27466 before a query, 27200 when updates are refused.
    uint16_t UpdateRecord();
    void SetCommitPending(int pending);
    COVRecord* GetDelRecPending() const { return m_pDeferDelRecord; }
    uint16_t GetLinkFldVals(CMapStringToString& values);
    uint16_t GetIdValue(std::string& id);

    // --- Bookmarks ------------------------------------------------------------------------------------
    // The virtual form's bookmark in its property-set form.
    uint16_t CreateBookmark(std::unique_ptr<COVPropertySet>& set, int withChildren);

    // --- Query ----------------------------------------------------------------------------------------
    uint16_t Execute(int forwardOnly, int noQuery, int ignoreMaxCursorSize);
    uint16_t BeginQuery();
    void SetQueryState(int on);
    int IsInQueryState() const { return m_bQueryState; }
    void SetExecuted(int on);
    int IsExecuted() const { return m_bExecuted; }
    // 27466 when not executed.
    uint16_t CheckExecuted();
    uint16_t SetSearchSpec(const std::string& spec);
    uint16_t SetSearchSpec(const std::string& field, const std::string& spec, int fromFieldData, int option);
    uint16_t SetSearchSpec(uint16_t fieldId, const std::string& spec, int fromFieldData) {
        return SetSearchSpec(GetLocalString(fieldId), spec, fromFieldData, 0);
    }
    // Always 0; a refusal of CanQuery leaves the text and puts 27229 on the error stack.
    uint16_t GetSearchSpec(std::string& spec);
    uint16_t GetSearchSpec(const std::string& field, std::string& spec, int option);
    uint16_t SetSortSpec(const std::string& spec, int force);
    uint16_t GetSortSpec(std::string& spec);
    const std::string& GetUserSortSpec() const { return m_strUserSortSpec; }
    uint16_t SetNamedSearch(const std::string& name, const std::string& spec, int system);
    uint16_t SetNamedSearch(uint16_t nameId, const std::string& spec, int system) {
        return SetNamedSearch(GetLocalString(nameId), spec, system);
    }
    void GetNamedSearch(const std::string& name, std::string& spec);
    int EnumNamedSearches(int first, std::string& name, std::string& spec, int& system, std::string& position);
    uint16_t SetLocateSpec(const std::string& field, const std::string& value);
    uint16_t SetEmptyLocateSpec(const std::string& field);
    void ClearLocateSpec();
    uint16_t GetAggregateBC(const std::string& name, COVBusComp*& busComp);
    uint16_t GetAggregateSpec(CStringArray& spec) { return SqlGetAggregateSpec(spec); }
    uint16_t SetAggregateSpec(const std::string& spec) { return SqlSetAggregateSpec(spec.c_str()); }
    uint16_t SetForwardOnlyMode();
    int IsForwardOnly() const { return m_bForwardOnly; }
    void SetIgnoreMaxCursorSize(int on);
    int IsIgnoreMaxCursorSize() const { return m_bIgnoreMaxCursorSize; }
    int IsQBEAvailable() { return SqlIsQBEAvailable(); }
    // Whether the count is complete.
    int GetNumRows(long& rows);
    uint16_t HasIdValue(const std::string& id, int& found);
    uint16_t DeactivateFields() { return SqlDeactivateFields(); }
    void CheckActivation(int& needed) { SqlCheckActivation(needed); }
    // Writes the pending change of the current record, or makes a deferred delete final; 0 when
    // nothing is pending.
    uint16_t WriteRecord();
    // Leaves query state and goes back to the last executed query.
    uint16_t UndoQuery();
    // The first row matching the locate specifications, the next one after the current record.
    uint16_t Locate();
    uint16_t LocateNext();
    // Searches the definition's synonym field for value; found tells whether a row came.
    uint16_t FindBySynonym(const std::string& value, int& found);

    // --- Navigation ------------------------------------------------------------------------------------
    // Each move writes the pending change first; a failed write refuses the move.
    uint16_t Home();
    uint16_t End();
    uint16_t NextRecord();
    uint16_t PriorRecord();
    // Move the registration's window by its size.
    uint16_t NextSet(uint16_t registration);
    uint16_t PriorSet(uint16_t registration);
    // The row at that offset of the registration's window becomes current.
    uint16_t SetActiveRow(uint16_t registration, uint16_t row);
    // -1 and 27125 without a current record.
    uint16_t GetRowNum(long& rowNumber);
    uint16_t GetRowNum(COVRecord* record, long& rowNumber);
    uint16_t PositionById(const std::string& id, int searchLimited);
    uint16_t PositionByRowNum(long rowNumber);
    uint16_t ResetPosition();
    // Brings the children up to date: with linkSpecsOnly their links only, else a new query.
    void UpdateLinks(int linkSpecsOnly);
    uint16_t SetLinkFldVals(CMapStringToString& values) { return SqlSetLinkFldVals(&values); }

    // --- Multi-value groups and associations (bus_comp_mvg.cpp) -------------------------------------
    // On a group: positions it on its master's recorded row for it, else on the master's primary,
    // else on its first row; acts only when not positioned for the master's current record.
    uint16_t InitMvgPosition(int keepNotify);
    // The group (every group) is queried and positioned again at its next GetMvgBusComp.
    uint16_t InvalidateMvgBusComp(const std::string& linkName);
    uint16_t InvalidateMvgBusComps();
    // 1 unless a "Pick Assoc Field" names a field of the link.
    int IsSetPrimaryRestricted(const std::string& linkName) const { return m_setPickAssocMVLinks.count(linkName) ? 0 : 1; }
    // 27188 where associating is not allowed; the list is made once and kept.
    uint16_t GetAssocList(COVAssocList*& list, int reset);
    // On a group: adds the association list's current row (before or after the current row).
    uint16_t AddAssociation(int before);
    COVMVLinkDef* GetMVLinkDef() const { return m_pMVLinkDef; }
    int IsGroupPositioned() const { return m_bGroupPositioned; }
    int IsNoInsertMarked() const { return m_bNoInsertMark; }

    // --- Pick lists (bus_comp_pick.cpp) ---------------------------------------------------------------
    COVPickListDef* GetPickListDef() const { return m_pPickListDef; }
    void SetPickListDef(COVPickListDef* def) { m_pPickListDef = def; }
    int GetPickListLockState() const { return m_nPickListLockState; }
    void SetPickListLockState(int locked) { m_nPickListLockState = locked; }
    // The pick list's own copies of its field's maps, in order; first restarts at index 0.
    int EnumPickMapDefs(int first, COVPickMapDef*& map, int& index) const;
    // On a pick list's target: the fields the pick in progress writes, in map order.
    const CStringArray& GetPickFieldList() const { return m_arrPickFields; }

    // --- View mode and admin mode ------------------------------------------------------------------
    int16_t GetViewMode() const { return m_nViewMode; }
    int IsViewModeSet() const { return m_bViewModeSet; }
    // The view mode of a drill-down into the view that positions by row id, unless one was set
    // explicitly: 0, or 1 for a manager whose query in mode 0 finds no record.
    uint16_t SetDDownByIdViewMode(const char* view, const char* busCompName);
    uint16_t SetAdminMode(int mode);
    int GetAdminMode() const { return m_bAdminMode; }
    // An applet of a view opens on the component: the view's visibility applet sets the mode;
    // the applet's search specification is applied as its named search.
    uint16_t SetAppletViewMode(const char* applet, const char* visibilityApplet, uint16_t mode);
    // After the user has seen the record: a row-status flag "Y" on a record the user owns
    // becomes "N".
    uint16_t ResetRowStatus();
    void GetMvgVisibilityId(std::string& id) { SqlGetMvgVisibilityId(id); }
    void SetMvgVisibilityId(const std::string& id) { SqlSetMvgVisibilityId(id.c_str()); }

    // --- Methods by name --------------------------------------------------------------------------
    // Runs a method by name (DoInvokeMethod); the result is emptied first.
    uint16_t InvokeMethod(const char* name, CStringArray& args, std::string& result);
    uint16_t InvokeMethod(const char* name);
    // 27168 (name, given, expected) when args does not hold count arguments.
    uint16_t CheckNumMethodParms(const char* name, const CStringArray& args, int count);

    // --- Record lifecycle ---------------------------------------------------------------------------
    // A new record before (before non-zero) or after the current one; id presets its row id.
    uint16_t NewRecord(int before, const char* id = nullptr) { return NewRecord(before, 0, id); }
    // A new record as a copy of the current one.
    uint16_t CopyRecord(int before);
    // Deletes the current record; deferred keeps it until the next write (where allowed).
    uint16_t DeleteRecord(int deferred);
    // Puts the deferred-delete record back at its row.
    uint16_t UndoDelete();
    // Discards the pending change; keep lets RedoRecord bring it back.
    uint16_t UndoRecord(int keep);
    uint16_t RedoRecord();
    // Folds the other selected records into the current one.
    uint16_t MergeRecords();
    // Marks the current record as changed in the SQL object.
    uint16_t SetUpdated();
    // The row id (and intersection row id) the SQL object gives its next new record.
    void SetNextRowId(const std::string& id, const std::string& interId);
    // "<field>: <value>, ..." over the user key fields of the current record.
    uint16_t BldPrimeKeyDesc(std::string& out);
    void SetNewRecPending(int pending);
    void SetDelRecPending(COVRecord* record);
    int IsDeleteRecordPending() const { return m_pDeferDelRecord ? 1 : 0; }
    uint16_t GetRedoRecordAction() const { return m_nRedoRecordAction; }
    int IsAutoInsertEnabled() const { return m_bAutoInsertEnabled; }
    void EnableAutoInsert(int on) { m_bAutoInsertEnabled = on; }
    int IsAutoInsertPending() const { return m_bAutoInsertPending; }
    // Import mode: a value missing from a bounded pick list is refused without a pick dialog.
    void SetImportMode(int on) { m_bImportMode = on; }
    int IsImportMode() const { return m_bImportMode; }
    void SetAutoInsertPending(int on) { m_bAutoInsertPending = on; }

    // --- Undo and redo ---------------------------------------------------------------------------
    // The component whose undo list this one uses: a group's parent, else the master.
    void GetUndoBusComp(COVBusComp*& owner);
    // Recording: AddUndo before a change, EndUndo(1) after it succeeded, EndUndo(0) after it failed.
    void AddUndo(COVUndoAction* action);
    void EndUndo(int commit);
    // Null: the whole list; else the actions up to the newest one of bc.
    void ClearUndo(COVBusComp* bc = nullptr);
    int HasUndo();
    int HasRedo();
    int IsUndoRedoInProgress();
    int EnumUndo(int first, std::string& name, std::string& text);
    int EnumRedo(int first, std::string& name, std::string& text);
    uint16_t Undo();
    uint16_t Redo();
    // The record-level redo kind; whether there is one.
    int GetRedoRecordAction(uint16_t& kind) const {
        kind = m_nRedoRecordAction;
        return kind ? 1 : 0;
    }

    // --- Cached updates -----------------------------------------------------------------------------
    int IsInCachedUpdMode() const { return m_bCachedUpdMode; }
    int IsInCachedUpdateMode() const { return m_bCachedUpdMode; }
    // 27328 where not allowed, 27309 when begun already; the children begin with it.
    uint16_t BeginCachedUpdates();
    // 27464 when not begun; the owner of the list writes (commit) or undoes its tree first.
    uint16_t EndCachedUpdates(int commit);
    // The list of this component, else of the nearest ancestor that has one.
    COVCachedUpdArray* GetCachedUpdArray() const;

    // --- Permission states ----------------------------------------------------------------------
    // Reports the permission states that changed since the last call.
    void SaveCanMethodStates();

    // The selection as it stands (kept over a re-execution), and set back.
    void GetSelectionState(int& multiSelect, int& inverse, CStringArray& ids) const;
    void SetSelectionState(int multiSelect, int inverse, const CStringArray& ids);

protected:
    uint16_t NewRecord(int before, int noChecks, const char* id);
    // A typed value of a pick-list field (bounded lists) or of a pick-associated multi-value field;
    // handled: the value and its companions are stored already.
    uint16_t ValidatePickValue(const std::string& field, std::string& value, int& handled);
    uint16_t ValidateAssocValue(const std::string& field, std::string& value, int& handled);
    // On a group: the master's other groups of the same destination are queried again.
    uint16_t ValidateRelatedMVGs();
    // A new or copied record of a component seen through a visibility link: the link's row of
    // the session's position is made and written; group: only for that group's link (null: any).
    uint16_t InitVisibilityMvg();
    uint16_t WriteMvgVisRecord(COVBusComp* group);
    // The activity that tells a change of the primary position from one position's name to the other's.
    uint16_t WritePrimaryChangeRecord(const std::string& oldId, const std::string& newId);
    // The name of the position of that id, empty when there is none.
    uint16_t PositionName(const std::string& id, std::string& name);
    // The pending visibility row written (write) or given up.
    uint16_t SettleVisRecord(int write);
    // A new record given up before it was written takes its visibility row along.
    uint16_t DropVisibilityRow(const std::string& id);
    // ... and the associations made for it with it (what was written for a record never written).
    uint16_t DropNewRecordRows(const std::string& id);
    uint16_t CopyPickMapDefs(COVSqlFieldDef* def, COVBusComp* pick, int translate);
    // GetPickList's preparation of the pick list, every time it is handed out.
    uint16_t PreparePickList(COVBusComp* pick, const COVSqlFieldDef* def);
    // The pick list's named search on the session's language, for a field with a translated list.
    uint16_t SetPickLanguageSearch(COVBusComp* pick, const COVSqlFieldDef* def);
    // A pick list's new record: its type value, else the constraining maps' target values.
    uint16_t FillPickListRecord();
    // The bridge's part for groups: the primary flag of a group's record, and a multi-value field
    // stored in its group's current record.
    uint16_t SqlSetGroupPrimary(const char* value);
    uint16_t SqlSetMvgFieldValue(const char* field, const char* value);
    // A group's current row changed: its master records it and shows the new values.
    uint16_t OnGroupRowChanged();
    // After a field of the current record was set: the groups whose link's source or primary-id
    // field it is record the change, are queried again and keep the master's primary.
    uint16_t UpdateMvgLinks(const std::string& field, const std::string& value, const std::string& rowId);
    // WriteRecord or UndoRecord(0) of this component, then of each child; the first failure ends.
    uint16_t WriteChildRecs();
    uint16_t UndoChildRecs();
    // Inside a block each field is notified once; a group's block opens its master's.
    void BeginNewFldDataBlock();
    void EndNewFldDataBlock();
    void AddField(COVField* field);
    uint16_t RegAuxSqlObj(const std::string& name, COVSqlObj*& sqlObj);
    uint16_t RegAuxSqlObj(uint16_t nameId, COVSqlObj*& sqlObj) { return RegAuxSqlObj(GetLocalString(nameId), sqlObj); }
    void RegInternalField(const std::string& name) { m_arrInternalFields.push_back(name); }
    const std::string& GetLoginId() const;
    const std::string& GetPositionId() const;
    int HasBCReadOnlyField(std::string& field) const { return GetUserProperty("BC Read Only Field", field); }
    int HasParentReadOnlyField(std::string& field) const { return GetUserProperty("Parent Read Only Field", field); }
    int HasFieldReadOnlyField(const std::string& field, std::string& flagField) const {
        return GetFieldReadOnlyField(field, flagField);
    }
    // The user-property rules: the whole record, one field, or the parent's flag field reads "Y".
    int IsBCReadOnlyFieldSet();
    int IsFieldReadOnlyFieldSet(const std::string& field);
    int IsParentReadOnlyFieldSet();
    // A parent whose link's source field is "Id" vetoes updates of this child.
    int HasChildUpdateVeto();
    // The link from the parent (a group's: its multi-value link's destination link) has the flag.
    int LinkFlag(int COVLinkDef::*flag);
    // The status on the error stack, with source's messages behind it on failure; returns it.
    uint16_t SetStatus(uint16_t status, COVObjectBase* source) {
        if (status)
            SetErrorMsg(status, nullptr, source);
        else if (!IsErrorStackEmpty())
            ClearErrorMsg();
        return status;
    }
    // The error stack cleared; an empty one is left without a call.
    void ClearOwnErrors() {
        if (!IsErrorStackEmpty()) ClearErrorMsg();
    }
    // A component keeps its own error stack (so an empty one needs no clearing).
    int GetMTErrorObj(COVObjectBase*& target) final { return COVObjectBase::GetMTErrorObj(target); }
    // The name of the primary flag's field, read from the local strings once.
    const std::string& PrimaryFlagField() {
        if (m_strPrimaryFlagField.empty()) m_strPrimaryFlagField = GetLocalString(OVSTR_PRIMARY_FLAG_FIELD);
        return m_strPrimaryFlagField;
    }
    // The row cache; records owned.
    std::vector<COVRecord*>& GetRowCache() { return m_arrRowCache; }
    // A new empty buffer (create) or record, inserted before row (appended at the end).
    void InsertWorkSet(int row, COVRecord*& record, int create);
    // The observers hear of it first; beyond the end nothing happens.
    void DeleteWorkSet(int row, int deleteRecord);
    // The active row is left to the caller.
    void EmptyWorkSet();
    void FindWorkSet(int row, COVRecord*& record) const;
    // The next or previous row, skipping a row whose delete is deferred.
    uint16_t GetNextRecord(COVRecord* record);
    uint16_t GetPriorRecord(COVRecord* record);
    // Shifts the cache by n rows keeping its length; the active row keeps its index.
    uint16_t ScrollWorkSet(int n);
    // Fills the cache around its one positioned row.
    uint16_t SyncWorkSet();
    uint16_t RefreshWorkSet();
    // Makes a cached row current.
    uint16_t SetActiveRow(int row);
    // Script events, through the script peer: without one, with the event's bit cleared (no
    // script handles it) or while the same event is being delivered, 0 and nothing is called.
    // 27052 when a script refuses a pre event (or supplies the value read); a script error is
    // copied from the peer.
    uint16_t EventPreSetFieldValue(const std::string& field, const std::string& value);
    uint16_t EventSetFieldValue(const std::string& field);
    uint16_t EventPreGetFieldValue(const std::string& field, std::string& value);
    uint16_t EventPreCopyRecord();
    uint16_t EventCopyRecord();
    uint16_t EventPreNewRecord();
    uint16_t EventNewRecord();
    uint16_t EventPreAssociate();
    uint16_t EventAssociate();
    uint16_t EventPreDeleteRecord();
    uint16_t EventDeleteRecord();
    uint16_t EventPreWriteRecord();
    uint16_t EventWriteRecord();
    // Nothing without an active row.
    uint16_t EventChangeRecord();
    uint16_t EventPreQuery();
    uint16_t EventQuery();
    uint16_t EventPreInvoke(const std::string& name, CStringArray& args);
    uint16_t EventInvoke(const std::string& name, CStringArray& args);

    // Members, in the component's declaration order.
    std::string m_strAutoInsertField;
    std::string m_strAutoInsertValue;
    int m_bAutoInsertPending = 0;
    int m_bForwardOnly = 0;
    int m_bGroupPositioned = 0;
    int m_bBounded = 0;
    std::string m_strName;
    std::string m_strPrimaryFlagField;
    // The SQL object's fields as the bridge's reads of values found them last.
    COVFieldReads m_fieldReads;
    int m_nWSReadRegistration = -1;
    COVRecord* m_pRecordBeingRead = nullptr;
    int m_nFieldListChanges = 0;
    std::string m_strPickTargetField;
    std::string m_strPickIdField;
    int m_nActiveRow = -1;
    std::map<std::string, COVBusComp*> m_mapAggregates;
    int m_bActive = 1;
    int m_bAdminMode = 0;
    int m_bWriteInProgress = 0;
    int m_bAutoInsertEnabled = 0;
    int m_bDestroying = 0;
    int m_bCachedUpdAllowed = 1;
    int m_bDeferDelCommitPending = 0;
    int m_nDeferDelShift = 0;
    // When the deferred-delete record is its parent's primary child: that parent's row id. The
    // parent takes the next child when the delete is carried out while it is still current.
    std::string m_strDeferDelParentId;
    // Group records whose association a typed value replaced (multi-value field, row id): they
    // leave their groups when this record's change is written, and stay when it is not.
    std::vector<std::pair<std::string, std::string>> m_arrReplacedAssocs;
    int m_bLinkNotifyGuard = 1;
    int m_bPositionSearchLimited = 0;
    int m_bIgnoreMaxCursorSize = 0;
    int m_bImportMode = 0;
    int m_bCachedUpdMode = 0;
    int m_nPickListLockState = 0;
    int m_bRelValidationGuard = 0;
    uint16_t m_nType = 0;
    int m_bViewModeSet = 0;
    std::map<std::string, COVBusComp*> m_mapChildren;
    int m_nDeferDelRow = -1;
    int m_nFieldEnumPos = 0;
    int m_nSelEnumPos = 0;
    std::string m_strLastEnumSelection;
    std::map<std::string, COVField*> m_mapFields;
    CStringArray m_arrFieldNames;
    CMapStringToString m_mapReadOnlyFlagFields;
    CStringArray m_arrInternalFields;
    std::string m_strSelectionAnchor;
    std::map<std::string, COVBusComp*> m_mapMvgBusComps;
    std::set<std::string> m_setFieldsNotified;
    std::vector<COVNotifyInfo*> m_arrNotifyInfo;
    COVBusComp* m_pAggregateOwner = nullptr;
    COVAssocList* m_pAssocList = nullptr;
    COVBusObj* m_pBusObj = nullptr;
    COVCachedUpdArray* m_pCachedUpdArray = nullptr;
    std::vector<COVPickMapDef*> m_arrPickMaps;
    COVLinkDef* m_pLinkDef = nullptr;
    COVBusComp* m_pMaster;
    COVModel* m_pModel = nullptr;
    COVMVLinkDef* m_pMVLinkDef = nullptr;
    COVBusComp* m_pParent = nullptr;
    COVPickListDef* m_pPickListDef = nullptr;
    COVSqlBCDef* m_pSqlBCDef = nullptr;
    COVSqlObj* m_pSqlObj = nullptr;
    uint16_t m_nRedoRecordAction = 0;
    int m_nRefCount = 1;
    std::string m_strUserSortSpec;
    int16_t m_nViewMode = 4;
    std::vector<COVRecord*> m_arrRowCache;
    // A record taken out of the cache, recycled for the next one the cache takes in.
    COVRecord* m_pSpareRecord = nullptr;
    uint16_t m_nCacheSize = 1;
    int m_nScriptEventsInProgress = 0;
    std::vector<COVSqlObj*> m_arrAuxSqlObjs;
    int m_bCommitPending = 0;
    int m_bExecuted = 0;
    int m_bMultiSelect = 0;
    int m_bQueryState = 0;
    int m_bInverseSelection = 0;
    int m_bVisRecordPending = 0;
    // The new record whose visibility row was written (m_visRecord).
    std::string m_strVisRowOwnerId;
    // The new record a group of this master has written associations for.
    std::string m_strAssocRowOwnerId;
    // Set while a failed association is taken back: no permission or script refuses that delete.
    int m_bTakingBack = 0;
    int m_bNewRecordPending = 0;
    int m_bNotifyEnabled = 1;
    int m_bOwnsSqlObj = 1;
    int m_bMovedForward = 0;
    int m_bNoInsertMark = 0;
    int m_nScriptEventsHandled = 0;
    COVRecord m_visRecord;
    std::set<std::string> m_setNewFldDataBlockNames;
    int m_nNewFldDataBlockDepth = 0;
    COVTCBusCompState* m_pStateSnapshot = nullptr;
    COVRecord* m_pDeferDelRecord = nullptr;
    std::set<std::string> m_setPickAssocMVLinks;
    COVELBusCompImpl* m_pELImpl = nullptr;
    std::set<std::string> m_setPickAssocFields;
    COVSqlObj* m_pVisSqlObj = nullptr;
    COVSqlObj* m_pPositionSqlObj = nullptr;  // the positions' names, for primary-change records
    COVSqlObj* m_pPosSqlObj = nullptr;
    COVSelectedIds m_arrSelectedIds;
    std::unique_ptr<COVUndo> m_pUndo;
    // The master's source value a group was positioned for.
    std::string m_strMvgSourceValue;
    // While a group positions itself its master's shown values stay as they are.
    int m_bMvgPositioning = 0;
    CStringArray m_arrPickFields;

protected:
    // Calls fn(registration) for each registration with an observer, in id order, re-reading
    // the slot each time, so that an observer that registers or leaves meanwhile neither breaks
    // the walk nor is called after leaving. fn re-checks with IsStillRegistered between calls.
    template <typename Fn>
    void ForEachRegistration(Fn fn) {
        for (size_t i = 0; i < m_arrNotifyInfo.size(); ++i)
            if (COVNotifyInfo* info = m_arrNotifyInfo[i]; info && info->m_pNotify) fn(*info, i);
    }
    bool IsStillRegistered(size_t i, const COVNotifyInfo& info) const {
        return i < m_arrNotifyInfo.size() && m_arrNotifyInfo[i] == &info && info.m_pNotify;
    }
    // The registration for an id, or null (27201 on the error stack).
    COVNotifyInfo* Registration(uint16_t id);

private:
    // SqlFieldValue's short way (bus_comp_short_read.h): the value a record's stored field holds,
    // or null where the whole way reads it.
    const std::string* ShortFieldValue(COVRecord* record, std::string_view field);
    // The short way's field: the one kept for the name, or null where the whole way reads.
    const COVSqlField* ShortField(std::string_view field);
    // FieldValue's short way (bus_comp_short_read.h): the short way on the current record of a
    // component of this class itself without a script peer, or null where ReadFieldValue reads.
    const std::string* KeptFieldValue(std::string_view field);
    // FieldValue's every other read, out of line.
    [[gnu::noinline]] uint16_t ReadFieldValue(const std::string& name, std::string& value);
    // The object's class when a read last looked, and whether it is this class itself (its
    // SqlFieldValue this class's); looked at again when the class differs (a derived class's
    // object reads as this class's while this class's part is being made).
    const std::type_info* m_pReadsClass = nullptr;
    bool m_bOwnReads = false;
    // The class whose objects FieldValue's short way reads: this class itself, learned by
    // ReadFieldValue while no script peer is attached; null from the peer's attaching.
    const std::type_info* m_pShortReadsClass = nullptr;
    // SqlFieldValue's whole way (what its short way leaves), and its rarer parts out of line:
    // the value taken by assignment, the primary flag's value.
    [[gnu::noinline]] uint16_t WholeFieldValue(COVRecord* record, std::string_view field, std::string& value);
    [[gnu::noinline]] static uint16_t AssignValue(std::string& value, const std::string& held);
    [[gnu::noinline]] uint16_t PrimaryFlagValue(COVRecord* record, std::string_view field, std::string& value);
    // The list of the undo owner, followed to its end.
    COVUndo& UndoList();
    // Whether the record's row id is selected in multi-select mode (0 when it cannot be read).
    int IsRecordSelected(COVRecord* record);
    // Marks every row from the selection anchor (the first row without one) to the target's,
    // both included: selected, or in inverse mode no longer left out.
    uint16_t MarkRange(COVRecord* target);
    // SqlDeleteRecord, and the record's id leaves the selection.
    uint16_t DeleteSelectedRecord(COVRecord* record);
    // The observer of the lowest registration in use, or null.
    COVBusCompNotify* FirstObserver() const;
    // Fills up to size rows after the last cached one (forward) or before the first one; false
    // when a fetch failed with other than the end of the rows. added counts the rows put in.
    bool FillWorkSet(int size, bool forward, int& added, uint16_t& failure);
    // The begin row of each window after the active row moved to a new place (End, SyncWorkSet).
    void PlaceWindows(bool atEnd);
    // Home's and End's new cache from the first or last row: a fetch failure other than the end
    // of the rows, the rows so far kept.
    uint16_t Refill(bool fromEnd);
    // What follows a Home or End; failure (a fetch's) is the result when it is not 0.
    uint16_t AfterRefill(uint16_t failure);
    // NextRecord and PriorRecord once checked.
    uint16_t StepRecord(bool forward);
    // The record takes the next (forward) or the prior row in place; as it was on failure.
    uint16_t StepInPlace(COVRecord& record, bool forward);
    // The next or previous row into record, past the row whose delete is deferred.
    uint16_t FetchRecord(COVRecord* record, bool forward);
    // NextSet and PriorSet: the window moves by its size, the cache as far as needed.
    uint16_t MoveSet(uint16_t registration, bool forward);
    // Empties the cache and positions a new buffer (position fills it), then fills around it.
    template <typename Position>
    uint16_t PositionAnew(Position position);
    // The rows of a full cache after one left it: after the last row, else before the first;
    // true when one went in front.
    bool RefillAfterDelete(COVRecord* deferred);
    // The row's trim after a new record went in at row: the last row, or the first when the new
    // one is the last after the current one.
    void TrimAfterInsert(int row, int before);
    // A new work-set row before or after the current one (the first without one) becomes current
    // and fill makes its record; a failure takes the row out again, the former row current again.
    uint16_t InsertRow(int before, const std::function<uint16_t(COVRecord*)>& fill);
    uint16_t FailNewRecord(uint16_t status, bool created, bool announced, int notifyWasOn);
    // A new record or copy that failed once it existed is removed (error stack kept; unless it
    // was announced, unseen by the observers); returns status.
    uint16_t RemoveFailedNewRecord(uint16_t status, bool announced, int notifyWasOn);
    uint16_t WriteDeferredDelete();
    // Removes the associations that typed values replaced, once this record's change is written.
    void RemoveReplacedAssocs();
    // The parent's primary child is gone: the current record (none without one) becomes the
    // parent's primary, through the link's primary-id field.
    uint16_t MoveParentPrimary();
    uint16_t CheckRequiredFields();
    bool HasCurrentRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < static_cast<int>(m_arrRowCache.size()); }
    uint16_t ApplyDefaultSortMode(uint16_t mode);
    // One script event through the peer, with its bit, guard and answer rules; without a peer
    // that handles it no call is made up.
    template <class Call>
    uint16_t DeliverEvent(int bit, const Call& call) {
        if (!m_pELImpl || !(m_nScriptEventsHandled & bit) || (m_nScriptEventsInProgress & bit)) return 0;
        return CallPeer(bit, call);
    }
    uint16_t CallPeer(int bit, const std::function<int(COVELBusCompIface&)>& call);
};
