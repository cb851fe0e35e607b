// Message and text numbers of the object manager.
#pragma once
#include <cstdint>

inline constexpr uint16_t OVMSG_NO_ACTIVE_ROW = 27125;
inline constexpr uint16_t OVMSG_OUTSIDE_WINDOW = 27145;
inline constexpr uint16_t OVMSG_LAST_ROW_NUM = 27147;
inline constexpr uint16_t OVMSG_POSITION_NOT_FOUND = 27160;
inline constexpr uint16_t OVMSG_BOOKMARK_REFUSED = 27162;
inline constexpr uint16_t OVMSG_FIRST_ROW_NUM = 27161;
inline constexpr uint16_t OVMSG_LOCATE_NEXT_FAILED = 27186;
inline constexpr uint16_t OVMSG_NO_REGISTRATION = 27201;
inline constexpr uint16_t OVMSG_SCROLL_POSITION = 27228;
inline constexpr uint16_t OVMSG_GROW_POSITION = 27236;
inline constexpr uint16_t OVMSG_BC_NOT_IN_BO = 27131;         // %1 component, %2 object
inline constexpr uint16_t OVMSG_BC_NOT_CREATED = 27153;       // %1 component, %2 object
inline constexpr uint16_t OVMSG_NO_RECORD_FOUND = 27231;
inline constexpr uint16_t OVMSG_BC_LINK_CYCLE = 27169;        // %1 component's link, %2 link, %3 object
inline constexpr uint16_t OVMSG_BC_CANNOT_SEARCH = 27229;
inline constexpr uint16_t OVMSG_BC_CANNOT_SORT = 27237;
inline constexpr uint16_t OVMSG_FIELD_NOT_IN_BC = 27366;      // %1 field, %2 component
inline constexpr uint16_t OVMSG_NOTE_NOT_SEARCHABLE = 27367;
inline constexpr uint16_t OVMSG_FORWARD_ONLY_REFUSED = 27375;
inline constexpr uint16_t OVMSG_NOT_EXECUTED = 27466;
// The SQL object's: the end of the rows, a backward read without sort order, forward only.
inline constexpr uint16_t OVMSG_NO_NEXT_ROW = 27356;
inline constexpr uint16_t OVMSG_NO_PRIOR_ROW = 27321;
inline constexpr uint16_t OVMSG_NO_ROWS = 27459;
inline constexpr uint16_t OVMSG_NOT_BACKWARDS = 27357;
inline constexpr uint16_t OVMSG_FORWARD_ONLY = 27374;

// Fields and the permission rules.
inline constexpr uint16_t OVMSG_SCRIPT_REFUSED = 27052;
inline constexpr uint16_t OVMSG_VALUE_TOO_LONG = 27140;       // %1 field, %2 text length
inline constexpr uint16_t OVMSG_OWNER_ONLY_FIELD = 27173;
inline constexpr uint16_t OVMSG_CANNOT_DELETE = 27191;
inline constexpr uint16_t OVMSG_CANNOT_UPDATE = 27200;
inline constexpr uint16_t OVMSG_FIELD_READ_ONLY = 27368;      // %1 the field's error name
inline constexpr uint16_t OVSTR_FLAG_YES = 26707;             // "Y"
inline constexpr uint16_t OVSTR_FLAG_NO = 26674;              // "N"

inline constexpr uint16_t OVSTR_PRIMARY_FLAG_FIELD = 26194;   // "QRX Primary Field"
inline constexpr uint16_t OVSTR_ID_FIELD = 26723;             // "Id"
inline constexpr uint16_t OVSTR_MANAGER_POSITION_FIELD = 25932;
inline constexpr uint16_t OVSTR_VIEW_MODE_SEARCH = 26174;

// The record lifecycle and cached updates.
inline constexpr uint16_t OVMSG_MERGE_NOT_DELETABLE = 27175;  // %1 the record's key description
inline constexpr uint16_t OVMSG_CANNOT_INSERT = 27194;
inline constexpr uint16_t OVMSG_CACHED_UPD_BEGUN = 27309;     // %1 component
inline constexpr uint16_t OVMSG_CACHED_UPD_REFUSED = 27328;   // %1 component
inline constexpr uint16_t OVMSG_CACHED_UPD_NOT_BEGUN = 27464; // %1 component
inline constexpr uint16_t OVMSG_ROW_GONE = 27494;
inline constexpr uint16_t OVMSG_FIELD_REQUIRED = 27497;       // %1 the field's error name
inline constexpr uint16_t OVMSG_ROW_CHANGED = 27535;
inline constexpr uint16_t OVSTR_KEY_VALUE_SEPARATOR = 26221;  // ":"
inline constexpr uint16_t OVSTR_KEY_SEPARATOR = 26222;        // ","

