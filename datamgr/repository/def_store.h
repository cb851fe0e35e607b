// COVDefStore, the process-wide store of repository definitions: one map and one lock per
// definition type, each definition read from the compiled repository file (COVCdf) the first time
// somebody asks for it and then kept, shared by every session and thread, until the store is
// destroyed. Load opens the file (its language variant when there is one) and runs the eager
// loads: string maps, denormalised tables, the configured application with its screen menu,
// finds, commands and toolbars.
//
// Locking (only in multi-thread mode): a lookup that has to load takes the repository-file lock
// first and the type's lock second, and nested loads take further type locks inside; so every
// thread that waits for a type lock already holds the repository-file lock, and no cycle can form.
// Maps are read through COVDefMap, whose short reader lock keeps a lookup safe while another
// thread registers a definition. Definitions are only added, never removed while the store lives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/udf_app.h"
#include "common/udf_applet.h"
#include "datamgr/model/mt_lock.h"
#include "datamgr/repository/ov_object.h"
#include "datamgr/repository/report_def.h"
#include "datamgr/repository/side_defs.h"
#include "platform/core/lock.h"

namespace ov {
class Library;
}
namespace repo {
struct TypeLayout;
class Record;
}  // namespace repo

class COVCdf;
struct COVCdfCompileInfo;
struct COVCdfVersionInfo;
class COVDataSource;
class COVProductConfig;

// Data-side definition records (their own headers declare them).
class COVBODef;
class COVLinkDef;
class COVSqlBCDef;
class COVStringMapDef;
class COVTableDef;
class COVTypeDef;

// The position of an enumeration over a store map (an index in registration order, stable while
// other definitions are added).
using COVDefPos = size_t;

// A name-keyed map of owned definitions (keys compared exactly), kept in registration order for
// enumeration. Entries are only added. Finds and inserts are safe against each other in
// multi-thread mode.
template <class T, class Ptr = std::unique_ptr<T>>
class COVDefMap {
public:
    explicit COVDefMap(size_t buckets = 17) { m_index.reserve(buckets); }
    COVDefMap(const COVDefMap&) = delete;
    COVDefMap& operator=(const COVDefMap&) = delete;

    T* Find(const std::string& name) const {
        SharedGuard guard(m_mutex);
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : it->second;
    }
    // Registers def under name unless the name is taken; returns the registered definition (the
    // one already there when the name was taken, in which case def is dropped).
    T* Insert(const std::string& name, Ptr def, bool* inserted = nullptr) {
        UniqueGuard guard(m_mutex);
        auto it = m_index.find(name);
        if (inserted) *inserted = it == m_index.end();
        if (it != m_index.end()) return it->second;
        T* raw = def.get();
        m_items.push_back(std::move(def));
        m_index.emplace(name, raw);
        m_names.push_back(name);
        return raw;
    }
    // The definition at a position (registration order), or null past the end.
    T* At(COVDefPos pos, std::string* name = nullptr) const {
        SharedGuard guard(m_mutex);
        if (pos >= m_items.size()) return nullptr;
        if (name) *name = m_names[pos];
        return m_items[pos].get();
    }
    size_t Size() const {
        SharedGuard guard(m_mutex);
        return m_items.size();
    }
    // Only at the store's destruction.
    void Clear() {
        UniqueGuard guard(m_mutex);
        m_index.clear();
        m_names.clear();
        m_items.clear();
    }

private:
    struct SharedGuard {
        explicit SharedGuard(std::shared_mutex& m) : m_m(OVIsMultiThreaded() ? &m : nullptr) {
            if (m_m) m_m->lock_shared();
        }
        ~SharedGuard() {
            if (m_m) m_m->unlock_shared();
        }
        std::shared_mutex* m_m;
    };
    struct UniqueGuard {
        explicit UniqueGuard(std::shared_mutex& m) : m_m(OVIsMultiThreaded() ? &m : nullptr) {
            if (m_m) m_m->lock();
        }
        ~UniqueGuard() {
            if (m_m) m_m->unlock();
        }
        std::shared_mutex* m_m;
    };
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, T*> m_index;
    std::vector<Ptr> m_items;
    CStringArray m_names;
};

