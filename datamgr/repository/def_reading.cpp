#include "datamgr/repository/def_reading.h"

#include <cstdlib>

#include "common/local_strings.h"
#include "datamgr/repository/cdf.h"
#include "platform/core/text.h"

namespace defread {

const repo::TypeLayout& Layout(const char* typeName) {
    const repo::TypeLayout* layout = repo::FindType(typeName);
    if (!layout) std::abort();  // the layout table lacks a type its own readers need
    return *layout;
}

bool IsWord(const std::string& text, uint16_t id) {
    if (text.empty() || !g_pLocalStringManager) return false;
    const std::string& word = g_pLocalStringManager->GetLocalString(id);
    return !word.empty() && ov::EqualsNoCase(text, word);
}

uint16_t ReadValues(COVCdf& cdf, COVObjectBase& errors, repo::Record& record) {
    uint16_t status = record.Read(cdf, cdf.GetFormatVersion());
    if (status) errors.CopyErrorMsg(&cdf);
    return status;
}

uint16_t ReadSymbol(COVCdf& cdf, COVObjectBase& errors, std::string& text) {
    uint16_t status = cdf.GetNextProp(text);
    if (status) errors.CopyErrorMsg(&cdf);
    return status;
}

}  // namespace defread
