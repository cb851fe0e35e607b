/*
 * Keeps a user's preferences in a property set split into sections, and stores that set and the
 * session set in two files of the user's. InitPreferences puts in the built-in and data source
 * defaults; LoadPreferences then merges the saved file into the same set, so it belongs after it.
 * SavePreferences writes the whole set back, but only when the dirty flag is up. Defaults, loading
 * and a successful save all lower that flag, so only a later change causes a write. GetSession and
 * PutSession have no such flag and go to their file at each call.
 */
#include <cstring>
#include <string>

#include "common/property_set.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

// Static, so all models in the process share one lock for each kind of file, whoever the user is.
// They guard the files and not the property sets, and they do not hold back another process.
std::recursive_mutex COVModel::m_syncPrefFile;
std::recursive_mutex COVModel::m_syncSessFile;

namespace {

// Preference and session files are small; a larger one is refused unread.
constexpr uint64_t kMaxUserFile = uint64_t(16) << 20;

// A null value marks a default that InitPreferences works out when it runs. Only the loop over
// kLeadingDefaults handles that, so an entry in the trailing table needs a real string. Keep the
// keys of a section together, since each change of section costs a lookup.
struct Default {
    const char* section;
    const char* key;
    const char* value;
};

// The built-in defaults before the search settings, in the order they are set.
const Default kLeadingDefaults[] = {
    {"Appearance", "FancyFrameTitles", "1"},
    {"Appearance", "List3DStyle", "0"},
    {"Appearance", "NavBar3DStyle", "0"},
    {"Calendar", "AlarmReminderTime", "5"},
    {"Calendar", "DefaultAppointmentDuration", "30"},
    {"Calendar", "DefaultTimeSlotInterval", "30"},
    {"Calendar", "DefaultView", "Monthly"},
    {"Calendar", "EndDayAmPm", "pm"},
    {"Calendar", "EndDayOn", "07:00"},
    {"Calendar", "EndDayOnSecond", "68400"},
    {"Calendar", "StartDayAmPm", "am"},
    {"Calendar", "StartDayOnSecond", "28800"},
    {"Calendar", "StartDayOn", "08:00"},
    {"Communications", "ActivityType", "0"},
    {"Communications", "AttachActivity", "0"},
    {"Communications", "FaxAdrTemplate", ""},
    {"Communications", "FaxAdrType", ""},
    {"Communications", "MapiProfile", ""},
    {"Communications", "PagePort", "COM1"},
    {"Configurator", "AskCascadeDelete", "1"},
    {"Configurator", "QAConflictResolutionScheme", ""},
    {"Configurator", "ShowQAChoices", "1"},
    {"Correspondence", "FulfillCenter", ""},
    {"Correspondence", "DefaultTemplate", ""},
    {"Correspondence", "Delivery", ""},
    {"Correspondence", "TimeFrame", ""},
    {"Forecast", "MasterForecast", ""},
    {"Forecast", "PeriodDisplayStyle", ""},
    {"General", "ConfirmOnDeleteRecord", "1"},
    {"General", "MaxThreads", "25"},
    {"General", "SaveThread", "1"},
    {"List", "Active", "1"},
    {"List", "AlternateBkColors", "1"},
    {"List", "FontSizeIndex", "1"},
    {"List", "HorizontalGridLines", "0"},
    {"List", "HyperLinks", "1"},
    {"List", "SaveColumnWidth", "1"},
    {"List", "SpacingIndex", "1"},
    {"List", "TextLinesPerRow", "2"},
    {"List", "VerticalGridLines", "0"},
    {"MessageBroadcasting", "BkColor", "0"},
    {"MessageBroadcasting", "Dotted", "0"},
    {"MessageBroadcasting", "FastScrollSpeed", "50"},
    {"MessageBroadcasting", "FontIndex", "1"},
    {"MessageBroadcasting", "HighColor", "60652"},
    {"MessageBroadcasting", "MsgBarVisible", nullptr},  // from the configuration's "ShowMessageBar"
    {"MessageBroadcasting", "NormalColor", "65280"},
    {"MessageBroadcasting", "Pause", "0"},
    {"MessageBroadcasting", "ScrollSpeed", "80"},
    {"MessageBroadcasting", "UpdateInterval", "120"},
    {"MessageBroadcasting", "UrgentColor", "4210943"},
    {"Opportunities", "SalesMethod", ""},
    {"Quote", "PriceList", ""},
    {"Screen", "StartUpView", ""},
    {"OrvaneRemote", "Autostart", "0"},
    {"OrvaneRemote", "Connection", ""},
    {"OrvaneRemote", "RetrieveAutoUpdateFiles", "1"},
    {"OrvaneRemote", "RetrievePublishedFiles", "1"},
};

// Set after the search settings, which come from the data source and lie between the two tables.
const Default kTrailingDefaults[] = {
    {"OrvaneSearch", "AlwaysUseNewWindow", "0"},
    {"OrvaneSearch", "CacheReadAhead", "1"},
    {"OrvaneSearch", "DblClickToLaunch", "0"},
    {"OrvaneSearch", "MinOnDBNav", "1"},
    {"OrvaneSearch", "PropsArchived", "0"},
    {"OrvaneSearch", "TermSeparator", "AND"},
    {"OrvaneSearch", "ViewMode", "Normal"},
    {"Synchronization", "ActivitiesQuery", ""},
    {"Synchronization", "CheckForDuplicates", "0"},
    {"Synchronization", "ContactsQuery", ""},
    {"Synchronization", "FullSync", "1"},
    {"Synchronization", "Months", "1"},
    {"Synchronization", "PartialSyncBits", "-1"},
    {"Synchronization", "RunAtStartup", "0"},
    {"Synchronization", "Schedule", "MS Outlook"},
    {"Toolbar", "LargeButtons", "0"},
    {"Toolbar", "ShowKeyBoardAccel", "1"},
    {"Toolbar", "ShowStatusBar", "1"},
    {"Toolbar", "ShowToolTips", "1"},
    {"View", "AppletGutter", "4"},
    {"View", "NavBarBitmaps", "0"},
    {"View", "NavigationStyleIndex", "2"},
    {"View", "RetractScreenBar", "0"},
    {"View", "RetractViewBar", "0"},
    {"View", "ScreenViewMenu", "0"},
    {"WebBrowser", "WebBrowserIndex", "0"},
    {"CTI", "CTIActivateOrvane", "1"},
    {"CTI", "CTIAutoACDLogin", "0"},
    {"CTI", "CTIDNList", ""},
    {"CTI", "CTIEmbedToolbar", "1"},
    {"CTI", "CTIEnableContext", "1"},
    {"CTI", "CTIEnableSoundPlay", "0"},
    {"CTI", "CTIFloatBarStatus", ""},
    {"CTI", "CTIPrefSetByUser", "0"},
    {"CTI", "CTIScreenPop", "1"},
    {"CTI", "CTISelectedDN", ""},
    {"CTI", "CTISoundFile", "ringin.wav"},
    {"CTI", "CTIUserSelectWorkMode", "1"},
    {"CTI", "CTIWorkMode", ""},
    {"Quorix", "AutoAdvance", "0"},
    {"Quorix", "LayoutStyle", "0"},
    {"Quorix", "ShowDashboard", "1"},
    {"Quorix", "ShowTree", "1"},
    {"Expense", "CashAdvance", "0"},
    {"Expense", "ChargeNum", ""},
    {"Expense", "MileageRate", "0.30"},
    {"Expense", "PaymentType", ""},
    {"Expense", "PerDiem", "0"},
};

// What a file read found: nothing there, the bytes, or a file that cannot be read.
enum class Read { Missing, Read, Refused };

// Missing is kept apart from Refused because a user without a file yet is a normal case, which the
// callers report as success. The bytes are changed only when the answer is Read.
Read ReadUserFile(const std::string& path, std::string& bytes) {
    if (!ov::PathExists(path)) return Read::Missing;
    std::string error;
    // The limit works out at 16 * 1048576 = 16777216 bytes.
    auto text = ov::ReadFileBytes(path, error, kMaxUserFile);
    if (!text) return Read::Refused;
    bytes = std::move(*text);
    return Read::Read;
}

}  // namespace

