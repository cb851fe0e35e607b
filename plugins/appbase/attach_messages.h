// Message and text numbers of the file attachments: the field suffixes of a file group, the
// fixed texts of stored names and docking, and the failures. Their texts are in
// resources/appbase/attach.ENU.str.
#pragma once
#include <cstdint>

// Suffixes of the fields of a file group.
inline constexpr uint16_t OVSTR_FILE_AUTO_UPD = 25158;
inline constexpr uint16_t OVSTR_FILE_DATE = 25159;
inline constexpr uint16_t OVSTR_FILE_DEFER = 25160;
inline constexpr uint16_t OVSTR_FILE_DOCK_REQ = 25162;
inline constexpr uint16_t OVSTR_FILE_DOCK_STAT = 25163;
inline constexpr uint16_t OVSTR_FILE_EXT = 25164;
inline constexpr uint16_t OVSTR_FILE_NAME = 25166;
inline constexpr uint16_t OVSTR_FILE_SRC_PATH = 25167;
inline constexpr uint16_t OVSTR_FILE_REV = 25168;
inline constexpr uint16_t OVSTR_FILE_SIZE = 25169;
inline constexpr uint16_t OVSTR_FILE_SRC_TYPE = 25174;
// Fixed texts.
inline constexpr uint16_t OVSTR_FILE_DIR_SEP = 25151;
inline constexpr uint16_t OVSTR_FILE_DOCK_EXISTS = 25152;
inline constexpr uint16_t OVSTR_FILE_DOCK_NOT_HERE = 25154;
inline constexpr uint16_t OVSTR_FILE_DOCK_OUT_OF_DATE = 25156;
inline constexpr uint16_t OVSTR_FILE_AGE_MINUTES = 25161;
inline constexpr uint16_t OVSTR_FILE_USER_NAMED = 25170;
inline constexpr uint16_t OVSTR_FILE_WEB = 25171;
inline constexpr uint16_t OVSTR_FILE_URL_ENTRY = 25172;
inline constexpr uint16_t OVSTR_FILE_DEFER_PREF = 25173;
inline constexpr uint16_t OVSTR_FILE_STORED_EXT = 25176;
inline constexpr uint16_t OVSTR_FILE_STORING = 25178;
inline constexpr uint16_t OVSTR_FILE_PROGRESS = 25183;  // %1 operation, %2 path, %3 percentage
inline constexpr uint16_t OVSTR_FILE_EXTRACTING = 25185;
inline constexpr uint16_t OVSTR_SYSTEM_PREF_BC = 25723;
inline constexpr uint16_t OVSTR_ROW_ID_COLUMN = 26715;
// Failures.
inline constexpr uint16_t OVMSG_FILE_NO_STORE = 25175;
inline constexpr uint16_t OVMSG_FILE_NO_REVISION = 25177;
inline constexpr uint16_t OVMSG_FILE_LOCAL_DIR = 25179;      // %1 folder
inline constexpr uint16_t OVMSG_FILE_SYSTEM_TEXT = 25180;    // %1 the system's text
inline constexpr uint16_t OVMSG_FILE_CLOSE = 25745;          // %1 path
inline constexpr uint16_t OVMSG_FILE_TRANSFER = 25747;       // %1 the archive's text
inline constexpr uint16_t OVMSG_FILE_LAYER = 25748;          // %1 path
inline constexpr uint16_t OVMSG_FILE_LAYER_CAUSE = 25749;    // %1 cause, %2 system code
inline constexpr uint16_t OVMSG_FILE_BAD_DEFER = 25750;      // %1 value
inline constexpr uint16_t OVMSG_FILE_BAD_DOCK_STAT = 25751;  // %1 value
inline constexpr uint16_t OVMSG_FILE_BAD_NAME = 25752;       // %1 value
inline constexpr uint16_t OVMSG_FILE_NOT_STORED = 25753;     // %1 stored name or path
inline constexpr uint16_t OVMSG_FILE_OPEN = 25754;           // %1 path
inline constexpr uint16_t OVMSG_FILE_READ = 25755;           // %1 path
inline constexpr uint16_t OVMSG_FILE_STREAM = 25756;
inline constexpr uint16_t OVMSG_FILE_WRITE = 25757;          // %1 path
inline constexpr uint16_t OVMSG_FILE_MISSING = 25762;        // %1 file name or path
inline constexpr uint16_t OVMSG_FILE_CANCELLED = 26835;
inline constexpr uint16_t OVMSG_FILE_REPLACE_ROWS = 21867;
inline constexpr uint16_t OVMSG_FILE_NO_ROW_CHANGED = 27536;
inline constexpr uint16_t OVMSG_FILE_STALE_WRITE = 27535;
