/*
 * Ties a service's life to its reference count and its model's list, and runs its methods by name:
 * InvokeMethod clears the result and old errors around DoInvokeMethod, which derived services
 * override.
 */
#include "objmgr/model/service.h"

#include "objmgr/model/model.h"

OV_IMPLEMENT_DYNCREATE(COVService, COVObject)

namespace {
constexpr uint16_t kNoSuchServiceMethod = 27245;  // %1 the method
}

void COVService::Init(const char* name, COVModel* model) {
    m_strName = name ? name : "";
    m_pModel = model;
    if (model) model->RegisterService(this);
}

void COVService::Release() {
    // The count starts at 1, so a Release without an earlier AddRef ends the service.
    if (--m_nRefCount > 0) return;
    // Done before the delete, or the model's list would keep a dangling pointer. A detached
    // service has no model to leave.
    if (m_pModel) m_pModel->UnRegisterService(this);
    delete this;
}

int COVService::CanInvokeMethod(const char*) { return 0; }

uint16_t COVService::Start(const char*) {
    m_bStarted = 1;
    return 0;
}

uint16_t COVService::DoInvokeMethod(const char* name, CStringArray&, std::string&) {
    return Fail(kNoSuchServiceMethod, {name ? name : ""});
}

uint16_t COVService::InvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    ClearErrorMsg();
    if (uint16_t status = DoInvokeMethod(name, args, result)) {
        // The method's own message and parameters stay when it set them.
        if (GetErrorCode() != status) SetErrorMsg(status);
        return status;
    }
    ClearErrorMsg();
    return 0;
}

uint16_t COVService::InvokeMethod(const char* name) {
    CStringArray args;
    std::string result;
    return InvokeMethod(name, args, result);
}
