// COVBusObj, the run-time business object: it makes its business components by name on first
// request, keeps one instance per name and wires parents and children along the links of its
// definition. Reference counted; the model makes it (COVModel::GetBusObj) and deleting it
// deletes its components whatever their counts.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVBCBookmark;
class COVBCDef;
class COVBOBookmark;
class COVBODef;
class COVBusComp;
class COVELBusObjImpl;
class COVLinkDef;
class COVModel;
class COVPropertySet;

class COVBusObj : public COVObject {
    friend class COVModel;

public:
    COVBusObj(const COVBusObj&) = delete;
    COVBusObj& operator=(const COVBusObj&) = delete;

    void AddRef() { ++m_nRefCount; }
    // At 0 the object deletes itself.
    void Release();
    int GetRefCount() const { return m_nRefCount; }

    // The loaded instance with one more reference, or a new one wired to its parent and
    // children. 27131 (component, object) when it is not a component of the object or has no
    // definition; 27153 when it cannot be made; 27169 when its links make a cycle.
    uint16_t GetBusComp(const char* name, COVBusComp*& busComp);
    uint16_t GetBusComp(uint16_t nameId, COVBusComp*& busComp) {
        return GetBusComp(GetLocalString(nameId).c_str(), busComp);
    }
    int IsBusCompLoaded(const std::string& name, COVBusComp*& busComp) const;
    // 1 with the component's active flag when it is loaded; 0 with active 0 when it is not.
    int GetBCState(const char* name, int& active) const;
    int EnumBusComps(int first, std::string& name, COVBCDef*& def);
    int EnumLoadedBusComps(int first, COVBusComp*& busComp);
    // The definition's link name for the component; whether it is not empty.
    int GetBCLinkName(const std::string& busCompName, std::string& link) const;
    // Enters a component made by another one (an aggregate) under that name.
    void EnterBusComp(const std::string& name, COVBusComp* busComp) { m_mapBusComps[name] = busComp; }
    // Forgets a component that is being destroyed.
    void RemoveBusComp(const COVBusComp* busComp);

    void GetName(std::string& name) const;
    void GetModel(COVModel*& model) const { model = m_pModel; }
    COVModel* GetModel() const { return m_pModel; }
    void GetNamedQuery(std::string& name) const { name = m_strNamedQuery; }
    int GetAdminMode() const { return m_bAdminMode; }
    // On every loaded component, then on the object; the first failure stops.
    uint16_t SetAdminMode(int mode);
    uint16_t& LongOpDepth() { return m_nLongOpDepth; }
    // Field activation for opening a view: the components handed out for the first time in the
    // block get their fields deactivated.
    void BeginActivationBlock();
    // Re-executes each component of the block whose activated fields need a new query, back on
    // its record or, that gone, its first row. Failures are not reported.
    void EndActivationBlock();
    // Executes and homes every top-level component (with predefOnly, those that accept
    // predefined queries); the first failure stops.
    uint16_t Execute(int predefOnly);
    // Every loaded component inactive, so that it is not queried again when its parent moves.
    void Reset();
    // Resets the position of every active component without a parent; the first failure stops.
    uint16_t ResetPosition();
    int IsExecuted() const;

    // Saved queries. The list of the definition's saved-query component, made on first request
    // (null and 0 when the definition names none; 27158 when it cannot be made).
    uint16_t GetQueryList(COVBusComp*& list);
    // The saved queries' names and the current one; with applyDefault and no current one, the
    // preferred name when listed, else the first, is applied.
    uint16_t BuildQueryList(CStringArray& names, std::string& current, int& hasList, int applyDefault,
                            const char* preferred);
    // Applies a saved query by name (the empty name clears every query); 27234 when unknown.
    uint16_t SetNamedQuery(const std::string& name);
    uint16_t ExecNamedQuery(const std::string& name);

