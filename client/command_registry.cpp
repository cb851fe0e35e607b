/*
 * Turns the repository's command definitions into one process-wide list of entries with ids, texts
 * and accelerator names, and answers lookups by id or by name. Building walks the model's
 * definitions once and gives out fixed and dynamic ids on the way; the telephony entries are
 * numbered in a second step, which can also run alone on the finished list. A toolbar lookup goes
 * from the command name to the entry and copies out its button data. The entries point at
 * definitions they do not own, so the list must be cleared or rebuilt before those go.
 */
#include "client/command_registry.h"

#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "client/cti_object.h"
#include "client/main_window.h"
#include "common/udf_app.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/accel.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/toolbar_builder.h"
#include "uiframe/shell/udf_loader.h"

namespace {

struct BuiltIn {
    const char* method;
    uint32_t id;
};

constexpr BuiltIn kBuiltIns[] = {
    {"ContextHelp", 57669},     {"CopyRecord", 15302},         {"UndoRecord", 15303},
    {"Copy", 57634},            {"CreateRecord", 15304},       {"Cut", 57635},
    {"DeleteRecord", 15305},    {"Find", 15325},               {"GotoFirst", 15343},
    {"GotoLast", 15344},        {"GotoNext", 15307},           {"GotoPrevious", 15306},
    {"NewRecord", 15310},       {"Paste", 57637},              {"Redo", 57644},
    {"Search", 15374},          {"SortAscending", 15319},      {"RefineQuery", 15328},
    {"ExportQuery", 15406},     {"MessageBar", 15401},         {"SortDescending", 15320},
    {"SortOrder", 15394},       {"Undo", 57643},               {"SynchronizeDatabase", 15358},
    {"NewCorrespondence", 15363}, {"NewExpense", 15411},       {"Print", 15356},
    {"SendFax", 15399},         {"SendMail", 15367},           {"SendPage", 15375},
    {"SynchronizeCalendars", 15400}, {"NewCampaign", 15935},   {"ColumnsDisplayed", 11356},
    {"GotoQuorix", 15412},      {"GoBack", 15388},             {"GoForward", 15389},
    {"HistoryList", 15410},     {"ExecuteQuery", 15329},       {"NewQuery", 15349},
    // Commands of the client that toolbars reach under names of this program's own.
    {"ImportRecords", 15366},   {"ChangeRecords", 15376},      {"CustomizeToolbars", 15391},
};

constexpr size_t kMaxAccelerators = 1000;
constexpr uint32_t kHelpIdOffset = 0x10000;
constexpr uint32_t kHistoryListCommand = 15410;

struct Registry {
    std::vector<std::unique_ptr<COVCommandEntry>> entries;
    // Index of the entry EnumCommandEntries hands out next; a second enumeration begun inside a
    // first one moves it for both.
    size_t cursor = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool IsTelephony(const COVCommandDef& def) { return ov::EqualsNoCase(def.m_target, "CTI"); }

}  // namespace

uint32_t OVBuiltInCommandId(const std::string& method) {
    // The result 0 means "not built in" to the callers, so no row of the table may carry the id 0.
    for (const BuiltIn& b : kBuiltIns)
        if (ov::EqualsNoCase(method, b.method)) return b.id;
    return 0;
}

std::string OVAcceleratorText(uint8_t flags, uint16_t key) { return ovui::acceleratorText(flags, key); }

void ClearCommandRegistry() {
    Registry& r = TheRegistry();
    r.entries.clear();
    r.cursor = 0;
}

int BuildCommandRegistry(COVMainWindow* mainWindow) {
    // Cleared before the model is looked for, so a build that finds none leaves an empty list
    // rather than entries of an earlier repository. Entry pointers handed out before this call are
    // dead after it.
    ClearCommandRegistry();
    COVFrameMgr* mgr = mainWindow ? mainWindow->GetFrameMgr() : nullptr;
    COVUdfLoader* model = mgr ? mgr->m_pModel : nullptr;
    if (!model) return 0;
    std::vector<ovui::AccelEntry> accelerators;
    if (const ovui::AccelTable* table = mainWindow->defaultAccelerator()) {
        for (const ovui::AccelEntry& e : table->entries()) {
            if (accelerators.size() == kMaxAccelerators) break;
            accelerators.push_back(e);
        }
    }
    Registry& registry = TheRegistry();
    uint32_t nextDynamic = kFirstDynamicCommand;

    COVCommandDef* def = nullptr;
    size_t position = 0;
    int any = 0;
    for (int more = model->EnumCommandDefs(1, def, position); more && def;
         more = model->EnumCommandDefs(0, def, position)) {
        // Set by the definition itself, so the result is 1 even when that definition gets no entry
        // below.
        any = 1;
        auto entry = std::make_unique<COVCommandEntry>();
        entry->m_pDef = def;
        entry->m_strText = def->m_cmdText3;
        entry->m_strToolTip = def->m_tooltip;
        // The fixed table is asked first: a method found there keeps its fixed id even when its
        // target is "CTI", and the telephony numbering leaves such entries alone by the same test.
        if (const uint32_t id = OVBuiltInCommandId(def->m_method)) {
            entry->m_nCommandID = id;
            // For example, Copy with id 57634 gets the help id 57634 + 65536 = 123170.
            entry->m_nHelpID = id + kHelpIdOffset;
            if (id == kHistoryListCommand) ov::LoadString(kHistoryListCaption, entry->m_strCaption);
            // The first accelerator in table order names the key; further keys for the same
            // command are not shown.
            for (const ovui::AccelEntry& a : accelerators) {
                if (a.cmd != id) continue;
                entry->m_strAccelerator = OVAcceleratorText(a.fVirt, a.key);
                break;
            }
        } else if (IsTelephony(*def)) {
            // Numbered with the others below.
        } else {
            // The range holds 500 ids, 19000 to 19499. The 501st dynamic command is logged and
            // dropped here, while the walk goes on, since later fixed and telephony commands still
            // need entries.
            if (nextDynamic > kLastDynamicCommand) {
                std::clog << "orvane: the command \"" << def->m_name
                          << "\" has no command id: the range of repository commands ends at " << kLastDynamicCommand
                          << "\n";
                continue;
            }
            entry->m_bDynamic = 1;
            entry->m_nCommandID = nextDynamic++;
        }
        registry.entries.push_back(std::move(entry));
    }
    // Runs after the walk because every id the phone claims must be known before a free one is
    // given out. Until then the telephony entries carry 0.
    OVNumberTelephonyCommands();
    return any;
}

void OVNumberTelephonyCommands() {
    COVCTIObject& cti = OVGetCTIObject();
    Registry& registry = TheRegistry();
    // First pass: gather the ids the phone uses itself and those it gives to the repository's
    // commands, so that the second pass cannot hand one of them to another command.
    std::set<uint32_t> phoneIds = cti.CommandIdsInUse();
    for (const auto& entry : registry.entries)
        if (entry->m_pDef && IsTelephony(*entry->m_pDef) && !OVBuiltInCommandId(entry->m_pDef->m_method))
            if (const uint32_t id = cti.GetCommandId(entry->m_pDef->m_method)) phoneIds.insert(id);
    // Second pass: if the phone holds 11150 and 11152, the first two commands it has no id for get
    // 11151 and 11153.
    uint32_t next = kFirstCTICommand;
    for (const auto& entry : registry.entries) {
        if (!entry->m_pDef || !IsTelephony(*entry->m_pDef) || OVBuiltInCommandId(entry->m_pDef->m_method)) continue;
        uint32_t id = cti.GetCommandId(entry->m_pDef->m_method);
        if (!id) {
            while (next <= kLastCTICommand && phoneIds.count(next)) ++next;
            if (next <= kLastCTICommand) id = next++;
        }
        // Written even when it is 0, which replaces an id left from an earlier numbering once the
        // range is used up. Entries are changed in place, so pointers to them stay good.
        entry->m_nCommandID = id;
    }
}

int EnumCommandEntries(int first, COVCommandEntry*& entry) {
    Registry& r = TheRegistry();
    if (first) r.cursor = 0;
    entry = r.cursor < r.entries.size() ? r.entries[r.cursor++].get() : nullptr;
    return entry ? 1 : 0;
}

int FindCommandById(uint32_t id, COVCommandEntry*& entry) {
    entry = nullptr;
    // Telephony entries without a free id carry 0, and a search for 0 would find one of them.
    if (id == 0) return 0;
    for (const auto& e : TheRegistry().entries)
        if (e->m_nCommandID == id) {
            entry = e.get();
            return 1;
        }
    return 0;
}

int FindCommandByName(const char* name, COVCommandEntry*& entry) {
    entry = nullptr;
    if (!name || !*name) return 0;
    for (const auto& e : TheRegistry().entries)
        if (e->m_pDef && ov::EqualsNoCase(e->m_pDef->m_name, name)) {
            entry = e.get();
            return 1;
        }
    return 0;
}

void OVToolBarCommandOf(const COVCommandEntry& entry, OVToolBarCommand& command) {
    command.name = entry.m_pDef ? entry.m_pDef->m_name : std::string();
    command.id = entry.m_nCommandID;
    command.bitmap = entry.m_pDef ? entry.m_pDef->m_bitmap : std::string();
    command.caption = entry.m_strCaption;
    command.toolTip = entry.m_strToolTip;
    command.shortcut = entry.m_strAccelerator;
    command.helpId = entry.m_nHelpID;
}

bool OVRegistryToolBarCommand(const std::string& name, OVToolBarCommand& command) {
    COVCommandEntry* entry = nullptr;
    // On failure command is left as the caller passed it.
    if (!FindCommandByName(name.c_str(), entry) || !entry->m_pDef) return false;
    OVToolBarCommandOf(*entry, command);
    return true;
}
