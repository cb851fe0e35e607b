/*
 * Answers questions about the sample's fields from one table of rows, each tying a component's
 * field to its database table, column and kind. The lookups scan that table from its start and
 * hand back pointers into it, so a field is described once and shared by its callers. The base
 * table and the required fields are decided apart from it, by comparing names.
 */
#include "tools/soak/sample_model.h"

#include <cstring>

namespace soak {

const std::vector<FieldInfo>& Fields() {
    // Built at the first call and kept until the program ends, so the pointers the lookups below
    // hand out stay valid.
    static const std::vector<FieldInfo> fields = {
        {"Account", "Name", "OV_ACCOUNT", "NAME", FieldKind::text, 100, false},
        {"Account", "Location", "OV_ACCOUNT", "LOCATION", FieldKind::text, 50, false},
        {"Account", "Main Phone", "OV_ACCOUNT", "MAIN_PHONE", FieldKind::phone, 40, false},
        {"Account", "Type", "OV_ACCOUNT", "ACCOUNT_TYPE", FieldKind::text, 30, false},
        {"Account", "Region", "OV_ACCOUNT_EXTRA", "REGION", FieldKind::text, 30, true},
        {"Account", "Employees", "OV_ACCOUNT_EXTRA", "EMPLOYEES", FieldKind::integer, 0, true},
        {"Contact", "First Name", "OV_CONTACT", "FIRST_NAME", FieldKind::text, 50, false},
        {"Contact", "Last Name", "OV_CONTACT", "LAST_NAME", FieldKind::text, 50, false},
        {"Contact", "Email", "OV_CONTACT", "EMAIL", FieldKind::text, 100, false},
        {"Contact", "Work Phone", "OV_CONTACT", "WORK_PHONE", FieldKind::phone, 40, false},
        {"Contact", "Title", "OV_CONTACT", "TITLE", FieldKind::text, 15, false},
        {"Contact", "Birth Date", "OV_CONTACT", "BIRTH_DATE", FieldKind::date, 0, false},
        {"Contact", "Comments", "OV_CONTACT", "COMMENTS", FieldKind::note, 0, false},
        {"Contact", "Work Location", "OV_CONTACT", "WORK_LOCATION", FieldKind::text, 50, false},
        {"Contact", "Account Id", "OV_CONTACT", "ACCOUNT_ID", FieldKind::text, 15, false, false},
        {"Account", "Primary Contact Id", "OV_ACCOUNT", "MAIN_CONTACT_ID", FieldKind::text, 15, false, false},
        {"Contact", "Primary Account Id", "OV_CONTACT", "MAIN_ACCOUNT_ID", FieldKind::text, 15, false, false},
    };
    return fields;
}

std::vector<const FieldInfo*> FieldsOf(const std::string& component) {
    std::vector<const FieldInfo*> out;
    for (const FieldInfo& f : Fields())
        if (component == f.component && f.settable) out.push_back(&f);
    // Fields that are only read back are left out: for Contact this gives eight fields, without
    // Account Id and Primary Account Id.
    return out;
}

const FieldInfo* FindField(const std::string& component, const std::string& field) {
    for (const FieldInfo& f : Fields())
        if (component == f.component && field == f.field) return &f;
    // An unknown pair gives null, which the caller must test for.
    return nullptr;
}

// Any component but Account gives the contact table, a misspelt one too.
const char* BaseTable(const std::string& component) { return component == "Account" ? "OV_ACCOUNT" : "OV_CONTACT"; }

bool IsRequired(const std::string& component, const std::string& field) {
    return (component == "Account" && field == "Name") || (component == "Contact" && field == "Last Name");
}

}  // namespace soak
