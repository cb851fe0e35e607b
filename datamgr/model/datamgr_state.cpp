#include "datamgr/model/datamgr_state.h"

#include "datamgr/model/cfg_values.h"

int COVDataMgrState::ParseSqlStyleName(const char* name, uint16_t& style) {
    // The order of the comparisons is the order in which the names are tried.
    struct Style { uint16_t text; uint16_t code; };
    static constexpr Style kStyles[] = {{26828, 1}, {26827, 2}, {26825, 5}, {26826, 3}, {26824, 4}};
    if (!name) return 0;
    for (const Style& s : kStyles) {
        if (OVCfgIsWord(name, s.text)) {
            style = s.code;
            return 1;
        }
    }
    return 0;
}