class COVDefStore : public COVObject {
public:
    COVDefStore();
    ~COVDefStore() override;
    COVDefStore(const COVDefStore&) = delete;
    COVDefStore& operator=(const COVDefStore&) = delete;

    // In multi-thread mode, the error object that the calling thread's model keeps for the store.
    int GetMTErrorObj(COVObjectBase*& target) override;
    using MTErrorObjHook = COVObjectBase* (*)();
    static void SetMTErrorObjHook(MTErrorObjHook hook);

    // --- Life and session -----------------------------------------------------------------
    // Opens the repository file (its language variant when that exists) and runs the eager loads.
    // 27475 when already loaded (single-thread mode); 27476 when loaded for another application,
    // file or data source (multi-thread mode).
    uint16_t Load(const COVProductConfig& config, const COVDataSource* dataSource,
                  const std::string& cdfFileName);
    // Once before Load; 27415 for a language other than the one set. Codes are kept in upper
    // case; an empty locale language takes the language.
    uint16_t SetLanguage(const std::string& language, const std::string& localeLanguage = {});
    uint16_t OpenRepository(const std::string& path);
    void CloseRepository();
    // The loaders' way into the reader: copies the reader's messages on failure, clears the
    // store's on success.
    uint16_t OpenObj(const std::string& objName, const std::string& typeName);
    // The language variant of a repository file name: folder + the first min(base length,
    // 8 - language length) characters of the base name + language + extension.
    static std::string LanguageVariant(const std::string& fileName, const std::string& language);

    // Thin-client mode (set by the physical model before Load).
    void SetThinClient(int thinClient) { m_bThinClient = thinClient; }
    int IsThinClient() const { return m_bThinClient; }
    int IsLoaded() const { return m_bLoaded; }
    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetLocaleLanguage() const { return m_localeLanguage; }
    const std::string& GetApplicationName() const { return m_applicationName; }
    const std::string& GetRepositoryPath() const { return m_repositoryPath; }
    int GetMaxYSectors() const { return m_maxYSectors; }

    // Things a load met that it did not fail on (a view declared by a second screen, a record
    // whose own name differs from the name it was asked by), as message texts in order.
    CStringArray GetLoadNotices() const;

    // --- User-interface definitions (lazy unless stated) --------------------------------------
    uint16_t GetFrameDef(const std::string& name, COVUdfFrame*& def);
    uint16_t GetScreenDef(const std::string& name, COVUdfScreen*& def);
    // complete: a view that its screen registered partly is completed from its View object.
    uint16_t GetViewDef(const std::string& name, COVUdfView*& def, int complete = 1);
    uint16_t GetCommandDef(const std::string& name, COVCommandDef*& def);
    uint16_t GetToolbarDef(const std::string& name, COVToolbarDef*& def);
    uint16_t GetBitmapCategoryDef(const std::string& name, COVBitmapCategoryDef*& def);
    int GetBitmapDef(const std::string& category, const std::string& bitmap, COVBitmapDef*& def);
    uint16_t GetClassDef(const std::string& name, COVClassDef*& def);
    int GetPickListDef(const std::string& name, COVPickListDef*& def);
    int GetScreenMenuDef(const std::string& screenName, COVScreenMenuDef*& def);
    // The view may be shown by this kind of client.
    int IsViewTCAccessible(const std::string& viewName) const;

    // Application lists.
    int GetFindDef(const std::string& name, COVFindDef*& def);
    void GetDefaultFindName(std::string& name);
    int GetPageTabDef(const std::string& tabText, COVPageTabDef*& def);
    void GetMethodMenu(COVUdfMenu*& menu);

