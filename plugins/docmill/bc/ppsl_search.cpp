/*
 * Builds a search specification from field and value pairs and sets it on a component, taking the
 * words between the parts from the language resources.
 */
#include "plugins/docmill/bc/ppsl_search.h"

#include "common/object_base.h"
#include "common/string_utils.h"
#include "datamgr/sql/query.h"
#include "objmgr/buscomp/bus_comp.h"
#include "plugins/docmill/bc/ppsl_names.h"

uint16_t OVPpslEqualitySpec(const COVObjectBase& texts, const std::vector<OVPpslTerm>& terms, std::string& spec) {
    const std::string& blank = texts.GetLocalString(OVSTR_PPSL_BLANK);
    const std::string joint = blank + texts.GetLocalString(OVSTR_PPSL_AND) + blank;
    const std::string equals = blank + texts.GetLocalString(OVSTR_PPSL_EQUALS) + blank;
    std::string text;
    for (const auto& [field, value] : terms) {
        // FieldDataToSearch rewrites its argument in place, so it works on a copy of the caller's
        // term.
        std::string literal = value;
        if (!FieldDataToSearch(literal)) return OVMSG_QUERY_UNSEARCHABLE_VALUE;
        if (!text.empty()) text += joint;
        text += SearchFieldRef(field) + equals + literal;
    }
    // Assigned only after every term has passed, so a refusal leaves spec untouched; no terms give
    // an empty specification.
    spec = std::move(text);
    return 0;
}

uint16_t OVPpslSetEqualitySearch(COVBusComp& bc, const std::vector<OVPpslTerm>& terms) {
    std::string spec;
    if (uint16_t status = OVPpslEqualitySpec(bc, terms, spec)) return bc.Fail(status);
    return bc.SetSearchSpec(spec);
}
