// Names and lookups shared by the SQL object's source files.
#pragma once
#include <cstdint>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/repository/def_store.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"

namespace dmsqlobj {

inline constexpr uint16_t kStrIdField = 26723;             // "Id"
inline constexpr uint16_t kMsgOtherRecordEdited = 27530;
inline constexpr uint16_t kMsgNoMVLink = 27455;             // %1 link, %2 business component
inline constexpr uint16_t kStrModIdField = 26724;           // "Mod Id"
inline constexpr uint16_t kMsgDuplicateKey = 27346;         // %1 index (from the connector)
inline constexpr uint16_t kMsgDuplicateUserKey = 27347;     // %1 key fields, %2 business component
// The companion fields of a field with translated values.
inline constexpr const char* kTransValJoinSuffix = ".TransValJoin";
inline constexpr const char* kTransValCalcSuffix = ".TransValCalc";

// The session's definition store, or null outside a session.
inline COVDefStore* Store() {
    COVDataMgrState* state = COVDataMgrState::GetState();
    return state ? state->GetDefStore() : nullptr;
}

// Whether the filter bits (kSkip...) of EnumAllSqlFields leave the field out.
inline bool SkipsField(const COVSqlObj& obj, const COVSqlField& f, int filter) {
    return ((filter & kSkipMultiValued) && f.IsMultiValued()) || ((filter & kSkipInactive) && f.IsInactive(2)) ||
           ((filter & kSkipCalculated) && f.IsCalculated()) || ((filter & kSkipSystem) && f.IsSystemField()) ||
           ((filter & kSkipNotBaseTable) && f.GetTableName() != obj.GetBaseTable()) ||
           ((filter & kSkipTransCode) && f.IsTransCodeField());
}

}  // namespace dmsqlobj
