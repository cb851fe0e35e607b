/*
 * Turns a code into its display text through the installed look-up when there is one, and through
 * the model otherwise.
 */
#include "plugins/sales/expensebc/exp_lov.h"

#include <utility>

#include "datamgr/model/model_phys_def.h"

namespace {

// Set by tests only; the components look values up on the user-interface thread.
OVExpenseLovLookup& InstalledLookup() {
    static OVExpenseLovLookup lookup;
    return lookup;
}

}  // namespace

uint16_t OVExpenseLovNameVal(COVModelPhysDef& model, const std::string& code, const std::string& type,
                             std::string& display) {
    display.clear();
    if (const OVExpenseLovLookup& lookup = InstalledLookup()) {
        const uint16_t status = lookup(model, code, type, display);
        // The look-up may have filled display before it failed, and callers are promised an empty
        // one.
        if (status) display.clear();
        return status;
    }
    return model.GetLovNameVal(code, type, display);
}

void OVExpenseSetLovLookup(OVExpenseLovLookup lookup) { InstalledLookup() = std::move(lookup); }
