#include "uiframe/shell/dialog_bar.h"

#include "objmgr/model/model.h"
#include "uiframe/dialogs/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

std::unique_ptr<COVDIB> OVBarImage(COVFrameMgr* frameMgr, COVBitmapDef* def) {
    COVUdfLoader* model = frameMgr ? frameMgr->m_pModel : nullptr;
    void* data = nullptr;
    int size = 0;
    if (!def || !model || !model->GetBitmapData(def, data, size) || !data) return nullptr;
    auto dib = std::make_unique<COVDIB>();
    if (!dib->Load(data, size)) return nullptr;
    return dib;
}
