// An export whose fields and values are the test's own, with its statement operations in reach.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "common/datum.h"
#include "objmgr/export/export.h"
#include "objmgr/buscomp/field.h"

namespace omtest {

// An export whose fields and values are the test's own.
class TestExport : public COVExport {
public:
    using COVExport::m_hDbc;
    using COVExport::m_hEnv;
    using COVExport::BindParameters;
    using COVExport::BuildCreateTblStmt;
    using COVExport::BuildInsertStmt;
    using COVExport::ConvertFieldNameToOneWord;
    using COVExport::DriverText;
    using COVExport::InsertRecords;
    using COVExport::PatchFieldName;
    using COVExport::m_lengths;
    using COVExport::m_nMaxNameLen;
    using COVExport::m_odbc;
    using COVExport::m_pReportDef;
    using COVExport::m_tableColumns;

    // Makes a field without a component or an SQL field behind it. A length of 0 leaves the text
    // length the field starts with. The result points into m_fields, which owns the field, so it
    // dies with the exporter or when the same name is added again.
    COVField* Add(const std::string& name, uint16_t type, int length = 0) {
        auto field = std::make_unique<COVField>(name, nullptr, nullptr);
        field->SetDataType(type);
        if (length) field->SetTextLen(length);
        COVField* made = field.get();
        m_fields[name] = std::move(field);
        return made;
    }
    // The table's column list: the fields in order.
    void Columns(const std::string& table, const CStringArray& names) { m_tableColumns[table] = names; }

    // Values by field name, read at the time of the insert; they can be set before or after the
    // statements are built.
    std::map<std::string, std::string> m_values;

protected:
    // Answers from the test's fields and ignores the component, which may be null. An unknown name
    // gives 0 and a null field.
    int FindField(COVBusComp*, const std::string& name, COVField*& field) override {
        auto it = m_fields.find(name);
        field = it == m_fields.end() ? nullptr : it->second.get();
        return field ? 1 : 0;
    }
    uint16_t ReadText(COVBusComp*, const std::string& name, std::string& value) override {
        // A name without a value reads as empty text and succeeds.
        value = m_values[name];
        return 0;
    }
    uint16_t ReadDatum(COVBusComp*, const std::string& name, COVDatum& value) override {
        // The text is converted by the datum itself, and its status goes back to the export.
        return value.SetAsString(m_values[name].c_str());
    }

private:
    std::map<std::string, std::unique_ptr<COVField>> m_fields;
};

}  // namespace omtest