    // --- Reports and the smaller data-side definitions ---------------------------------------
    uint16_t GetReport(const std::string& name, COVReportDef*& def);
    uint16_t GetExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def);
    uint16_t GetImportObjDef(const std::string& name, COVImportObjDef*& def);
    uint16_t GetPagerObjDef(const std::string& name, COVPagerObjDef*& def);
    // Leaves the error stack alone.
    uint16_t GetSysActObjDef(const std::string& name, COVSysActObjDef*& def);
    uint16_t GetAssignAttrDef(const std::string& name, COVAssignAttrDef*& def);
    uint16_t GetAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def);

    // --- Enumerations (first != 0 restarts; non-zero while an item is returned) ---------------
    int EnumCommandDefs(int first, COVCommandDef*& def, COVDefPos& pos);
    int EnumFrameDefs(int first, COVUdfFrame*& def, COVDefPos& pos);
    int EnumUdfScreens(int first, COVUdfScreen*& def, COVDefPos& pos);
    // Completes a partly loaded view before returning it.
    int EnumUdfViews(int first, COVUdfView*& def, COVDefPos& pos);
    int EnumAssignItemTypeDefs(int first, COVAssignItemTypeDef*& def, COVDefPos& pos);
    int EnumDenormTables(int first, std::string& table, int& index);
    int EnumFindDefs(int first, COVFindDef*& def, int& index);
    int EnumMenuScreens(int first, std::string& screenName, int& index);
    int EnumPageTabDefs(int first, COVPageTabDef*& def, int& index);
    // The application's toolbars in order; ends at the first name without a toolbar definition.
    int EnumToolbarDefs(int first, COVToolbarDef*& def, int& index);

    // --- Repository file ---------------------------------------------------------------------
    int LookupExtensionTables(const std::string& baseTable, CStringArray& names) const;
    int GetCdfCompileInfo(const COVCdfCompileInfo*& full, const COVCdfCompileInfo*& incremental);
    int GetCdfName(std::string& name);
    int GetCdfVersionInfo(const COVCdfVersionInfo*& version);
    // A binary object's bytes (a bitmap, a script); the caller owns them.
    uint16_t LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes);

    // --- Class libraries ---------------------------------------------------------------------
    // Loads the library of a class once per process and runs its init entry.
    uint16_t LoadClassDll(const std::string& className, int flag);
    uint16_t LoadPluginLibrary(const std::string& libraryFile);
    // True when the library file is loaded (for diagnostics and tests).
    int IsPluginLoaded(const std::string& libraryFile) const;

    // --- data-side definitions: begin ---
public:
    // Deleters of the data-side records, defined with those records so that this header needs
    // only their declarations.
    struct DataDefDeleter {
        DataDefDeleter() = default;
        template <class T>
        DataDefDeleter(const std::default_delete<T>&) {}  // NOLINT: adopts std::make_unique results
        void operator()(COVBODef* def) const;
        void operator()(COVLinkDef* def) const;
        void operator()(COVSqlBCDef* def) const;
        void operator()(COVStringMapDef* def) const;
        void operator()(COVTableDef* def) const;
        void operator()(COVTypeDef* def) const;
    };
    template <class T>
    using DataDefPtr = std::unique_ptr<T, DataDefDeleter>;

    // Lookups.
    int GetTableDef(const std::string& name, COVTableDef*& def);
    int GetTypeDef(const std::string& name, COVTypeDef*& def);
    uint16_t GetBusObjDef(const std::string& name, COVBODef*& def);
    uint16_t GetLinkDef(const std::string& name, COVLinkDef*& def);
    // 27319 when there is no business component of that name.
    uint16_t GetSqlBCDef(const std::string& name, COVSqlBCDef*& def, int complete = 0, int setup = 0);
    int FindSqlBCDef(const std::string& name, COVSqlBCDef*& def);
    // Completes a definition for querying, once (bc_setup.cpp): loads it completely when it was
    // read from this store and is not loaded yet, then translated fields, extension-table joins,
    // copied columns, the visibility intersection component, multi-value link joins and
    // surrogates, visibility joins, join fields, extension fields and the index of multi-value
    // links. The definition counts as set up only when every step succeeded; a failure (its
    // message on this store) empties a definition of this store, so the next request loads and
    // sets it up again. A set-up that comes back to a definition being set up on this thread
    // fails with OVMSG_DEFINITION_CYCLE.
    uint16_t SetupBC(COVSqlBCDef* def);
    int GetStringMapDef(const std::string& name, COVStringMapDef*& map);
    // key + "." + subKey, then key, in the string map; a null key returns true and leaves text.
    int GetString(const char* mapName, const char* key, const char* subKey, std::string& text);
    // "System Default BC - " + table name, every column a field; 27517 for an unknown table.
    uint16_t GetTableBCDef(const std::string& tableName, COVSqlBCDef*& def);
    // Object names of a known type; 27463 for an unknown type.
    uint16_t GetObjectNames(const std::string& typeName, CStringArray& names);
    void ResetSqlBCDefDataSources();

    // Enumerations.
    int EnumLinkDefs(int first, COVLinkDef*& def, COVDefPos& pos);
    int EnumSqlBCDefs(int first, COVSqlBCDef*& def, COVDefPos& pos);
    int EnumStringMapDefs(int first, COVStringMapDef*& def, COVDefPos& pos);
    int EnumTableDefs(int first, COVTableDef*& def, COVDefPos& pos);
    int EnumTypeDefs(int first, COVTypeDef*& def, COVDefPos& pos);

    // Registration (27352, 27353, 27354 when the name is taken; the new definition is dropped).
    uint16_t AddSqlBCDef(DataDefPtr<COVSqlBCDef> def);
    uint16_t AddTableDef(DataDefPtr<COVTableDef> def);
    uint16_t AddTypeDef(DataDefPtr<COVTypeDef> def);
    int AddStringMapDef(DataDefPtr<COVStringMapDef> def);
    // The registered link of that name (def itself, or the one registered before).
    COVLinkDef* AddLinkDef(DataDefPtr<COVLinkDef> def);

    // Word parsers of the data-side loaders.
    int ParseCascadeDelete(const char* text, int16_t& value) const;
    int ParseLinkWord(const char* text, int16_t& value) const;
    int ParseMVLinkWord(const char* text, int16_t& value) const;
    int ParseExtensionType(const char* text, int16_t& value) const;
    int ParseVisRuleApplied(const char* text, int16_t& value) const;
    int ParseAutoPrimary(const char* text, int16_t& value) const;
    static int ParseDataTypeName(const char* text, uint16_t& code);
    static int IsSystemColumn(const char* name);

