#include "datamgr/repository/side_defs.h"

#include "platform/core/text.h"

namespace {
constexpr uint16_t kNoImportSource = 27182;
}

uint16_t COVImportObjDef::GetImportSrcDef(const std::string& name, COVImportSrcDef*& def) {
    def = nullptr;
    for (const auto& source : m_srcDefs)
        if (source && ov::EqualsNoCase(source->m_name, name)) {
            def = source.get();
            ClearErrorMsg();
            return 0;
        }
    return Fail(kNoImportSource, {name});
}

int COVAssignItemTypeDef::EnumItemAttributes(int first, COVAssignItemAttrDef*& def, int& index) const {
    index = first ? 0 : index + 1;
    def = nullptr;
    if (index >= 0 && static_cast<size_t>(index) < m_attrDefs.size()) def = m_attrDefs[static_cast<size_t>(index)].get();
    return def != nullptr;
}
