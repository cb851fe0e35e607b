// COVBusObj, the run-time business object: it makes its business components by name on first
// request, keeps one instance per name and wires parents and children along the links of its
// definition. Reference counted; the model makes it (COVModel::GetBusObj) and deleting it
// deletes its components whatever their counts.
#pragma once
#include <cstdint>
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

private:
    COVBusObj(COVBODef* def, COVModel* model);
    ~COVBusObj() override;
    // Links a new component to its loaded parent and its loaded children.
    uint16_t WireBusComp(COVBusComp* busComp);
    uint16_t Attach(COVBusComp* parent, COVBusComp* child, COVLinkDef* link);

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
