#include "datamgr/repository/def_reading.h"

#include <cstdlib>

#include "common/local_strings.h"
#include "common/udf_app.h"
#include "datamgr/repository/cdf.h"
#include "platform/core/text.h"

namespace defread {

namespace {

constexpr uint16_t kNameDiffers = 27661;

}  // namespace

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

int ExtensionTypeCode(const std::string& text) {
    static constexpr WordCode<int> kWords[] = {{26799, 1}, {26800, 2}};
    int code = 0;
    return ParseWord(text, kWords, code) ? code : 0;
}

int16_t VisibilityCode(const std::string& text) {
    if (text == "Manager") return OV_VIS_MANAGER;
    if (text == "Sales Rep") return OV_VIS_SALES_REP;
    if (text == "Personal") return OV_VIS_PERSONAL;
    if (text == "All") return OV_VIS_ALL;
    return OV_VIS_NOT_GIVEN;
}

long SlotNumber(std::string_view text, long limit) {
    text = ov::Trim(text);
    if (text.empty() || text.size() > 6) return 0;
    long n = 0;
    for (char c : text) {
        if (!ov::IsAsciiDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= limit ? n : 0;
}

CStringArray ObjectNamesOf(COVCdf* cdf, const std::string& type) {
    CStringArray names;
    std::string name;
    if (cdf)
        for (int first = 1; cdf->EnumObjects(first, type, name); first = 0) names.push_back(name);
    return names;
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

uint16_t ReadEndMarker(COVCdf& cdf, COVObjectBase& errors, uint16_t number, const CStringArray& parameters) {
    std::string end;
    if (uint16_t status = ReadSymbol(cdf, errors, end)) return status;
    if (end != "NULL") return errors.Fail(number, parameters);
    return 0;
}

uint16_t Outcome(COVObjectBase& store, uint16_t status) {
    if (status == 0) store.ClearErrorMsg();
    return status;
}

void NoteOwnName(COVDefStore& store, const char* typeName, const std::string& name, const std::string& own) {
    if (own != name) store.AddLoadNotice(kNameDiffers, {typeName, name, own});
}

}  // namespace defread
