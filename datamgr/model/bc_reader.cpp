/*
 * Builds search texts from terms, obtains SQL objects and runs complete reads of a business
 * component. The read by name looks up the definition and hands over to the read by definition,
 * which creates the object, activates the fields, lets prepare restrict the query, executes it and
 * passes the rows to the callback one at a time. A failing step copies its messages to the
 * caller's error object before its status is returned.
 */
#include "datamgr/model/bc_reader.h"

#include <memory>

#include "common/string_utils.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/data_list.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

namespace {

uint16_t Failed(uint16_t status, COVObjectBase& errors, COVObjectBase* from) {
    // The messages are copied here, before the caller returns and its Releaser lets go of the
    // object they come from.
    errors.SetErrorMsg(status, nullptr, from);
    return status;
}

// Gives the object back through Release instead of delete, on whichever path the read ends, since
// it may have come from the pool.
struct Releaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};

}  // namespace

bool OVSearchText(const std::vector<OVSearchTerm>& terms, std::string& text) {
    text.clear();
    for (const OVSearchTerm& term : terms) {
        // A copy, because FieldDataToSearch turns the text into a literal in place.
        std::string literal = term.value;
        if (!FieldDataToSearch(literal)) {
            // A partial text would search with a condition missing and find too many rows, so
            // nothing of it is left.
            text.clear();
            return false;
        }
        if (!text.empty()) text += " AND ";
        text += SearchFieldRef(term.field) + " " + term.op + " " + literal;
    }
    return true;
}

uint16_t OVSetSearchTerms(COVSqlObj& obj, const std::vector<OVSearchTerm>& terms) {
    std::string text;
    if (!OVSearchText(terms, text)) return obj.Fail(OVMSG_QUERY_UNSEARCHABLE_VALUE);
    return obj.SetSearchSpec(text);
}

uint16_t OVNewSqlObj(COVModelPhysDef* model, COVSqlBCDef* def, COVSqlObj*& obj, COVObjectBase& errors) {
    obj = nullptr;
    if (!model) return Failed(OVMSG_DATAMGR_NOT_STARTED, errors, nullptr);
    // A pooled object when there is one.
    if (uint16_t status = model->CreateSqlObj(def, obj)) return Failed(status, errors, model);
    return 0;
}

uint16_t OVReadBusCompRows(COVModelPhysDef* model, COVSqlBCDef* def, const CStringArray& fields,
                           const OVBCReadPrepare& prepare, const OVBCReadRow& row, COVObjectBase& errors,
                           int forwardOnly, int ignoreMax) {
    COVSqlObj* made = nullptr;
    if (uint16_t status = OVNewSqlObj(model, def, made, errors)) return status;
    std::unique_ptr<COVSqlObj, Releaser> obj(made);
    obj->DeactivateFields(0);
    std::vector<COVSqlField*> columns;
    for (const std::string& name : fields) {
        COVSqlField* field = nullptr;
        if (uint16_t status = obj->GetSqlField(name, field)) return Failed(status, errors, obj.get());
        if (uint16_t status = obj->ActivateField(name, 0)) return Failed(status, errors, obj.get());
        // Only the pointer is kept now; the field's column number is read in the row loop, after
        // Execute.
        columns.push_back(field);
    }
    if (prepare) {
        if (uint16_t status = prepare(*obj)) return Failed(status, errors, obj.get());
    }
    if (uint16_t status = obj->Execute(0, forwardOnly, ignoreMax)) return Failed(status, errors, obj.get());
    COVDataList* list = obj->m_pDataList;
    if (!list) return 0;
    // Row by row, each appended as the cache's last row (a forward-only cursor keeps only it).
    for (;;) {
        int added = 0;
        if (uint16_t status = obj->AddListRow(nullptr, added)) return Failed(status, errors, obj.get());
        if (!added || list->GetNumRows() == 0) break;
        // The appended row is the last one: index 2 when the list holds three rows, 0 when a
        // forward-only cursor keeps one.
        list->SetCurrentRowIndex(list->GetNumRows() - 1);
        CStringArray values;
        values.reserve(columns.size());
        for (COVSqlField* field : columns) {
            std::string value;
            // A field without a column still adds an empty text, so the values stay aligned with
            // the fields asked for.
            if (field->m_nColumn >= 0) list->GetDataValue(field->m_nColumn, value);
            values.push_back(std::move(value));
        }
        row(values);
    }
    return 0;
}

uint16_t OVReadBusCompRows(COVModelPhysDef* model, const std::string& busCompName, const CStringArray& fields,
                           const OVBCReadPrepare& prepare, const OVBCReadRow& row, COVObjectBase& errors,
                           int forwardOnly, int ignoreMax) {
    COVDataMgrState* state = COVDataMgrState::GetState();
    if (!state) return Failed(OVMSG_DATAMGR_NOT_STARTED, errors, nullptr);
    COVDefStore* store = state->GetDefStore();
    COVSqlBCDef* def = nullptr;
    if (uint16_t status = store->GetSqlBCDef(busCompName, def, 1, 0)) return Failed(status, errors, store);
    return OVReadBusCompRows(model, def, fields, prepare, row, errors, forwardOnly, ignoreMax);
}
