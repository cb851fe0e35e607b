// COVBCBase, the base of the application business components: a COVBusComp whose user properties
// switch features on. They are read once, when the component is completed (SqlCreate), and then
// change what the inherited operations do: which records and fields may change (administration
// mode, seed data, the active field), what a new or copied record receives (sequence number,
// source, revision), what a field set, undo, redo and write run besides (currency conversion,
// "On Field Update" rules), and which methods can be invoked by name. A component without any of
// these properties behaves as COVBusComp.
//
// COVUndoBaseRevise is the undo action of one revision: undone as its nested changes, redone as a
// revision again that gets the same row id.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamgr/sql/query_eval.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/undo.h"

class COVBusObj;
class COVQuery;
class COVService;
struct COVClnsDDupState;

class COVBCBase : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCBase)

protected:
    COVBCBase();
    ~COVBCBase() override;

public:
    // --- Overrides, in the order of their slots ----------------------------------------------------
    int CanDelete() override;
    int CanInvokeMethod(const char* name) override;
    int CanSetPrimary(const char* mvLinkName) override;
    int CanUpdate(const char* field) override;
    int CanUpdate(int strict) override;
    uint16_t GetPickList(const char* field, COVBusComp*& pick) override;
    int IsChildUpdateDisabled(const char* childName) override;
    uint16_t SqlCreate(COVSqlBCDef* def, COVBusObj* busObj, uint16_t kind, COVSqlObj* sqlObj) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlCopyRecord(COVRecord* from, COVRecord* to, int before) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;
    uint16_t SqlNewRecord(COVRecord* record, int before, const char* id) override;
    uint16_t SqlRedoRecord() override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;
    uint16_t SqlUndoRecord() override;
    uint16_t SqlWriteRecord() override;

public:
    // --- User properties -------------------------------------------------------------------------
    // The values of a list-valued user property of the definition (OVReadListProperty).
    void GetListUserProperty(const std::string& name, CStringArray& values) const;

    // --- Checks on the current record ---------------------------------------------------------------
    // False without a current record; true without an active field; else the field reads "Y".
    int IsActive();
    // The current record's "Id" begins with '0'.
    int IsSeedData();
    // There is a current record, the field is active and it reads "Y".
    int IsYes(const std::string& field);
    int IsRevising() const { return m_bRevising; }
    // New records and copies numbered after the highest sequence (on), or after their neighbour.
    void SetSequenceUseMax(int on) { m_bSequenceUseMax = on ? 1 : 0; }
    // The current record of the active work set; 27125 without one.
    uint16_t GetActiveRecord(COVRecord*& record);

    // --- Record features ---------------------------------------------------------------------------
    // The highest value plus one, from the business object's sequence component
    // "<component>.<field> (Sequence)".
    uint16_t GetNextSequence(const std::string& field, std::string& out);
    // A number between the SQL object's current record and its neighbour before it (before) or
    // after it; the field's default (else text 25694) when there are no rows.
    uint16_t GetNextSequence(int before, const std::string& field, std::string& out);
    // Renumbers the records of the current query from the field's default (else 1) up.
    uint16_t Sequence();
    // The current record made inactive and copied into the next revision, as one undo action.
    uint16_t Revise();
    // After codeField was set from oldCode to newCode: the amounts in that code converted at their
    // exchange dates. Nothing unless both codes are set.
    uint16_t UpdateCurrency(const std::string& codeField, const std::string& oldCode, const std::string& newCode);
    // UpdateCurrency and a write on every record of the query.
    uint16_t UpdateCurrencyAll(const std::string& codeField, const std::string& oldCode, const std::string& newCode);
    // Refreshes a component the business object already holds (none is made).
    void UpdateBusComp(const std::string& name);
    // Queries the multi-value group of field again; 27427 for a field without one.
    uint16_t UpdateMvgField(const std::string& field);
    // Picks the fields again from the pick list of the first one; setId stores only the picked
    // record's id in the pick list's id field.
    uint16_t UpdatePickField(const std::string& field, int setId);
    uint16_t UpdatePickField(const CStringArray& fields, int setId);
    // Picks the foreign-key field groups again (top: the record just copied, else a child's
    // record), then each record of the foreign-key children that are COVBCBase, each written.
    uint16_t UpdateFKey(int top);

    // --- Business objects held by a component --------------------------------------------------------
    // Releases a business object the component holds, unless the model has deleted it already
    // (it deletes its objects, newest first, when it ends); busObj becomes null.
    void ReleaseHeldBusObj(COVBusObj*& busObj);

    // --- Named methods ("Named Method") --------------------------------------------------------------
    // Any entry, valid or not, has the name (compared with regard to case).
    int IsNamedMethod(const std::string& name) const;
    // An entry has the name and every entry of the name can run now.
    int CanInvokeNamedMethod(const std::string& name);
    // Runs the entries of the name in order; the first failure ends.
    uint16_t InvokeNamedMethod(const std::string& name);

    // --- Data cleansing and de-duplication (cleanse_base.cpp) ---------------------------------------
    // Marks cleansing and de-duplication pending after the field changed (null: a child asks for
    // the record to be checked again).
    uint16_t RequestClnsDDup(const char* field);
    // The "DeDup Token" field of the current record from the token expression, upper case.
    uint16_t UpdateDeDupToken();
    // On a multi-value group: positioned on its parent's primary row (27356 without one).
    uint16_t PositionOnPrimary();