private:
    uint16_t LoadTableDef(const std::string& name, COVTableDef*& def);
    uint16_t LoadColumnDef(COVTableDef* table);
    uint16_t LoadIndexDef(COVTableDef* table);
    uint16_t LoadTypeDef(const std::string& name, COVTypeDef*& def);
    uint16_t LoadAttributeDef(COVTypeDef* type);
    uint16_t LoadAllTypeDefs();
    uint16_t LoadBusObjDef(const std::string& name, COVBODef*& def);
    uint16_t LoadBusObjCompDef(COVBODef* def);
    uint16_t LoadLinkDef(const std::string& name, COVLinkDef*& def);
    uint16_t LoadAllLinkDefs();
    uint16_t LoadBusCompDef(const std::string& name, COVSqlBCDef*& def, int complete);
    uint16_t LoadFieldDef(COVSqlBCDef* bcDef);
    uint16_t LoadJoinDef(COVSqlBCDef* bcDef);
    uint16_t LoadMVLinkDef(COVSqlBCDef* bcDef);
    // Eager steps of Load.
    uint16_t LoadAllStringMaps();
    uint16_t LoadStringMap(const std::string& name);
    uint16_t ReadStringEntry(COVStringMapDef* map);
    uint16_t LoadDenormTables();

    COVDefMap<COVBODef, DataDefPtr<COVBODef>> m_busObjDefs{251};
    COVDefMap<COVLinkDef, DataDefPtr<COVLinkDef>> m_linkDefs{641};
    COVDefMap<COVSqlBCDef, DataDefPtr<COVSqlBCDef>> m_sqlBCDefs{641};
    COVDefMap<COVStringMapDef, DataDefPtr<COVStringMapDef>> m_stringMapDefs;
    COVDefMap<COVTableDef, DataDefPtr<COVTableDef>> m_tableDefs{641};
    COVDefMap<COVTypeDef, DataDefPtr<COVTypeDef>> m_typeDefs{251};
    int m_bAllLinksLoaded = 0;
    int m_bTypesLoading = 0;
    int m_bAllTypesLoaded = 0;
    ov::CriticalSection m_busObjLock;
    ov::CriticalSection m_linkLock;
    ov::CriticalSection m_sqlBCLock;
    ov::CriticalSection m_tableLock;
    ov::CriticalSection m_typeLock;
    // --- data-side definitions: end ---

