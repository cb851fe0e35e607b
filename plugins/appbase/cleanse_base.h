// What COVBCBase keeps for data cleansing and de-duplication: the settings read when the
// component is made, the pending flags, the cleansing and de-duplication objects of the adapter
// and the second instance of the component the duplicates are looked for in, all made on first
// use and kept. COVBCDeDupResult is the component class of the duplicates found.
#pragma once
#include <memory>
#include <string>

#include "common/object_base.h"
#include "datamgr/sql/query.h"
#include "objmgr/buscomp/bus_comp.h"
#include "plugins/cleanse/clnse_object.h"
#include "plugins/cleanse/dedup_object.h"

inline constexpr uint16_t OVMSG_APP_DUPLICATE_ACCOUNTS = 25024;
inline constexpr uint16_t OVMSG_APP_DUPLICATE_CONTACTS = 25025;
inline constexpr uint16_t OVMSG_APP_NAME_NOT_SPLIT = 25043;      // %1 field, %2 engine text
inline constexpr uint16_t OVMSG_APP_CLEANSED_READ = 25044;       // %1 field, %2 engine text
inline constexpr uint16_t OVMSG_APP_CLEANSE_START = 25045;       // %1 engine text
inline constexpr uint16_t OVMSG_APP_CLEANSE_RUN = 25046;         // %1 engine text
inline constexpr uint16_t OVMSG_APP_CLEANSE_VALUE = 25047;       // %1 field, %2 engine text
inline constexpr uint16_t OVMSG_APP_MATCH_START = 25048;         // %1 engine text
inline constexpr uint16_t OVMSG_APP_MATCH_VALUE = 25049;         // %1 field, %2 engine text
inline constexpr uint16_t OVMSG_APP_DUPLICATE_NOT_VISIBLE = 27231;
inline constexpr uint16_t OVMSG_APP_NO_PRIMARY = 27356;

struct COVClnsDDupState {
    COVClnsDDupState() = default;
    ~COVClnsDDupState();
    COVClnsDDupState(const COVClnsDDupState&) = delete;
    COVClnsDDupState& operator=(const COVClnsDDupState&) = delete;

    int bDeDupArmed = 0;
    int bCleansePending = 0;
    int bDeDupPending = 0;
    std::string cleanseType;
    std::string cleanseCfgFile;
    CStringArray cleanseEngineFields;
    CStringArray cleanseBCFields;
    std::unique_ptr<COVClnseObject> cleanse;
    std::string dedupCfgFile;
    std::string resultsBC;
    CStringArray dedupEngineFields;
    CStringArray dedupBCFields;
    COVBusComp* compare = nullptr;
    std::unique_ptr<COVDeDupObject> dedup;
    std::unique_ptr<COVQuery> token;
    // The client root (the engines' configuration files are in its "IdCentric" folder) and the
    // engines' folder (absolute; empty for the program folder).
    std::string configDirectory;
    std::string engineDirectory;
};

class COVBCDeDupResult : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCDeDupResult)

protected:
    COVBCDeDupResult() = default;

public:
    int CanInvokeMethod(const char* name) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};
