// Message and text numbers of the application base, and the flag values its properties compare
// with. The texts of new numbers are in resources/appbase; the others are the common table's.
#pragma once
#include <cstdint>

inline constexpr uint16_t OVMSG_APP_NO_CLEAR_FIELD = 27069;     // %1 field
inline constexpr uint16_t OVMSG_APP_NO_MVG = 27427;             // %1 field
inline constexpr uint16_t OVMSG_APP_RULE_CYCLE = 27495;         // %1 field, %2 the chain of fields
inline constexpr uint16_t OVMSG_APP_DUPLICATE_KEY = 27346;
inline constexpr uint16_t OVMSG_APP_DUPLICATE_USER_KEY = 27347;
inline constexpr uint16_t OVMSG_APP_NO_PICK_MAP = 27459;
inline constexpr uint16_t OVMSG_APP_PICK_AMBIGUOUS = 27133;
inline constexpr uint16_t OVSTR_APP_FIRST_SEQUENCE = 25694;
inline constexpr uint16_t OVSTR_APP_CONFLICT_FIELD = 26719;     // the system field set while renumbering
inline constexpr uint16_t OVSTR_APP_REVISE_UNDO = 26745;        // the name of a revision's undo action
inline constexpr uint16_t OVMSG_APP_CHILD_NOT_MADE = 27138;     // %1 component
inline constexpr uint16_t OVMSG_APP_NO_CHILD_LINK = 27452;      // %1 child component
inline constexpr uint16_t OVSTR_APP_DEEP_COPYING = 25305;       // progress, %1 child component
inline constexpr uint16_t OVSTR_APP_DEEP_DELETING = 25306;      // progress, %1 child component
inline constexpr uint16_t OVSTR_APP_FKEY_UPDATING = 25307;      // progress, %1.. the components

// A property or flag field counts as yes only when it is exactly this.
inline constexpr const char* kAppFlagYes = "Y";
inline constexpr const char* kAppFlagNo = "N";

// Positions and nodes: the names given to the relation builder, and the refusals.
inline constexpr uint16_t OVSTR_APP_POSITION_BC = 25408;
inline constexpr uint16_t OVSTR_APP_POSITION_FIELD = 25966;
inline constexpr uint16_t OVSTR_APP_POSITION_PARENT = 25955;
inline constexpr uint16_t OVSTR_APP_POSITION_SEARCH1 = 26023;
inline constexpr uint16_t OVSTR_APP_POSITION_SEARCH2 = 26024;
inline constexpr uint16_t OVSTR_APP_POSITION_SEARCH3 = 25929;
inline constexpr uint16_t OVSTR_APP_POSITION_PARENT_NAME = 25956;
inline constexpr uint16_t OVMSG_APP_OWN_PARENT = 27621;
inline constexpr uint16_t OVSTR_APP_NODE_BC = 25395;
inline constexpr uint16_t OVSTR_APP_NODE_FIELD = 25939;
inline constexpr uint16_t OVSTR_APP_NODE_PARENT = 25954;
inline constexpr uint16_t OVSTR_APP_NODE_RELATION_BC = 25396;
inline constexpr uint16_t OVSTR_APP_NODE_SEARCH1 = 26026;
inline constexpr uint16_t OVSTR_APP_NODE_SEARCH2 = 26027;
inline constexpr uint16_t OVSTR_APP_NODE_SEARCH3 = 25952;
inline constexpr uint16_t OVSTR_APP_LOCAL_NODE_BC = 26251;
inline constexpr uint16_t OVSTR_APP_LOCAL_NODE_FIELD = 25957;
inline constexpr uint16_t OVMSG_APP_LOCAL_NODE = 22241;
inline constexpr uint16_t OVMSG_APP_NO_REDO = 25758;
inline constexpr uint16_t OVMSG_APP_CLIENT_NAME_CHAR = 27114;
inline constexpr uint16_t OVMSG_APP_CLIENT_NAME_MULTIBYTE = 27115;
inline constexpr uint16_t OVMSG_APP_CLIENT_NAME_RESERVED = 27116;
inline constexpr uint16_t OVMSG_APP_CLIENT_PASSWORD_HASH = 26651;

// State models.
inline constexpr uint16_t OVMSG_APP_MODELS_OVERLAP = 25122;     // %1 the quoted names
inline constexpr uint16_t OVMSG_APP_NO_TRANSITION = 25129;      // %1 old value, %2 new value
inline constexpr uint16_t OVMSG_APP_RULE_NOT_TRUE = 25130;      // %1 expression, %2 old, %3 new value
inline constexpr uint16_t OVMSG_APP_RULE_PART = 27497;          // %1 field

// Skills: the display texts of a high and a low field, an item type without attribute fields, a
// skill item without any value.
inline constexpr uint16_t OVSTR_APP_SKILL_HIGH = 26640;         // %1 display name
inline constexpr uint16_t OVMSG_APP_SKILL_NO_FIELDS = 26641;    // %1 item type
inline constexpr uint16_t OVSTR_APP_SKILL_LOW = 26642;          // %1 display name
inline constexpr uint16_t OVMSG_APP_SKILL_EMPTY = 26643;
// A skill item whose skill has no item type: %1 the item type's field, %2 the skill.
inline constexpr uint16_t OVMSG_APP_SKILL_NO_TYPE = 26650;
