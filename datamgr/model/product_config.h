// The client configuration: which repository file, application and data sources the client
// uses, its folders, script engines, optional engines, fonts and features, as read from the
// client configuration file. The client program owns one for the life of the process; the
// session model, the object manager and the user interface read its members directly.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "datamgr/model/data_source.h"
#include "datamgr/repository/ov_object.h"

class COVPropertySet;

namespace ov {
class Profile;
}

class COVProductConfig : public COVObject {
public:
    // Read limits, in characters (values) and bytes (lists of key names).
    static constexpr size_t kMainChars = 511;         // [Orvane] and the feature sections
    static constexpr size_t kDisplayNameChars = 255;  // values of [DataSources]
    static constexpr size_t kPreloadChars = 499;      // values of [Preload]
    static constexpr size_t kKeyListBytes = 2000;     // key names of [DataSources] and [Preload]

    // Upper-cased data-source name -> data source.
    using DataSourceMap = std::map<std::string, std::unique_ptr<COVDataSource>>;

    COVProductConfig();
    ~COVProductConfig() override;

    // Reads the configuration file: 1 when read; 0 when it does not exist or cannot be read,
    // with 21604 (the file name) on the error stack and every member as it was.
    int ReadFile(const char* fileName);

    // The steps of ReadFile after the main and feature sections, on the file last read
    // (m_cfgFileName). LoadDataSources keeps a data source already in the map, so pointers to
    // it stay valid.
    int LoadDataSources();
    void LoadActuateReportSection();
    void LoadPreloads();

    // The data source listed under name (any case); false when there is none.
    int LookupDataSource(const char* name, COVDataSource*& dataSource) const;
    // Makes the named data source current and copies its settings in; false (nothing changed)
    // when it is unknown.
    int SetDataSourceName(const char* name);
    const DataSourceMap& GetDataSources() const { return m_dataSources; }

    // The configuration as a property set of type "ProductConfig", one text property per member,
    // switches and integers in decimal. The user name and the password are never part of it.
    std::unique_ptr<COVPropertySet> GetAsPropertySet() const;

    // [Orvane], in the order the keys are read.
    int m_bEncryptPassword = 0;
    std::string m_cdfName;                 // "RepositoryFile"
    std::string m_componentName;
    std::string m_applicationName;
    std::string m_applicationSplashText;   // always ends in two blanks and the product version
    std::string m_clientName;              // "ApplicationTitle"
    int m_maxTxnBufferSize = 1000;
    int m_OLEMessagePendingDelay = 15000;  // milliseconds
    int m_srvrUpdateInterval = 0;
    int m_srvrTimeoutInterval = 0;
    std::string m_localDbOdbcDataSource;
    int m_bMultiCurrency = 0;
    std::string m_clientRootDir;
    std::string m_tempDir;
    std::string m_accessDir;
    std::string m_dataSourceName;          // the current data source
    int m_bEnableBasic = 1;
    std::string m_basicDLL;
    int m_bEnableOLE = 1;                  // "EnableOLEAutomation"
    std::string m_OLE_DLL;                 // "OLEAutomationDLL"
    int m_bEnableCORBA = 1;
    std::string m_CORBA_DLL;               // "CORBADLL"
    int m_bEnableChangePosition = 1;
    int m_bEnableCustomizeCommands = 1;
    int m_bEnableInsertRecord = 1;
    int m_bEnableReconnect = 1;
    int m_bEnableShowTotals = 1;
    std::string m_correspOdbcDataSource;
    std::string m_reportsOdbcDataSource;
    std::string m_serverDbOdbcDataSource;
    std::string m_reportsDir;
    std::string m_sharedModeUsersDir;
    int m_bHoldExportOdbcConnection = 0;
    std::string m_defaultChartFont;
    std::string m_largeFont;
    std::string m_largeDataFont;
    std::string m_appletTitleFont;
    std::string m_navBarItemFont;
    std::string m_navBarSelectFont;
    std::string m_navBarTitleFont;
    std::string m_smallFont;
    std::string m_smallDataFont;
    std::string m_captionPrefix;
    int m_bShowMessageBar = 0;
    std::string m_mainRepositoryName;
    std::string m_helpFile;

    // [DataCleansing], [DeDuplication], [ProductConfigurator]
    int m_bDataCleanse = 0;
    std::string m_dataCleanseType;
    std::string m_dataCleanseDir;
    int m_bDeDuplicate = 0;
    std::string m_deDuplicateType;
    std::string m_deDuplicateDir;
    std::string m_configuratorDLLName;     // empty: the built-in configurator link
    std::string m_configuratorExeDir;
    std::string m_configuratorExeFileName;
    std::string m_configuratorModelDir;
    std::string m_configuratorModelExportFileName;

    // [ActuateReports] and [Preload]
    std::string m_actuateDevWBDir;
    std::string m_actuateTemplateDestDir;
    std::string m_actuateDevExportFileName;
    CStringArray m_preloadViews;           // the views to warm up at start-up, in file order
    int m_bPreloadActuateReport = 0;

    // Set by ReadFile and SetDataSourceName.
    std::string m_cfgFileName;             // the path read
    std::string m_dataSourceCaption;
    int m_bDocked = 0;                     // the current data source's "Docked"
    int m_bCurrentDocked = 0;              // the copy kept beside the data-source map
    std::string m_enterpriseServer;        // of the current data source
    std::string m_gatewayAddress;
    std::string m_requestComponent;
    std::string m_requestServer;

    // Not set by reading; the client program and the frame manager write them.
    std::string m_clientType = "Standard";
    int m_maxYSectors = 4;
    int m_bEditSeedData = 0;
    int m_bLogProdCfg = 0;
    int m_bSmePriCache = 0;
    int m_bSqlTrace = 0;
    int m_bWaitUntilBrowserPageLoaded = 0;
    std::string m_userName;
    std::string m_password;
    std::string m_sqlLogFile;
    std::string m_labelQAFile;
    std::string m_str;

private:
    void ReadMainSection(const ov::Profile& profile);
    void ReadFeatureSections(const ov::Profile& profile);
    int LoadDataSources(const ov::Profile& profile);
    void LoadActuateReportSection(const ov::Profile& profile);
    void LoadPreloads(const ov::Profile& profile);
    // The file last read, or an empty profile when it can no longer be read.
    ov::Profile OpenCfgFile() const;

    DataSourceMap m_dataSources;
};
