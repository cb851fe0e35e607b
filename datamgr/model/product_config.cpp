/*
 * Turns the client's configuration file into member values and holds the data sources it lists.
 * ReadFile drives the work: it opens the profile once, fills members from the main and feature
 * sections, then runs the report, preload and data source steps on that same profile. Later steps
 * lean on earlier ones: the caption prefix falls back on the client name, and the current data
 * source can be looked up only once the map holds it. The public loaders without arguments reopen
 * the file named by m_cfgFileName, so they depend on an earlier successful ReadFile.
 */
#include "datamgr/model/product_config.h"

#include <optional>

#include "common/property_set.h"
#include "datamgr/model/cfg_values.h"
#include "datamgr/model/model_msgs.h"
#include "platform/core/file.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

namespace {

// Number of the local text used as the client name when the file gives no "ApplicationTitle".
constexpr uint16_t kMsgApplicationTitle = 25289;
constexpr uint16_t kMsgFalse = 26801;

// Name of the main section in the file. It has the same text as kProductTitle but another role:
// changing this one changes which section is read, not what the user sees.
constexpr const char* kMain = "Orvane";
// What the splash text names when the file gives none; the version follows it.
constexpr const char* kProductTitle = "Orvane";

// Reads the keys of one section into members with the main sections' buffer size.
class SectionReader {
public:
    SectionReader(const ov::Profile& profile, const char* section) : m_profile(profile), m_section(section) {}

    // An absent or empty key gives def.
    std::string Text(const char* key, std::string_view def = {}) const {
        // The profile is asked with an empty default, so a missing key and a key without a value
        // look alike here and both end in def. The result is a new string, which lets a caller
        // pass another member as def.
        std::string v = m_profile.Get(m_section, key, {}, COVProductConfig::kMainChars);
        return v.empty() ? std::string(def) : v;
    }
    // Off unless its value is the word for true.
    int OffUnlessTrue(const char* key) const { return OVCfgIsWord(Text(key), kMsgTrue) ? 1 : 0; }
    // On unless its value is the word for false.
    int OnUnlessFalse(const char* key) const { return OVCfgIsWord(Text(key), kMsgFalse) ? 0 : 1; }
    // The empty test comes before the conversion, so a missing key gives def and not whatever
    // OVCfgAtoi makes of an empty text. With def 1000, no value gives 1000 and "250" gives 250.
    int Integer(const char* key, int def) const {
        std::string v = Text(key);
        return v.empty() ? def : OVCfgAtoi(v);
    }
    // A folder loses one trailing backslash.
    std::string Folder(const char* key) const {
        std::string v = Text(key);
        if (!v.empty() && v.back() == '\\') v.pop_back();
        return v;
    }

private:
    // Held by reference, as the section name is held by pointer: a reader must not outlive the
    // profile it was made from.
    const ov::Profile& m_profile;
    const char* m_section;
};

}  // namespace

COVProductConfig::COVProductConfig() = default;

// Data sources go first: they free their connector libraries.
COVProductConfig::~COVProductConfig() { m_dataSources.clear(); }

int COVProductConfig::ReadFile(const char* fileName) {
    // A null name becomes an empty path. Copying the name first also lets a caller pass
    // m_cfgFileName.c_str(), since the later assignment to that member then reads from the copy.
    const std::string path = fileName ? fileName : "";
    std::string error;
    std::optional<ov::Profile> profile = ov::Profile::Open(path, error);
    // Open gives an empty profile for a missing file; an unreadable one fails like a missing one,
    // rather than passing for a file without settings.
    if (!profile || !ov::FileExists(path)) {
        Fail(kMsgCfgUnreadable, {path});
        return 0;
    }
    // Stored only after the file has opened, so a failed read keeps the former path. The public
    // loaders reopen this path, and a relative log folder is resolved against its directory.
    m_cfgFileName = path;
    ReadMainSection(*profile);
    ReadFeatureSections(*profile);
    // Has to follow ReadMainSection, which sets both members. The client name may itself be the
    // local fallback text, so that text can end up as the prefix too.
    if (m_captionPrefix.empty()) m_captionPrefix = m_clientName;
    LoadActuateReportSection(*profile);
    m_preloadViews.clear();  // a second read must not list the views twice
    LoadPreloads(*profile);
    LoadDataSources(*profile);
    SetDataSourceName(m_dataSourceName.c_str());
    return 1;
}