public:
    // Lookups that may load take the repository-file lock and then the type's lock (in
    // multi-thread mode), look again, and run the loader; the loader registers what it read.
    template <class Map, class Def, class LoadFn>
    uint16_t LazyLookup(Map& map, ov::CriticalSection& typeLock, const std::string& name, Def*& def,
                        LoadFn&& load) {
        def = map.Find(name);
        if (def) return 0;
        COVMTLock fileLock(m_repositoryLock);
        COVMTLock lock(typeLock);
        def = map.Find(name);
        if (def) return 0;
        return load();
    }
    // The repository reader, for loaders (null before Load or after a failed open).
    COVCdf* GetCdf() { return m_pCdf.get(); }
    ov::CriticalSection& RepositoryLock() { return m_repositoryLock; }
    // Reads the values of a record of type typeName at the reader's position through the layout
    // table; 0 or the reader's status.
    uint16_t ReadRecord(repo::Record& record);
    // The next child type name, or "NULL" at the end of a child list; 0 or the reader's status.
    uint16_t NextChild(std::string& typeName);
    // Reads the next symbol: true when it is the end marker "NULL".
    bool ReadEndMarker();
    // The layout of a type (an empty layout for a type the table lacks, which reads no values).
    static const repo::TypeLayout& LayoutOf(std::string_view typeName);
    // Records a notice (see GetLoadNotices).
    void AddLoadNotice(uint16_t number, const CStringArray& parameters);

private:
    // Keeps a record that left its list alive until the store is destroyed, since a caller may
    // still hold it.
    void Retire(std::unique_ptr<COVUdfRecord> record);
    void ExcludeView(const std::string& viewName);

private:
    // Application level (application, screens, views, commands, toolbars, bitmaps).
    uint16_t LoadApplication();
    uint16_t LoadScreen(const std::string& name, COVUdfScreen*& def);
    uint16_t LoadView(const std::string& name, COVUdfView*& def, int complete);
    uint16_t LoadCommand(const std::string& name, COVCommandDef*& def);
    uint16_t LoadAllCommands();
    uint16_t LoadToolbar(const std::string& name, COVToolbarDef*& def);
    uint16_t LoadAllToolbars();
    uint16_t LoadBitmapCategory(const std::string& name, COVBitmapCategoryDef*& def);
    uint16_t LoadAppMethodMenuItem();
    uint16_t LoadMethodMenuItem(COVUdfMenu& menu);
    uint16_t CompleteApplication(const std::vector<std::string>& menuTexts,
                                 const std::vector<std::pair<std::string, std::string>>& tabs);

    // Applet level.
    uint16_t LoadApplet(const std::string& name, COVUdfFrame*& def);
    uint16_t LoadList(COVUdfFrame& applet);
    uint16_t LoadListColumn(COVUdfFrame& applet);
    uint16_t LoadControl(COVUdfFrame& applet);
    uint16_t LoadChart(COVUdfFrame& applet);
    uint16_t LoadChartElement(COVUdfChart& chart);
    uint16_t LoadDrilldown(COVUdfFrame& applet);
    uint16_t LoadDynDrilldown(COVDrilldownDef& drilldown);
    uint16_t LoadAppletToggle(COVUdfFrame& applet);
    uint16_t LoadAppletMethodMenuItem(COVUdfFrame& applet);
    uint16_t LoadTree(COVUdfFrame& applet);
    uint16_t LoadTreeNode(COVUdfFrame& applet);
    uint16_t PlaceTreeNodes(COVUdfFrame& applet);
    uint16_t LoadFind(const std::string& name, COVFindDef*& def);
    uint16_t LoadAppFinds();
    uint16_t LoadPickList(const std::string& name, COVPickListDef*& def);

public:
    // Reads one "Pick Map" child of a business component's field into the field's pick maps,
    // ordered by sequence (the field reader calls it).
    uint16_t LoadPickMap(COVPickMapDefArray& pickMapDefs);

