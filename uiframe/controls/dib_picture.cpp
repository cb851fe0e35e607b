// A repository bitmap made into a picture (dib.h).
#include <memory>

#include "objmgr/model/model.h"
#include "uiframe/controls/dib.h"

// Fetches a bitmap's stored bytes from the model and loads them as an image; the unique_ptr frees
// the picture when loading fails.
COVDIB* OVPictureOfBitmapDef(COVModel* model, COVBitmapDef* bitmap) {
    void* data = nullptr;
    int size = 0;
    if (!model || !bitmap || !model->GetBitmapData(bitmap, data, size) || !data || size <= 0) return nullptr;
    auto picture = std::make_unique<COVDIB>();
    if (!picture->Load(data, size)) return nullptr;
    return picture.release();
}