// Assigns each of its members whether or not the key is present, so a second read leaves no value
// of the first behind. The order matters where one member serves as the default of another, as
// with the fonts.
void COVProductConfig::ReadMainSection(const ov::Profile& profile) {
    SectionReader r(profile, kMain);
    m_bEncryptPassword = r.OffUnlessTrue("EncryptPassword");
    m_cdfName = r.Text("RepositoryFile");
    m_componentName = r.Text("ComponentName");
    m_applicationName = r.Text("ApplicationName");
    m_applicationSplashText = r.Text("ApplicationSplashText");
    if (m_applicationSplashText.empty()) m_applicationSplashText = kProductTitle;
    // Appended to the text assigned just above, so repeated reads do not pile up versions. Without
    // a text in the file the result is "Orvane  5.0"; with "Field Client" it is "Field Client
    // 5.0".
    m_applicationSplashText += std::string("  ") + "5" + "." + "0";
    m_clientName = r.Text("ApplicationTitle");
    if (m_clientName.empty()) m_clientName = GetLocalString(kMsgApplicationTitle);
    // The defaults of these four numbers repeat the initial values in the header, so an object
    // that has read nothing and one whose file lacks the keys agree. Change both places together.
    m_maxTxnBufferSize = r.Integer("MaxTxnBufferSize", 1000);
    m_OLEMessagePendingDelay = r.Integer("OLEMessagePendingDelay", 15000);
    m_srvrUpdateInterval = r.Integer("SrvrUpdateInterval", 0);
    m_srvrTimeoutInterval = r.Integer("SrvrTimeOutInterval", 0);
    m_localDbOdbcDataSource = r.Text("LocalDbODBCDataSource");
    m_bMultiCurrency = r.OffUnlessTrue("MultiCurrency");
    m_clientRootDir = r.Folder("ClientRootDir");
    m_tempDir = r.Folder("TempDir");
    m_accessDir = r.Folder("AccessDir");
    // Only the name is known at this point; the settings that belong to it are copied by
    // SetDataSourceName after the map is filled. A new read also replaces a name chosen through
    // SetDataSourceName since the last one.
    m_dataSourceName = r.Text("DataSource");
    // The switches for Basic, OLE and CORBA start at 1 in the header, but a read decides them by
    // the key alone: without the word for true they become 0.
    m_bEnableBasic = r.OffUnlessTrue("EnableBasic");
    m_basicDLL = r.Text("BasicDLL");
    m_bEnableOLE = r.OffUnlessTrue("EnableOLEAutomation");
    m_OLE_DLL = r.Text("OLEAutomationDLL");
    m_bEnableCORBA = r.OffUnlessTrue("EnableCORBA");
    m_CORBA_DLL = r.Text("CORBADLL");
    m_bEnableChangePosition = r.OnUnlessFalse("EnableChangePosition");
    m_bEnableCustomizeCommands = r.OnUnlessFalse("EnableCustomizeCommands");
    m_bEnableInsertRecord = r.OnUnlessFalse("EnableInsertRecord");
    m_bEnableReconnect = r.OnUnlessFalse("EnableReconnect");
    m_bEnableShowTotals = r.OnUnlessFalse("EnableShowTotals");
    m_correspOdbcDataSource = r.Text("CorrespODBCDataSource");
    m_reportsOdbcDataSource = r.Text("ReportsODBCDataSource");
    m_serverDbOdbcDataSource = r.Text("ServerDbODBCDataSource");
    m_reportsDir = r.Folder("ReportsDir");
    m_sharedModeUsersDir = r.Folder("SharedModeUsersDir");
    m_bHoldExportOdbcConnection = r.OffUnlessTrue("HoldExportOdbcConnection");
    m_defaultChartFont = r.Text("DefaultChartFont", "Arial-10-normal");
    m_largeFont = r.Text("LargeFont");
    // Fonts fall back in a chain, so they must be read in this order. If the file gives only
    // LargeFont as "Arial-14-bold", the large data font takes that value, and the applet title
    // font then takes it from the large data font. SmallDataFont follows SmallFont in the same
    // way.
    m_largeDataFont = r.Text("LargeDataFont", m_largeFont);
    m_appletTitleFont = r.Text("AppletTitleFont", m_largeDataFont);
    m_navBarItemFont = r.Text("NavBarItemFont");
    m_navBarSelectFont = r.Text("NavBarSelectFont");
    m_navBarTitleFont = r.Text("NavBarTitleFont");
    m_smallFont = r.Text("SmallFont");
    m_smallDataFont = r.Text("SmallDataFont", m_smallFont);
    m_captionPrefix = r.Text("CaptionPrefix");
    m_bShowMessageBar = r.OffUnlessTrue("ShowMessageBar");
    m_mainRepositoryName = r.Text("MainRepositoryName");
    // "DockRepositoryName" is a second key for the same member and counts only when
    // "MainRepositoryName" is empty.
    if (m_mainRepositoryName.empty()) m_mainRepositoryName = r.Text("DockRepositoryName");
    m_helpFile = r.Text("HelpFile");
}

