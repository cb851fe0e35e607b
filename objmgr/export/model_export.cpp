// The model's part of the report export: what outlives one export.
#include "objmgr/model/model.h"

#include "objmgr/export/export.h"
#include "platform/core/library.h"

COVModelExport& COVModel::GetExportState() {
    if (!m_pExportState) m_pExportState = std::make_shared<COVModelExport>();
    return *m_pExportState;
}
