// The model's services: found by name in registration order, else made by class name.
#include <algorithm>

#include "common/commonlib.h"
#include "common/udf_app.h"
#include "objmgr/model/model.h"
#include "objmgr/model/service.h"
#include "platform/core/text.h"

namespace {
constexpr uint16_t kNoSuchClass = 0xFFFF;
}

uint16_t COVModel::GetService(const char* name, COVService*& service) {
    service = nullptr;
    const std::string wanted = name ? name : "";
    for (COVService* registered : m_arrServices) {
        if (ov::EqualsNoCase(registered->GetName(), wanted)) {
            service = registered;
            ClearErrorMsg();
            return 0;
        }
    }
    // A class the repository names has its library loaded first; the others live in a library
    // already loaded.
    COVClassDef* classDef = nullptr;
    if (GetClassDef(wanted, classDef) == 0) {
        if (uint16_t status = LoadClassDll(wanted, 0)) return status;
    }
    ClearErrorMsg();
    const ov::RuntimeClass* cls = QRXGetRuntimeClass(wanted.c_str());
    if (!cls || !cls->IsDerivedFrom(OV_RUNTIME_CLASS(COVService))) return kNoSuchClass;
    service = static_cast<COVService*>(cls->CreateObject());
    if (!service) return kNoSuchClass;
    service->Init(wanted.c_str(), this);
    return 0;
}

// A service registers once: the model releases each registered one once when it goes.
void COVModel::RegisterService(COVService* service) {
    if (service && std::find(m_arrServices.begin(), m_arrServices.end(), service) == m_arrServices.end())
        m_arrServices.push_back(service);
}

void COVModel::UnRegisterService(COVService* service) {
    auto it = std::find(m_arrServices.begin(), m_arrServices.end(), service);
    if (it != m_arrServices.end()) m_arrServices.erase(it);
}

void COVModel::DetachServices() {
    std::vector<COVService*> services;
    services.swap(m_arrServices);
    for (COVService* service : services) {
        service->Init("", nullptr);
        service->Release();
    }
}