// The first two sections use the same key names, so each section needs a reader of its own.
// Directories are read here with Text, not Folder, and so keep a trailing backslash.
void COVProductConfig::ReadFeatureSections(const ov::Profile& profile) {
    SectionReader cleanse(profile, "DataCleansing");
    m_bDataCleanse = cleanse.OffUnlessTrue("Enable");
    m_dataCleanseType = cleanse.Text("Type");
    m_dataCleanseDir = cleanse.Text("Dir");
    SectionReader dedup(profile, "DeDuplication");
    m_bDeDuplicate = dedup.OffUnlessTrue("Enable");
    m_deDuplicateType = dedup.Text("Type");
    m_deDuplicateDir = dedup.Text("Dir");
    SectionReader configurator(profile, "ProductConfigurator");
    m_configuratorDLLName = configurator.Text("ConfiguratorDLLName");
    m_configuratorExeDir = configurator.Text("ConfiguratorExeDir");
    m_configuratorExeFileName = configurator.Text("ConfiguratorExeFileName");
    m_configuratorModelDir = configurator.Text("ConfiguratorModelDir");
    m_configuratorModelExportFileName = configurator.Text("ConfiguratorModelExportFileName");
}

ov::Profile COVProductConfig::OpenCfgFile() const {
    std::string error;
    std::optional<ov::Profile> profile = ov::Profile::Open(m_cfgFileName, error);
    // The profile is moved out of the optional. When the file can't be opened the caller gets an
    // empty profile, from which the loaders read no keys and take their defaults.
    return profile ? std::move(*profile) : ov::Profile();
}

// The temporary profile lives until the inner call returns, which is long enough because the
// loader keeps no reference to it.
void COVProductConfig::LoadActuateReportSection() { LoadActuateReportSection(OpenCfgFile()); }

void COVProductConfig::LoadActuateReportSection(const ov::Profile& profile) {
    SectionReader r(profile, "ActuateReports");
    m_actuateDevWBDir = r.Folder("ActuateDevWBDir");
    m_actuateTemplateDestDir = r.Folder("TemplateDestDir");
    m_actuateDevExportFileName = r.Text("ActuateReportExportFileName");
}

void COVProductConfig::LoadPreloads() { LoadPreloads(OpenCfgFile()); }

void COVProductConfig::LoadPreloads(const ov::Profile& profile) {
    // The values name the views; the key names serve only to find them. Views are appended, so
    // ReadFile empties the list before it comes here, and a key with an empty value adds nothing.
    for (const std::string& key : profile.Keys("Preload", kKeyListBytes)) {
        std::string view = profile.Get("Preload", key, {}, kPreloadChars);
        if (!view.empty()) m_preloadViews.push_back(view);
    }
    m_bPreloadActuateReport = OVCfgIsWord(profile.Get("Preload", "ActuateReport", {}, kPreloadChars), kMsgTrue) ? 1 : 0;
}