private:
    // Reports.
    uint16_t LoadReportDef(const std::string& name, COVReportDef*& def);
    uint16_t LoadSubReportDef(COVReportDef& report);

    // Search engines, import, pager, system activity, assignment.
    uint16_t LoadExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def);
    uint16_t LoadSrchEngPickViewDef(COVExtSrchEngDef& engine);
    uint16_t LoadSrchEngTableDef(COVExtSrchEngDef& engine);
    uint16_t LoadSrchEngFieldDef(COVSrchEngTableDef& table);
    uint16_t LoadImportObjDef(const std::string& name, COVImportObjDef*& def);
    uint16_t LoadImportSrcDef(COVImportObjDef& object);
    uint16_t LoadImportFieldDef(COVImportSrcDef& source);
    uint16_t LoadPagerObjDef(const std::string& name, COVPagerObjDef*& def);
    uint16_t LoadSysActObjDef(const std::string& name, COVSysActObjDef*& def);
    uint16_t LoadAssignAttrDef(const std::string& name, COVAssignAttrDef*& def);
    uint16_t LoadAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def);
    uint16_t LoadAllAssignItemTypeDefs();

    // Classes.
    uint16_t LoadClassDef(const std::string& name, COVClassDef*& def);
    void UnloadPluginLibraries();

    // Fields (see the lock order above).
    std::string m_applicationName;
    COVDefMap<COVAssignAttrDef> m_assignAttrDefs;
    COVDefMap<COVAssignItemTypeDef> m_assignItemTypeDefs;
    int m_bAllItemTypesLoaded = 0;
    COVDefMap<COVBitmapCategoryDef> m_bitmapCategoryDefs;
    int m_bLanguageSet = 0;
    int m_bLoaded = 0;
    int m_bThinClient = 0;
    std::string m_repositoryPath;
    std::string m_cdfFileName;
    COVDefMap<COVClassDef> m_classDefs;
    COVDefMap<COVCommandDef> m_commandDefs{67};
    std::string m_dataSourceName;
    CStringArray m_denormTables;
    std::map<std::string, CStringArray> m_extensionTables;
    // Library file name -> library, in load order (released in that order).
    std::vector<std::pair<std::string, std::unique_ptr<ov::Library>>> m_pluginLibraries;
    COVDefMap<COVExtSrchEngDef> m_extSrchEngDefs;
    std::vector<std::unique_ptr<COVFindDef>> m_appFindDefs;
    CStringArray m_appFindNames;
    COVDefMap<COVImportObjDef> m_importObjDefs;
    std::string m_language = "ENU";
    int m_maxYSectors = 4;
    COVDefMap<COVPagerObjDef> m_pagerObjDefs;
    std::vector<std::unique_ptr<COVPageTabDef>> m_pageTabDefs;
    std::unique_ptr<COVCdf> m_pCdf;
    COVDefMap<COVPickListDef> m_pickListDefs{401};
    std::unique_ptr<COVUdfMenu> m_pMethodMenu;
    COVDefMap<COVReportDef> m_reportDefs{137};
    std::string m_localeLanguage = "ENU";
    COVDefMap<COVUdfScreen> m_screenDefs{137};
    COVDefMap<COVScreenMenuDef> m_screenMenuDefs{137};
    CStringArray m_screenMenuNames;
    COVDefMap<COVSysActObjDef> m_sysActObjDefs;
    std::set<std::string> m_clientExcludedViews;  // under m_excludedLock
    mutable std::mutex m_excludedLock;
    CStringArray m_appToolbarNames;
    COVDefMap<COVToolbarDef> m_toolbarDefs;
    COVDefMap<COVUdfFrame> m_frameDefs{1399};
    COVDefMap<COVUdfView> m_viewDefs{641};
    CStringArray m_loadNotices;
    std::vector<std::unique_ptr<COVUdfRecord>> m_retired;

    ov::CriticalSection m_appletLock;
    ov::CriticalSection m_assignAttrLock;
    ov::CriticalSection m_assignItemTypeLock;
    ov::CriticalSection m_bitmapCategoryLock;
    ov::CriticalSection m_classLock;
    ov::CriticalSection m_commandLock;
    ov::CriticalSection m_extSrchEngLock;
    ov::CriticalSection m_importObjLock;
    ov::CriticalSection m_pagerObjLock;
    ov::CriticalSection m_pickListLock;
    ov::CriticalSection m_reportLock;
    ov::CriticalSection m_screenLock;
    ov::CriticalSection m_sysActObjLock;
    ov::CriticalSection m_toolbarLock;
    ov::CriticalSection m_viewLock;
    ov::CriticalSection m_repositoryLock;
    ov::CriticalSection m_pluginLock;
    ov::CriticalSection m_loadLock;
    ov::CriticalSection m_languageLock;
    mutable std::mutex m_noticeLock;
};
