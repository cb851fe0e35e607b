/*
 * Turns a bitmap definition into a picture the caller owns, through the frame manager's loader;
 * null without either.
 */
#include "uiframe/shell/dialog_bar.h"

#include "objmgr/model/model.h"
#include "uiframe/controls/dib.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

std::unique_ptr<COVDIB> OVBarImage(COVFrameMgr* frameMgr, COVBitmapDef* def) {
    COVUdfLoader* model = frameMgr ? frameMgr->m_pModel : nullptr;
    return std::unique_ptr<COVDIB>(model ? model->CreateDIB(def) : nullptr);
}