int COVProductConfig::LoadDataSources() { return LoadDataSources(OpenCfgFile()); }

int COVProductConfig::LoadDataSources(const ov::Profile& profile) {
    for (const std::string& key : profile.Keys("DataSources", kKeyListBytes)) {
        // Keys are compared in upper case, so "Sales" and "SALES" are one data source and the
        // first one listed wins. An entry already in the map is skipped before anything is loaded:
        // the object stays at its address for those who hold a pointer, but its settings are not
        // read again.
        std::string upper = ov::ToUpper(key);
        if (m_dataSources.count(upper)) continue;
        auto source = std::make_unique<COVDataSource>();
        // A data source listed without a section of its own is left out.
        if (source->Load(key.c_str(), profile) != 0) continue;
        // The value beside the key is the name to display: "Local=Local Database" shows "Local
        // Database", while "Local=" shows "Local".
        source->m_displayName = profile.Get("DataSources", key, {}, kDisplayNameChars);
        if (source->m_displayName.empty()) source->m_displayName = key;
        // Only a source that loaded and has its display name enters the map, which owns it from
        // here on.
        m_dataSources.emplace(std::move(upper), std::move(source));
    }
    // Copies the current source's settings now that the map can hold it. The result is not used:
    // an unknown or empty name still counts as a successful load.
    SetDataSourceName(m_dataSourceName.c_str());
    return 1;
}

int COVProductConfig::LookupDataSource(const char* name, COVDataSource*& dataSource) const {
    // Cleared first, so the caller holds null whenever 0 is returned. A pointer handed out stays
    // owned by the map, where entries remain until this object is destroyed.
    dataSource = nullptr;
    if (!name) return 0;
    auto it = m_dataSources.find(ov::ToUpper(name));
    if (it == m_dataSources.end()) return 0;
    dataSource = it->second.get();
    return 1;
}

int COVProductConfig::SetDataSourceName(const char* name) {
    COVDataSource* source = nullptr;
    // The lookup finishes before a member is written, so an unknown name changes nothing. It also
    // makes it harmless that callers pass m_dataSourceName's own buffer, which is overwritten
    // further down.
    if (!LookupDataSource(name, source)) return 0;
    m_bDocked = source->m_bDocked;
    m_bCurrentDocked = source->m_bDocked;
    m_dataSourceCaption = source->m_caption;
    m_enterpriseServer = source->m_enterpriseServer;
    m_gatewayAddress = source->m_gatewayAddress;
    // Takes the source's own name in place of the spelling the caller used, as the lookup ignores
    // case.
    m_dataSourceName = source->m_name;
    m_requestComponent = source->m_requestComponent;
    m_requestServer = source->m_requestServer;
    return 1;
}