    // The query text: per component a search and a sort clause, each the component's name in
    // quotes, the separator, the kind, "=" and the value in double quotes. Setting it clears the
    // queries of the loaded components and applies the clauses of those that are loaded; a
    // component loaded later gets its clauses when it is made. 27132 for malformed text, 27235
    // for a refused clause or an unknown kind.
    uint16_t SetQuerySpec(const std::string& text);
    uint16_t GetQuerySpec(std::string& text);
    void ClearQuerySpec();
    // Positions the component on the records whose field has the value, in the view mode given
    // (4 keeps the component's); 27231 when none has it.
    uint16_t DrillDownByField(const std::string& busCompName, const std::string& field, const std::string& value,
                              const std::string& viewName, uint16_t viewMode);
    // The next token of a query text: ".", a quoted token with its quotes, or a word; empty at
    // the end or after a blank before ".".
    static std::string& GetNextToken(std::string& token, const char*& cursor);
    // Bookmarks: fills (making when null) one of admin mode, the flag, the named query and each
    // loaded top-level component with its children; the set form is of type "boBookmark".
    uint16_t CreateBookmark(COVBOBookmark*& bookmark, int ignoreContext);
    uint16_t CreateBookmark(std::unique_ptr<COVPropertySet>& set, int ignoreContext);
    // Restores each component's bookmark. A bookmark may lower admin mode, never switch it on:
    // that is for whoever opens the view.
    uint16_t GotoBookmark(COVBOBookmark* bookmark);
    uint16_t GotoBookmark(COVPropertySet* set);
    // A loaded component goes to the bookmark without its context; 27231 when its record is
    // gone. An unloaded component is a success.
    uint16_t SetContext(const std::string& busCompName, COVBCBookmark* bookmark);
    uint16_t SetContext(const std::string& busCompName, COVPropertySet* set);
    COVELBusObjImpl* GetELImpl() const { return m_pELImpl; }
    void SetELImpl(COVELBusObjImpl* impl) { m_pELImpl = impl; }

protected:
    // The values of the clauses of one component in the query text (the other kinds are passed
    // back as they are); 27132 when the text is malformed or a clause of it has an unknown kind.
    uint16_t GetQueryForBC(const std::string& busCompName, int ignored, std::string& search, std::string& sort,
                           std::string& other1, std::string& other2, std::string& other3);

private:
    COVBusObj(COVBODef* def, COVModel* model);
    // The clause at cursor; false at the end of the text.
    struct QueryClause {
        std::string busComp, kind, value;
    };
    uint16_t NextQueryClause(const char*& cursor, QueryClause& clause, bool& found);
    // Each clause of the query text in order; the first failure (27132 for malformed text, or
    // apply's status) stops and is left on the object.
    uint16_t ParseQueryText(const std::function<uint16_t(QueryClause&)>& apply);
    void ClearBusCompQueries();
    bool IsQueryKeyword(const std::string& token, uint16_t id) const;
    static bool AcceptsQueryText(COVBusComp* busComp);
    ~COVBusObj() override;
    // Links a new component to its loaded parent and its loaded children.
    uint16_t WireBusComp(COVBusComp* busComp);
    uint16_t Attach(COVBusComp* parent, COVBusComp* child, COVLinkDef* link);
    // A new component's clauses of the query text.
    uint16_t ApplyQueryText(COVBusComp* busComp);

    std::map<std::string, COVBusComp*> m_mapActivation;
    int m_bAdminMode = 0;
    int m_bActivation = 0;
    std::map<std::string, COVBusComp*> m_mapBusComps;
    int m_nBusCompEnumPos = 0;
    int m_nLoadedEnumPos = 0;
    std::vector<COVLinkDef*> m_arrLinks;
    COVBODef* m_pBODef;
    COVModel* m_pModel;
    COVBusComp* m_pQueryList = nullptr;
    std::string m_strNamedQuery;
    std::string m_strQuerySpec;
    int m_nRefCount = 1;
    uint16_t m_nLongOpDepth = 0;
    COVELBusObjImpl* m_pELImpl = nullptr;
};