private:
    uint16_t LoadClnsDDup();
    uint16_t DataCleanse();
    uint16_t DeDuplicate();
    uint16_t DoDeDuplicate(const std::string& id);
    // The pending cleansing, then the pending de-duplication, of the record being written.
    uint16_t RunClnsDDup();

    struct SetRule {
        std::string watched;
        std::string target;
        std::unique_ptr<COVQuery> expression;
    };
    struct InvokeRule {
        std::string watched;  // empty: after every successful write
        std::string busComp;
        std::string method;   // empty: refresh the component
    };
    struct CurrencyRule {
        std::string amount;
        std::string codeField;
        std::string dateField;
    };
    struct NamedMethod {
        std::string name;
        std::string mode;
        std::string target;
        std::string method;
        std::unique_ptr<COVQuery> expression;
        bool valid = false;
    };

    // SqlCreate's steps: the plain properties, the links, and the lists of rules.
    void LoadSettings();
    uint16_t ApplyOwnerLinks();
    uint16_t LoadLists();
    void LoadCurrencyRules();
    void LoadNamedMethods();
    uint16_t LoadOnFieldUpdateSet();
    void LoadOnFieldUpdateInvoke();
    // A query bound to the component's SQL object, parsed from text.
    uint16_t ParseExpression(const std::string& text, std::unique_ptr<COVQuery>& query);
    // Evaluates query on the current record (values stand for the fields they name) and sets
    // target to the result, with field checks.
    uint16_t SetFromExpression(COVQuery& query, const std::string& target, const COVQueryValueMap* values);

    // Whether the property is present and reads exactly "Y".
    int IsPropertyYes(const char* name) const;
    int HasActiveRow() const;
    // An active field is configured and the current record is not active.
    int IsInactiveRecord();
    // Protection of the current record: seed protection on and seed data.
    int IsProtectedSeed();
    // A field's default value: its pre-default, evaluated.
    uint16_t GetFieldDefault(const std::string& field, std::string& value);
    // The value of the SQL object's current row through the number's canonical form.
    uint16_t CurrentNumber(const std::string& field, double& value, std::string& text);
    // The number into the record being written, through the SQL object.
    uint16_t SetSqlValue(const std::string& field, const std::string& value);
    // The business object's component: whether it is loaded, and whether it is active.
    int GetBCState(const std::string& name, int& active);
    // Runs call on a component of the business object (made when it is not loaded) with its
    // state saved around it; its observers then hear of its new data, and one that was not active
    // is made inactive again. A component that cannot be had is skipped (0).
    template <class Call>
    uint16_t WithBusComp(const std::string& name, Call call);

    // The set and invoke rules of a field that was set, with its old and new value.
    uint16_t OnFieldUpdateSet(const std::string& field, const std::string& oldValue, const std::string& newValue);
    uint16_t OnFieldUpdateInvoke(const std::string& field, const std::string& oldValue, const std::string& newValue);
    // The rules of one set (currency, set rules, invoke rules) with the guard against cycles.
    uint16_t RunFieldRules(const std::string& field, const std::string& oldValue, const std::string& newValue);
    // Each field watched by an invoke rule with its value on the active record, in the rules'
    // order (a failing read ends the list).
    using WatchedFields = std::vector<std::pair<std::string, std::string>>;
    WatchedFields WatchedValues();
    // Runs the invoke rules of each watched field whose value differs from before; stopOnFailure
    // returns the first failure, else failures are ignored.
    uint16_t InvokeChangedRules(const WatchedFields& before, bool stopOnFailure);
    int CanRunNamedMethod(const NamedMethod& entry);
    uint16_t RunNamedMethod(const NamedMethod& entry);

    // Deep copy, deep delete and foreign keys (deep_copy.cpp).
    void LoadUpdateFKey();
    int IsReachedThroughInterTable();
    // The child instance (cached by name) searched for the parent's children; linkField: the
    // child's field holding the parent's id. 27452 without a link, 27138 when none can be made.
    uint16_t GetChildBC(const std::string& parentId, const std::string& childName, COVBusComp*& child,
                        std::string* linkField);
    void ReleaseChildBCs();
    // The children of "Deep Copy" copied to the copy; the children named deleted.
    uint16_t DeepCopy(COVRecord* source, COVRecord* copy);
    uint16_t CopyChildren(const std::string& name, const std::string& sourceId, const std::string& newId);
    uint16_t DeleteChildren(const std::string& id, const CStringArray& names, uint16_t progress);
    // The children of "Deep Delete" and the record, in one transaction.
    uint16_t DeepDelete(COVRecord* record);
    // Undoing a deep copy that was never written deletes the children copied for it.
    uint16_t DropDeepCopy();

    // State models (state_model.cpp).
    uint16_t LoadStateModel();
    void ReleaseStateEngine();
    // 0 when the value may be set: 25129 without a transition, 25130 when its rule is not true.
    uint16_t VerifyStateModel(const std::string& field, const std::string& newValue);
    uint16_t ConstructStateModelPickListSearchSpec(const std::string& field, COVBusComp* pick);
    // 1 when the expression evaluates on the active record to a true boolean.
    int EvalBoolExpr(const std::string& expression);
    // Whether the field's pick list is a list of values, with its type.
    int GetStateLovType(const std::string& field, std::string& type);
    // Non-zero when the field has no active model or the models component cannot be positioned on it.
    uint16_t PositionOnStateModel(const std::string& field, std::string& modelId);
    // A governed field: its model (the models component positioned on it), whether its pick list
    // is a list of values and of which type, and its current value.
    struct GovernedField {
        bool governed = false;
        std::string modelId;
        int lov = 0;
        std::string type;
        std::string oldValue;
    };
    // governed stays false for a field without an active model; the failure of reading the value.
    uint16_t ReadGovernedField(const std::string& field, GovernedField& governed);
    // A field value as the models' state name (toName), or a name as the field's value; the same
    // text without a list of values.
    uint16_t ConvertState(int lov, const std::string& type, const std::string& text, int toName, std::string& out);
    // The positioned model's starting state as a field value.
    uint16_t StartingState(int lov, const std::string& type, std::string& value);
    // The transitions of the model from a state (to a state when given) open to the user.
    uint16_t SearchTransitions(const std::string& modelId, const std::string& from, const std::string* to);

    uint16_t Assign(std::string& result);
    uint16_t RefreshRecord();
    // The sequence number a new or copied record gets before it is made.
    uint16_t EarlySequence(int before, std::string& number);

    int m_bAdminNoDelete = 0;
    int m_bAdminNoUpdate = 0;
    int m_bProtectSeedData = 0;
    std::string m_strActiveField;
    std::string m_strRevisionField;
    CStringArray m_arrRevisionCopyFields;
    int m_bRevising = 0;
    std::string m_strSequenceField;
    int m_bSequenced = 0;
    int m_bSequenceUseMax = 1;
    int m_bInsertFirstLast = 0;
    std::string m_strSourceField;
    int m_bHasSourceField = 0;
    std::string m_strAssignObject;
    std::string m_strAssignResultsBC;
    COVService* m_pSrvrReqService = nullptr;
    std::vector<std::string> m_arrNoClearFields;
    std::vector<CurrencyRule> m_arrCurrencyRules;
    std::vector<NamedMethod> m_arrNamedMethods;
    std::vector<SetRule> m_arrSetRules;
    std::map<std::string, std::string> m_mapTriggerOnly;
    std::vector<InvokeRule> m_arrInvokeRules;
    int m_bInvokeOnWrite = 0;
    CStringArray m_arrDeepCopy;
    CStringArray m_arrDeepDelete;
    int m_bUpdateFKey = 0;
    std::vector<CStringArray> m_arrFKeyGroups;
    CStringArray m_arrFKeyChildren;
    // Child instances of the deep operations, owned.
    std::map<std::string, COVBusComp*> m_mapChildBC;
    // The state models: the engine (held), its components, the governed fields' model ids.
    COVBusObj* m_pStateEngine = nullptr;
    COVBusComp* m_pStateModels = nullptr;
    COVBusComp* m_pStateTransitions = nullptr;
    std::map<std::string, std::string> m_mapStateModels;
    std::unique_ptr<COVQuery> m_pStateExpr;
    int m_bHasStateModel = 0;
    // The id of the pending copy whose children are written.
    std::string m_strDeepCopyId;
    // The fields whose rules are running, outermost first.
    CStringArray m_arrRulesRunning;
    // Cleansing and de-duplication: settings, pending flags, engines and the comparison component.
    std::unique_ptr<COVClnsDDupState> m_pClnsDDup;
};

class COVUndoBaseRevise : public COVUndoAction {
    OV_DECLARE_DYNCREATE(COVUndoBaseRevise)

public:
    COVUndoBaseRevise() = default;
    explicit COVUndoBaseRevise(COVBCBase* bc);
    uint16_t DoEndAction(int commit) override;
    uint16_t Redo() override;

private:
    std::string m_strNewRowId;
};
