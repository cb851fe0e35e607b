// COVService, the base of every service: a named, reference-counted object that offers methods
// by name without being a business component. The application model finds or makes a service
// by its name, which is also its class name (COVModel::GetService), and keeps it registered
// until its count reaches 0 or the model goes.
#pragma once
#include <cstdint>
#include <string>

#include "common/object_base.h"
#include "datamgr/repository/ov_object.h"

class COVBusComp;
class COVModel;

class COVService : public COVObject {
    OV_DECLARE_DYNCREATE(COVService)

public:
    COVService() = default;
    COVService(const COVService&) = delete;
    COVService& operator=(const COVService&) = delete;

    // Names the service and, with a model, registers it there; ("", null) detaches it.
    void Init(const char* name, COVModel* model);
    const std::string& GetName() const { return m_strName; }
    void AddRef() { ++m_nRefCount; }
    // At 0 the service leaves its model's registration and deletes itself.
    void Release();
    int GetRefCount() const { return m_nRefCount; }
    int IsSingleInstance() const { return m_bSingleInstance; }
    int IsStarted() const { return m_bStarted; }
    void SetBusComp(COVBusComp* busComp) { m_pBusComp = busComp; }

    virtual int CanInvokeMethod(const char* name);
    virtual uint16_t Start(const char* arguments);

    // Runs a method by name (DoInvokeMethod) with the result emptied first; a failure stays on
    // the service's error stack. Services raise no script events.
    uint16_t InvokeMethod(const char* name, CStringArray& args, std::string& result);
    uint16_t InvokeMethod(const char* name);

protected:
    // Normally reached through Release.
    ~COVService() override = default;
    // The base offers no method: 27245 with the name.
    virtual uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result);

    COVBusComp* m_pBusComp = nullptr;
    COVModel* m_pModel = nullptr;

private:
    int m_bStarted = 0;
    int m_bSingleInstance = 1;
    std::string m_strName;
    int m_nRefCount = 1;
};
