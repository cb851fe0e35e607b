// Message and local-text numbers of the embedded-database connector.
#pragma once
#include <cstdint>

inline constexpr uint16_t kWCMsgConnectorUnusable = 27333;  // library name, reason
inline constexpr uint16_t kWCMsgBadLogon = 27422;
inline constexpr uint16_t kWCMsgDatabaseSays = 27532;       // the layer's error text
inline constexpr uint16_t kWCMsgNoDatabaseFile = 27533;     // file
inline constexpr uint16_t kWCMsgPrepare = 27489;
inline constexpr uint16_t kWCMsgWrite = 27537;
inline constexpr uint16_t kWCMsgDuplicateKey = 27346;
inline constexpr uint16_t kWCMsgCommit = 27358;
inline constexpr uint16_t kWCMsgQuery = 27362;
inline constexpr uint16_t kWCMsgPiece = 27338;
inline constexpr uint16_t kWCMsgClose = 27331;
inline constexpr uint16_t kWCMsgValueTooLong = 27538;       // field, value length, field length

inline constexpr uint16_t kWCTextBindMarker = 26196;        // the placeholder of every bind variable
inline constexpr uint16_t kWCTextCursorName = 26217;        // a cursor's name, %1 its number

// The data source's library name when it has none (messages only).
inline constexpr const char* kWCLibraryName = "sqlanyconn.dll";