// The business object's query text, saved queries, drill-down and methods by name.
inline constexpr uint16_t OVMSG_QUERY_TEXT_MALFORMED = 27132;
inline constexpr uint16_t OVMSG_QUERY_CLAUSE_REFUSED = 27235;
inline constexpr uint16_t OVSTR_QUERY_CLAUSE_END = 26137;     // after each clause's value
inline constexpr uint16_t OVSTR_QUERY_LINE_END = 26164;
inline constexpr uint16_t OVSTR_QUERY_SEPARATOR = 26148;      // compared without its blanks
inline constexpr uint16_t OVSTR_QUERY_NAME_QUOTE = 26205;
inline constexpr uint16_t OVSTR_QUERY_KIND_SEARCH = 26200;
inline constexpr uint16_t OVSTR_QUERY_KIND_SORT = 26206;
inline constexpr uint16_t OVSTR_QUERY_KIND_OTHER1 = 26161;
inline constexpr uint16_t OVSTR_QUERY_KIND_OTHER2 = 26165;
inline constexpr uint16_t OVSTR_QUERY_KIND_OTHER3 = 26166;
inline constexpr uint16_t OVSTR_QUERY_KIND_SKIPPED = 26167;
inline constexpr uint16_t OVSTR_QUERY_EQUALS = 26233;
inline constexpr uint16_t OVSTR_QUERY_BLANK = 26644;
inline constexpr uint16_t OVSTR_DRILL_DOWN_SEARCH = 26150;
inline constexpr uint16_t OVMSG_SAVED_QUERY_LIST_FAILED = 27158;
inline constexpr uint16_t OVMSG_SAVED_QUERY_UNKNOWN = 27159;     // the list does not hold it
inline constexpr uint16_t OVMSG_SAVED_QUERY_NOT_FOUND = 27234;   // the object cannot apply it
inline constexpr uint16_t OVMSG_SAVED_QUERY_LOCKED = 27227;      // %1 description
inline constexpr uint16_t OVMSG_SAVED_QUERY_EXISTS = 27346;      // %1 the key field
inline constexpr uint16_t OVSTR_QUERY_LIST_BUSOBJ_FIELD = 26195;
inline constexpr uint16_t OVMSG_METHOD_UNKNOWN = 27244;      // %1 method
inline constexpr uint16_t OVMSG_METHOD_ARG_COUNT = 27168;    // %1 method, %2 given, %3 expected

// Undo and redo: action names and descriptions.
inline constexpr uint16_t OVSTR_UNDO_ASSOCIATE = 26743;
inline constexpr uint16_t OVSTR_UNDO_DELETE = 26744;
inline constexpr uint16_t OVSTR_UNDO_INSERT = 26745;
inline constexpr uint16_t OVSTR_UNDO_PICK = 26746;
inline constexpr uint16_t OVSTR_REDO_DESC = 26747;          // %1 action
inline constexpr uint16_t OVSTR_REDO_DESC_LABEL = 26748;    // %1 action, %2 label
inline constexpr uint16_t OVSTR_REDO_DESC_UPDATE = 26749;   // %1 field label, %2 new value's start
inline constexpr uint16_t OVSTR_UNDO_DESC = 26750;          // %1 action
inline constexpr uint16_t OVSTR_UNDO_DESC_LABEL = 26751;    // %1 action, %2 label
inline constexpr uint16_t OVSTR_UNDO_DESC_UPDATE = 26752;   // %1 field label, %2 old value's start
inline constexpr uint16_t OVSTR_UNDO_UPDATE = 26753;

// Multi-value groups, associations and the association list.
inline constexpr uint16_t OVMSG_NOT_MULTI_VALUED = 27155;
inline constexpr uint16_t OVMSG_GROUP_NO_ROW = 27204;         // %1 destination field, %2 link
inline constexpr uint16_t OVMSG_CANNOT_ASSOCIATE = 27188;
inline constexpr uint16_t OVMSG_ASSOC_LIST_FAILED = 27130;
inline constexpr uint16_t OVMSG_ASSOC_AMBIGUOUS = 27207;      // %1 value
inline constexpr uint16_t OVMSG_ASSOC_NOT_FOUND = 27208;      // %1 value
inline constexpr uint16_t OVMSG_ASSOC_EMPTY = 27209;
inline constexpr uint16_t OVMSG_ASSOC_POSITION = 27129;
inline constexpr uint16_t OVMSG_GROUP_EDIT_ONLY = 27211;     // a multi-value field edited only in its group
inline constexpr uint16_t OVMSG_ROWS_DISCARDED = 27499;
inline constexpr uint16_t OVSTR_ASSOC_FLAG_FIELD = 26127;     // the association list's flag field
inline constexpr uint16_t OVSTR_ASSOC_FLAG_DISPLAY = 26126;
inline constexpr uint16_t OVSTR_SEARCH_WILDCARD = 26208;      // put before a literal's closing quote
inline constexpr uint16_t OVSTR_PRIMARY_SOURCE_FIELD = 25970; // how the visibility primary was chosen
inline constexpr uint16_t OVSTR_PRIMARY_SOURCE_MANUAL = 26171;
inline constexpr uint16_t OVSTR_VIS_POSITION_FIELD = 25848;   // the visibility row's position
inline constexpr uint16_t OVSTR_POSITION_LINK = 25408;        // the position component and link
inline constexpr uint16_t OVSTR_POSITION_NAME_FIELD = 25835;
// The activity that records a change of the primary position.
inline constexpr uint16_t OVSTR_ACTIVITY_BC = 25336;
inline constexpr uint16_t OVSTR_ACTIVITY_TYPE_FIELD = 26032;
inline constexpr uint16_t OVSTR_ACTIVITY_DESCRIPTION_FIELD = 25866;
inline constexpr uint16_t OVSTR_ACTIVITY_PLANNED_FIELD = 25871;
inline constexpr uint16_t OVSTR_PRIMARY_CHANGE_TYPE = 26124;
inline constexpr uint16_t OVSTR_PRIMARY_CHANGE_TEXT = 26198;  // %1 old position, %2 new position

// Pick lists.
inline constexpr uint16_t OVMSG_PICK_VALUE_UNMATCHED = 27133;
inline constexpr uint16_t OVMSG_PICK_LIST_MISSING = 27483;    // %1 pick list
inline constexpr uint16_t OVMSG_PICK_BC_NOT_MADE = 27156;     // %1 component, %2 field, %3 target
inline constexpr uint16_t OVMSG_PICK_COPY_FAILED = 27210;
inline constexpr uint16_t OVMSG_ALREADY_ASSOCIATED = 27313;