// The name is built in two steps in the same string: first from the program's name and the
// extension, then into the file for the login name. On failure the directory manager's error is
// copied to the model, and file is not to be used.
bool COVModel::FormUserFile(const char* extension, std::string& file) {
    m_dirMgr.FormEXEBasedFile(file, extension);
    if (m_dirMgr.FormPrefFile(file, GetLoginName())) return true;
    CopyErrorMsg(&m_dirMgr);
    return false;
}

uint16_t COVModel::InitPreferences() {
    const COVProductConfig* config = GetProductConfig();
    // The defaults go straight into their sections, each section's subset found once for its run
    // of keys (the set is marked clean at the end, as a preference set to its value leaves it).
    const char* section = nullptr;
    // Stays with the last section looked up, across both table loops.
    COVPropertySet* subset = nullptr;
    // The three Appearance rows share one lookup, and the first Calendar row causes the next. The
    // assignment inside the call remembers the section for the following row.
    auto setDefault = [&](const Default& d, const char* value) {
        if (!section || std::strcmp(section, d.section) != 0) subset = GetPrefSubset(section = d.section);
        subset->AddProperty(d.key, value);
    };
    // Without a configuration the null entry becomes "0", the same as with the message bar
    // switched off.
    for (const Default& d : kLeadingDefaults)
        setDefault(d, d.value ? d.value : (config && config->m_bShowMessageBar ? "1" : "0"));
    COVDataSource* source = nullptr;
    const char* search = "OrvaneSearch";
    if (GetDataSource("", source) == 0 && source) {
        // Only the matching engine's key is written: a style of "verity" sets Verity to "1" and
        // leaves Fulcrum unset, and any other style sets neither.
        if (ov::EqualsNoCase(source->m_searchStyle, "Verity")) {
            SetPreference(search, "Verity", "1");
        } else if (ov::EqualsNoCase(source->m_searchStyle, "Fulcrum")) {
            SetPreference(search, "Fulcrum", "1");
        }
        // Anything but TRUE, an empty value included, writes "0"; TRUE itself writes nothing.
        if (!ov::EqualsNoCase(source->m_searchCheckStatus, "TRUE")) SetPreference(search, "SearchCheckStatus", "0");
        SetPreference(search, "VerityDLL", source->m_searchDLL);
        SetPreference(search, "SearchCharacterSet", source->m_searchCharacterSet);
        SetPreference(search, "SearchThesaurus",
                      source->m_searchThesaurus.empty() ? "WORD_SYNONYM,'support.fth'" : source->m_searchThesaurus);
        SetPreference(search, "SearchInflectTerms",
                      source->m_searchTermGenerator.empty() ? "DEFAULT" : source->m_searchTermGenerator);
        if (!source->m_searchConnectString.empty())
            SetPreference(search, "ConnectString", source->m_searchConnectString);
        if (!source->m_searchDefName.empty()) SetPreference(search, "SearchDef", source->m_searchDefName);
    } else {
        // Without a data source each of these keys still gets a value: "0" for the three switches
        // and an empty string for the rest.
        for (const char* key : {"ConnectString", "Fulcrum", "Verity", "SearchCharacterSet", "SearchCheckStatus",
                                "SearchDef", "SearchInflectTerms", "SearchThesaurus", "VerityDLL"}) {
            const bool zero = std::string_view(key) == "Fulcrum" || std::string_view(key) == "Verity" ||
                              std::string_view(key) == "SearchCheckStatus";
            SetPreference(search, key, zero ? "0" : "");
        }
    }
    for (const Default& d : kTrailingDefaults) setDefault(d, d.value);
    // A missing data source has its own branch above and does not fail the call, so the error its
    // lookup may have left is dropped.
    ClearErrorMsg();
    SetPrefsDirty(0);
    return 0;
}