// Builds a new set that the caller owns, with the member names as property names. Members are
// listed by hand, so a new one reaches the set only with a line of its own; before adding it,
// consider that the set is logged.
std::unique_ptr<COVPropertySet> COVProductConfig::GetAsPropertySet() const {
    auto set = std::make_unique<COVPropertySet>("ProductConfig");
    auto text = [&](const char* name, const std::string& value) { set->AddProperty(name, value.c_str()); };
    auto number = [&](const char* name, int value) { set->AddProperty(name, std::to_string(value).c_str()); };
    // m_userName and m_password stay out: the set is logged and stored.
    text("m_accessDir", m_accessDir);
    text("m_actuateDevExportFileName", m_actuateDevExportFileName);
    text("m_actuateDevWBDir", m_actuateDevWBDir);
    text("m_actuateTemplateDestDir", m_actuateTemplateDestDir);
    text("m_appletTitleFont", m_appletTitleFont);
    text("m_applicationName", m_applicationName);
    text("m_applicationSplashText", m_applicationSplashText);
    text("m_componentName", m_componentName);
    text("m_basicDLL", m_basicDLL);
    number("m_bDataCleanse", m_bDataCleanse);
    number("m_bDeDuplicate", m_bDeDuplicate);
    number("m_bHoldExportOdbcConnection", m_bHoldExportOdbcConnection);
    number("m_bDocked", m_bDocked);
    number("m_bEditSeedData", m_bEditSeedData);
    number("m_bEnableBasic", m_bEnableBasic);
    number("m_bEnableOLE", m_bEnableOLE);
    number("m_bEnableCORBA", m_bEnableCORBA);
    number("m_bEnableChangePosition", m_bEnableChangePosition);
    number("m_bEnableCustomizeCommands", m_bEnableCustomizeCommands);
    number("m_bEnableInsertRecord", m_bEnableInsertRecord);
    number("m_bEnableReconnect", m_bEnableReconnect);
    number("m_bEnableShowTotals", m_bEnableShowTotals);
    number("m_bEncryptPassword", m_bEncryptPassword);
    number("m_bLogProdCfg", m_bLogProdCfg);
    number("m_bMultiCurrency", m_bMultiCurrency);
    number("m_bPreloadActuateReport", m_bPreloadActuateReport);
    number("m_bShowMessageBar", m_bShowMessageBar);
    number("m_bSmePriCache", m_bSmePriCache);
    number("m_bSqlTrace", m_bSqlTrace);
    number("m_bWaitUntilBrowserPageLoaded", m_bWaitUntilBrowserPageLoaded);
    text("m_captionPrefix", m_captionPrefix);
    text("m_cdfName", m_cdfName);
    text("m_cfgFileName", m_cfgFileName);
    text("m_clientName", m_clientName);
    text("m_clientRootDir", m_clientRootDir);
    text("m_configuratorDLLName", m_configuratorDLLName);
    text("m_configuratorExeDir", m_configuratorExeDir);
    text("m_configuratorExeFileName", m_configuratorExeFileName);
    text("m_configuratorModelDir", m_configuratorModelDir);
    text("m_configuratorModelExportFileName", m_configuratorModelExportFileName);
    text("m_correspOdbcDataSource", m_correspOdbcDataSource);
    text("m_dataCleanseType", m_dataCleanseType);
    text("m_dataCleanseDir", m_dataCleanseDir);
    text("m_deDuplicateType", m_deDuplicateType);
    text("m_deDuplicateDir", m_deDuplicateDir);
    text("m_dataSourceName", m_dataSourceName);
    text("m_dataSourceCaption", m_dataSourceCaption);
    text("m_defaultChartFont", m_defaultChartFont);
    text("m_helpFile", m_helpFile);
    text("m_labelQAFile", m_labelQAFile);
    text("m_largeDataFont", m_largeDataFont);
    text("m_largeFont", m_largeFont);
    text("m_localDbOdbcDataSource", m_localDbOdbcDataSource);
    text("m_mainRepositoryName", m_mainRepositoryName);
    number("m_maxTxnBufferSize", m_maxTxnBufferSize);
    number("m_maxYSectors", m_maxYSectors);
    text("m_navBarItemFont", m_navBarItemFont);
    text("m_navBarSelectFont", m_navBarSelectFont);
    text("m_navBarTitleFont", m_navBarTitleFont);
    text("m_OLE_DLL", m_OLE_DLL);
    text("m_CORBA_DLL", m_CORBA_DLL);
    number("m_OLEMessagePendingDelay", m_OLEMessagePendingDelay);
    text("m_reportsDir", m_reportsDir);
    text("m_reportsOdbcDataSource", m_reportsOdbcDataSource);
    text("m_serverDbOdbcDataSource", m_serverDbOdbcDataSource);
    text("m_sharedModeUsersDir", m_sharedModeUsersDir);
    text("m_smallDataFont", m_smallDataFont);
    text("m_smallFont", m_smallFont);
    text("m_sqlLogFile", m_sqlLogFile);
    text("m_str", m_str);
    text("m_tempDir", m_tempDir);
    number("m_srvrTimeoutInterval", m_srvrTimeoutInterval);
    number("m_srvrUpdateInterval", m_srvrUpdateInterval);
    return set;
}
