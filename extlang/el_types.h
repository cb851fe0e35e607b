// Kinds shared by the scripting interfaces, their engines and the script trace, and the numbers
// of the messages they set.
#pragma once
#include <cstdint>
#include <vector>

// The kinds of scriptable objects.
enum ELIfaceType : int32_t {
    ELIfaceApplication = 1,
    ELIfaceApplet = 2,
    ELIfaceControl = 3,
    ELIfaceBusObject = 4,
    ELIfaceBusComp = 5,
    ELIfaceCTIData = 6,
    ELIfaceCTIService = 7,
    ELIfaceQuorix = 8,
    ELIfaceQuorixPage = 9,
    ELIfaceQuorixQuestion = 10,
    ELIfaceCfgItem = 11,
    ELIfaceCfgSolution = 12,
};

// The kinds of script engines (mechanisms).
enum ELMechType : int32_t {
    ELMechNone = 0,
    ELMechBasic = 1,
    ELMechOle = 2,
    ELMechVBA = 3,
};

// The result of delivering one event to the engines.
enum ELEventState : int32_t {
    ELEventNoHandler = 0,  // no engine handled it
    ELEventContinue = 1,   // handled, nobody objected
    ELEventCancel = 2,     // an engine cancels the operation
    ELEventError = 3,      // an engine reports a script error
    ELEventStop = 4,       // an engine stops the operation
};

// What the script trace records.
enum ELTraceType : int32_t {
    ELTraceAllocation = 1,
    ELTraceSql = 2,
};

class COVELIface;
using COVELIfaceList = std::vector<COVELIface*>;

inline constexpr uint16_t ELMSG_NOT_IN_CLIENT = 27029;
inline constexpr uint16_t ELMSG_SPEC_UNEXPECTED = 27030;      // %1 the text
inline constexpr uint16_t ELMSG_SPEC_BY_ID = 27031;           // %1 the id
inline constexpr uint16_t ELMSG_SPEC_NO_CHILD = 27032;        // %1 name, %2 parent's type name
inline constexpr uint16_t ELMSG_SPEC_BAD_ID = 27033;          // %1 what was read
inline constexpr uint16_t ELMSG_SPEC_BAD_NAME = 27034;        // %1 what was read
inline constexpr uint16_t ELMSG_SPEC_NO_KIND = 27035;         // %1 the word
inline constexpr uint16_t ELMSG_SPEC_ID_MISSING = 27036;
inline constexpr uint16_t ELMSG_SPEC_INCOMPLETE = 27037;
inline constexpr uint16_t ELMSG_SPEC_NO_APP_CHILD = 27038;    // %1 name
inline constexpr uint16_t ELMSG_EVENT_SCRIPT_ERROR = 27021;  // %1 event; the engine's messages follow
inline constexpr uint16_t ELMSG_NO_ENABLE = 27042;           // %1 engine, %2 operation
inline constexpr uint16_t ELMSG_NO_COMPILER = 27045;         // %1 engine
inline constexpr uint16_t ELMSG_EMPTY_PROPERTY_NAME = 27046;
inline constexpr uint16_t ELMSG_OBJECT_GONE = 27051;
inline constexpr uint16_t ELMSG_EVENT_REFUSED = 27052;
