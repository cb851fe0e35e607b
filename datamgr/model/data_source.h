// One database the client can work against, as described by its own section of the client
// configuration file, and the binding of its connector library: the plug-in named by the
// section's "DLL" key that carries the SQL engine's statements to one kind of database through
// four exported entries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"

namespace ov {
class Library;
class Profile;
}  // namespace ov

class COVDataSource;
class COVDbConn;
class COVModelPhysDef;
class COVSqlBCDef;
class COVSqlObj;

// The connector entries, exported by every connector library under the names below.
extern "C" {
// The low 16 bits are a status (0 = success).
typedef int (*QRXSqlDLLInitProc)();
// On success a new SQL object of the connector's class, owned by the caller.
typedef uint16_t (*QRXCreateSqlObjProc)(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj);
// On success a new connected connection of the connector's class, owned by the caller.
typedef uint16_t (*QRXSqlObjLogonProc)(const char* connectString, const char* user, const char* password,
                                       COVModelPhysDef* model, COVDataSource* dataSource, COVDbConn*& conn);
typedef void (*QRXSqlDLLExitProc)();
}

inline constexpr const char* kQRXSqlDLLInitEntry = "_QRXSqlDLLInit@0";
inline constexpr const char* kQRXCreateSqlObjEntry = "_QRXCreateSqlObj@12";
inline constexpr const char* kQRXSqlObjLogonEntry = "_QRXSqlObjLogon@24";
inline constexpr const char* kQRXSqlDLLExitEntry = "_QRXSqlDLLExit@0";

class COVDataSource : public COVObject {
public:
    // Values are read into buffers of this size (1999 characters at most).
    static constexpr size_t kValueChars = 1999;

    COVDataSource();
    // Empties the pool of idle SQL objects (they may be of the connector's classes), then calls
    // the connector's exit entry and frees its library.
    ~COVDataSource() override;

    // In multi-thread mode, the calling thread's model's error object for this data source.
    int GetMTErrorObj(COVObjectBase*& target) override;

    // Reads the section of that name. 27340 (section name) when the section has no keys; 21604
    // (file name) when the file exists but cannot be read.
    uint16_t Load(const char* section, const char* fileName);
    uint16_t Load(const char* section, const ov::Profile& profile);

    // Binds the connector library: loads it (plain names only, from the program folder) and
    // calls its init entry. Nothing to do for a non-SQL data source or a bound library.
    // 27333 (library name, reason) when the library cannot be loaded or has no init entry; a
    // failing init entry's status. A library that failed to initialise stays bound and every
    // later Init gives the same failure again without calling the entry.
    uint16_t Init();

    // A new SQL object of the connector's class for definition and model, owned by the caller.
    // 27337 for a non-SQL data source; 27333 when no library is bound or it lacks the create
    // entry; the init failure again when the connector did not initialise; otherwise the
    // connector's status, with the messages of an object it handed back (which stays in sqlObj,
    // owned by the caller).
    uint16_t CreateSqlObj(COVSqlBCDef* definition, COVModelPhysDef* model, COVSqlObj*& sqlObj);

    // The bound connector's logon entry; null when no library is bound, it did not initialise or
    // it lacks the entry.
    QRXSqlObjLogonProc GetSqlObjLogonEntry() const;
    // The bound connector library, or null.
    const ov::Library* GetLibrary() const { return m_hLibrary.get(); }

    const std::string& GetName() const { return m_name; }

    // Settings of the section, read directly by the session model, the SQL engine and the
    // client. Switches are 0 or 1.
    int m_bCaseInsensitive = 1;      // "CaseInsensitive"
    int m_bDocked = 0;               // "Docked"
    int m_bHidden = 0;               // "Hidden"; forced on for a non-SQL data source
    int m_bInsUpdAllCols = 0;        // "InsUpdAllCols"
    int m_bIntegratedSecurity = 0;   // "IntegratedSecurity"
    int m_bNonSQL = 0;               // "NonSQL"
    int m_insensitivityFactor = 2;   // "InsensitivityFactor"
    std::string m_caption;           // "Caption"
    std::string m_connectString;     // "ConnectString"
    std::string m_dockedDBFilename;  // "DockedDBFilename"
    std::string m_dllName;           // "DLL": the connector library
    int m_dockTxnsPerCommit = 0;     // "DockTxnsPerCommit"
    std::string m_enterpriseServer;  // "EnterpriseServer"
    std::string m_primaryEnterprise; // "PrimaryEnterprise"
    std::string m_extensionType;     // "ExtensionType"
    std::string m_gatewayAddress;    // "GatewayAddress"
    std::string m_internetConnectString;  // "InternetConnectString"
    std::string m_displayName;       // the value given to the name in [DataSources]
    int16_t m_maxCachedCursors = 10;   // "MaxCachedCursors"
    int16_t m_maxCachedDataSets = 10;  // "MaxCachedDataSets"
    int m_maxConnections = 2;          // "MaxConnections"
    int m_maxCursorSize = -1;          // "MaxCursorSize"
    int m_maxFetchArraySize = 100;     // "MaxFetchArraySize"
    std::string m_name;                // the section name
    int m_networkPacketSize = -1;      // "NetworkPacketSize"
    std::string m_olapDLL;             // "OLAPDLL"
    std::string m_olapServer;          // "OLAPServer"
    int m_prefetchSize = -1;           // "PrefetchSize"
    int m_reverseFillThreshold = 100;  // "ReverseFillThreshold"
    std::string m_requestServer;       // "RequestServer"
    std::string m_requestComponent;    // "RequestComponent"
    std::string m_dockConnString;      // "DockConnString"
    std::string m_fileSystem;          // "FileSystem"
    uint16_t m_sqlStyle = 0;           // "SqlStyle": 1 to 5, 0 when none is configured
    std::string m_searchStyle;         // "SearchStyle"
    std::string m_searchConnectString; // "SearchConnectString"
    std::string m_searchDLL;           // "SearchDLL"
    std::string m_searchDefName;       // "SearchDefName"
    std::string m_searchCheckStatus;   // "SearchCheckStatus"
    std::string m_searchCharacterSet;  // "SearchCharacterSet"
    std::string m_searchTermGenerator; // "SearchTermGenerator"
    std::string m_searchThesaurus;     // "SearchThesaurus"
    std::string m_searchDisableViewer; // "SearchDisableViewer"
    std::string m_tableOwner;          // "TableOwner": upper case under style 3, lower under 4

private:
    std::unique_ptr<ov::Library> m_hLibrary;
    // The failure of the bound library's init, given again by later Init calls.
    uint16_t m_initStatus = 0;
    CStringArray m_initParameters;
};