// The file name goes back to the caller through path. The result is 1 when the file was merged or
// does not exist, and 0 when there is no path, no file name can be formed, or the file cannot be
// read or parsed.
int COVModel::LoadPreferences(std::string* path) {
    if (!path) return 0;
    COVPropertySet* prefs = GetPrefSubset(nullptr);
    if (!FormUserFile("pre", *path)) {
        SetPrefsDirty(0);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_syncPrefFile);
    std::string bytes;
    const Read read = ReadUserFile(*path, bytes);
    int result = read == Read::Refused ? 0 : 1;
    if (read == Read::Read) {
        // Parsed into a set of its own first, so that bytes FromBytes refuses leave the
        // preferences as they were.
        COVPropertySet loaded;
        if (loaded.FromBytes(bytes)) {
            prefs->Merge(loaded);
        } else {
            result = 0;
        }
    }
    // Lowered after a refused file too, so a save without a further change does not overwrite that
    // file.
    SetPrefsDirty(0);
    return result;
}

// A clean set counts as saved and returns 1 without touching the file.
int COVModel::SavePreferences() {
    COVPropertySet* prefs = GetPrefSubset(nullptr);
    if (!IsPrefsDirty()) return 1;
    std::lock_guard<std::recursive_mutex> lock(m_syncPrefFile);
    std::string file;
    if (!FormUserFile("pre", file)) return 0;
    std::string error;
    // On failure the dirty flag stays up, so the next save tries again.
    if (!ov::ReplaceFileDurably(file, prefs->ToBytes(), error)) return 0;
    // The file now holds the set: a later save without a change writes nothing, so it cannot
    // put back what another session of the user saved meanwhile.
    SetPrefsDirty(0);
    return 1;
}

// A missing file is a success that leaves the set as it came; 0 means there was no set or the file
// could not be named, read or parsed.
int COVModel::GetSession(COVPropertySet* set) {
    if (!set) return 0;
    std::string file;
    if (!FormUserFile("osf", file)) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_syncSessFile);
    std::string bytes;
    const Read read = ReadUserFile(file, bytes);
    if (read != Read::Read) return read == Read::Missing ? 1 : 0;
    // FromBytes works directly on the caller's set and may have changed part of it before it
    // fails, so a copy is kept to put back.
    const COVPropertySet before(*set);
    if (set->FromBytes(bytes)) return 1;
    *set = before;
    return 0;
}

int COVModel::PutSession(COVPropertySet* set) {
    if (!set) return 0;
    std::string file;
    if (!FormUserFile("osf", file)) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_syncSessFile);
    std::string error;
    return ov::ReplaceFileDurably(file, set->ToBytes(), error) ? 1 : 0;
}
