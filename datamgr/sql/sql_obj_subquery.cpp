// Sub-queries of conditions on multi-value fields. A condition such as EXISTS ([Contact Name] =
// 'x') becomes "parent column IN (SELECT child column FROM ... WHERE ...)" over a fresh object of
// the multi-value link's destination business component, linked by the link's destination link:
// its named searches, its join conditions and the condition itself, written with the
// destination field's column. A destination field that is multi-valued itself nests one level
// deeper; level n aliases its tables "SQn_T1" ...
#include <memory>
#include <string>

#include "datamgr/model/data_source.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/query.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/sql/sql_style.h"

namespace {

constexpr uint16_t kMsgLinkDestMissing = 27417;  // %1 link, %2 field, %3 business component

struct Releaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};

}  // namespace

uint16_t COVSqlObj::GetMvgSubQuery(const std::string& fieldName, BindVarsPtr& binds, COVQueryNode* node,
                                   std::string& out) {
    COVSqlField* field = nullptr;
    if (uint16_t status = GetSqlField(fieldName, field)) return status;
    if (!field->IsMultiValued()) return Fail(OVMSG_QUERY_NOT_MULTI_VALUED, {fieldName});
    return BldSubQuery(field, 1, binds, node, out);
}

uint16_t COVSqlObj::BldSubQuery(COVSqlField* field, int count, BindVarsPtr& binds, COVQueryNode* node,
                                std::string& out) {
    COVMVLinkDef* mvLink = nullptr;
    if (!m_pBCDef || !m_pBCDef->GetMVLinkDef(field->GetTableName(), mvLink) || !mvLink || !m_pDataSource)
        return Fail(OVMSG_QUERY_NOT_MULTI_VALUED, {field->GetErrorName()});
    // A fresh object of the destination for this sub-query alone.
    COVSqlBCDef* childDef = nullptr;
    COVDefStore* store = COVDataMgrState::GetState()->GetDefStore();
    if (uint16_t status = store->GetSqlBCDef(mvLink->m_destBusComp, childDef, 1, 0)) {
        SetErrorMsg(status, nullptr, store);
        return status;
    }
    COVSqlObj* made = nullptr;
    if (uint16_t status = m_pDataSource->CreateSqlObj(childDef, m_pModel, made)) {
        SetErrorMsg(status, nullptr, m_pDataSource);
        return status;
    }
    std::unique_ptr<COVSqlObj, Releaser> child(made);
    child->m_pParentSqlObj = this;
    child->m_pMVLinkDef = mvLink;
    auto failed = [&](uint16_t status) {
        SetErrorMsg(status, nullptr, child.get());
        m_mapSubQuerySqlObjs.erase(field->GetTableName());
        return status;
    };
    // The group's rows only: of its type, within its link.
    if (uint16_t status = child->SetMvgTypeSearch(*mvLink)) return failed(status);
    if (uint16_t status = child->SetLinkSpec(mvLink->m_destLink, "", nullptr, 0)) return failed(status);
    child->DeactivateFields(1);
    if (uint16_t status = child->ActivateSearchFields()) return failed(status);
    const std::string destName = field->GetColName();
    if (uint16_t status = child->ActivateField(destName, 0, 0)) return failed(status);
    if (uint16_t status = child->BldSqlTableList("SQ" + std::to_string(count) + "_", binds, 1)) return failed(status);
    m_mapSubQuerySqlObjs[field->GetTableName()] = child.get();

    // The columns the IN compares: the link's source field here, its destination there.
    COVLinkDef* link = nullptr;
    if (!child->GetCurLinkDef(link)) return failed(OVMSG_QUERY_CANNOT_COMPUTE);
    COVSqlField* source = nullptr;
    std::string parentColumn;
    if (uint16_t status = GetSqlField(link->m_sourceField.empty() ? "Id" : link->m_sourceField, source))
        return failed(status);
    if (uint16_t status = GetQualName(source, parentColumn)) return failed(status);
    std::string childColumn;
    if (!link->m_interTable.empty()) {
        child->UseTablePhysAlias(link->m_interTable, childColumn);
        childColumn += "." + link->m_interParentCol;
    } else {
        COVSqlField* dest = nullptr;
        if (!child->IsSqlField(link->m_destField, dest)) {
            m_mapSubQuerySqlObjs.erase(field->GetTableName());
            return Fail(kMsgLinkDestMissing, {link->m_name, link->m_destField, child->GetBusCompName()});
        }
        if (uint16_t status = child->GetQualName(dest, childColumn)) return failed(status);
    }

    std::string indent = "\n" + std::string(static_cast<size_t>(count) * 12, ' ');
    std::string text = parentColumn + " IN (" + indent + "SELECT " +
                       (GetStyle().m_bSubQueryDistinct ? "DISTINCT " : "") + childColumn;
    indent += "   ";
    text += indent + "FROM " + child->GetFromList() + indent + "WHERE";
    indent += "   ";
    text += indent;
    for (COVQuery* query : child->ActiveNamedSearches()) {
        query->Invalidate();
        std::string search;
        if (uint16_t status = query->GetPhysText(search, binds, 0)) {
            child->SetErrorMsg(status, nullptr, query);
            return failed(status);
        }
        if (!search.empty()) text += "(" + search + ") AND" + indent;
    }
    std::string joins;
    if (uint16_t status = child->BldSqlJoinSpecs(binds, 1, joins)) return failed(status);
    if (!joins.empty()) text += "(" + joins + ") AND" + indent;
    COVSqlField* dest = nullptr;
    if (uint16_t status = child->GetSqlField(destName, dest)) return failed(status);
    std::string condition;
    if (dest->IsMultiValued()) {
        if (uint16_t status = child->BldSubQuery(dest, count + 1, binds, node, condition)) return failed(status);
    } else if (node) {
        // The condition itself, its fields as their own columns: the multi-value field is the
        // destination field's column in this sub-query.
        const int mark = node->m_bMvgSubquery;
        node->m_bMvgSubquery = 0;
        const uint16_t status = node->GetText(condition, nullptr, 1, 0, kQuoteAuto, 1, 0);
        node->m_bMvgSubquery = mark;
        if (status) {
            m_mapSubQuerySqlObjs.erase(field->GetTableName());
            SetErrorMsg(status, nullptr, &node->GetQuery());
            return status;
        }
    }
    text += "(" + condition + "))";
    m_mapSubQuerySqlObjs.erase(field->GetTableName());
    out += text;
    return 0;
}
