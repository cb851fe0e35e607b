#include "datamgr/repository/def_store.h"

#include "datamgr/model/data_source.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/cdf.h"
#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

namespace {

COVDefStore::MTErrorObjHook s_storeErrorObjHook = nullptr;

constexpr uint16_t kAlreadyLoaded = 27475;
constexpr uint16_t kLoadedOtherwise = 27476;
constexpr uint16_t kLanguageSet = 27415;
using defread::kNoObject;

}  // namespace

COVDefStore::COVDefStore() = default;

COVDefStore::~COVDefStore() {
    CloseRepository();
    // Definitions first, then the libraries whose code they may name.
    m_assignAttrDefs.Clear();
    m_assignItemTypeDefs.Clear();
    m_bitmapCategoryDefs.Clear();
    m_busObjDefs.Clear();
    m_classDefs.Clear();
    m_commandDefs.Clear();
    m_extSrchEngDefs.Clear();
    m_appFindDefs.clear();
    m_importObjDefs.Clear();
    m_linkDefs.Clear();
    m_pagerObjDefs.Clear();
    m_pageTabDefs.clear();
    m_pickListDefs.Clear();
    m_reportDefs.Clear();
    m_screenDefs.Clear();
    m_screenMenuDefs.Clear();
    m_sqlBCDefs.Clear();
    m_stringMapDefs.Clear();
    m_sysActObjDefs.Clear();
    m_tableDefs.Clear();
    m_toolbarDefs.Clear();
    m_typeDefs.Clear();
    m_frameDefs.Clear();
    m_viewDefs.Clear();
    m_pMethodMenu.reset();
    m_retired.clear();
    UnloadPluginLibraries();
}

int COVDefStore::GetMTErrorObj(COVObjectBase*& target) {
    if (!OVIsMultiThreaded() || !s_storeErrorObjHook) return 0;
    COVObjectBase* obj = s_storeErrorObjHook();
    if (!obj || obj == this) return 0;
    target = obj;
    return 1;
}

void COVDefStore::SetMTErrorObjHook(MTErrorObjHook hook) { s_storeErrorObjHook = hook; }

// --- Life and session -------------------------------------------------------------------------

std::string COVDefStore::LanguageVariant(const std::string& fileName, const std::string& language) {
    size_t slash = fileName.find_last_of("\\/");
    size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos && dot < baseStart) dot = std::string::npos;
    std::string folder = fileName.substr(0, baseStart);
    std::string base = fileName.substr(baseStart, dot == std::string::npos ? std::string::npos : dot - baseStart);
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    size_t keep = language.size() >= 8 ? 0 : std::min(base.size(), 8 - language.size());
    return folder + base.substr(0, keep) + language + extension;
}

uint16_t COVDefStore::Load(const COVProductConfig& config, const COVDataSource* dataSource,
                           const std::string& cdfFileName) {
    COVMTLock lock(m_loadLock);
    const std::string dataSourceName = dataSource ? dataSource->GetName() : std::string();
    if (m_bLoaded) {
        if (!OVIsMultiThreaded()) return Fail(kAlreadyLoaded);
        if (m_applicationName == config.m_applicationName && m_cdfFileName == cdfFileName &&
            m_dataSourceName == dataSourceName) {
            ClearErrorMsg();
            return 0;
        }
        return Fail(kLoadedOtherwise);
    }
    m_applicationName = config.m_applicationName;
    m_cdfFileName = cdfFileName;
    m_dataSourceName = dataSourceName;
    m_maxYSectors = config.m_maxYSectors;

    std::string path = cdfFileName;
    std::string variant = LanguageVariant(cdfFileName, m_language);
    if (variant != cdfFileName && ov::FileExists(variant)) path = variant;
    if (uint16_t status = OpenRepository(path)) return status;

    {
        COVMTLock fileLock(m_repositoryLock);
        m_denormTables.clear();
        m_pCdf->GetDenormTables(m_denormTables);
        m_extensionTables.clear();
        m_pCdf->GetExtensionTables(m_extensionTables);
    }

    uint16_t (COVDefStore::*const steps[])() = {
        &COVDefStore::LoadAllStringMaps, &COVDefStore::LoadDenormTables, &COVDefStore::LoadApplication,
        &COVDefStore::LoadAppFinds,      &COVDefStore::LoadAllCommands,  &COVDefStore::LoadAllToolbars,
    };
    for (auto step : steps)
        if (uint16_t status = (this->*step)()) return status;
    m_bLoaded = 1;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::SetLanguage(const std::string& language, const std::string& localeLanguage) {
    COVMTLock lock(m_languageLock);
    // Codes go into file names, which carry them in upper case.
    const std::string code = ov::ToUpper(language);
    if (m_bLanguageSet && code != m_language) return Fail(kLanguageSet);
    m_language = code;
    m_localeLanguage = localeLanguage.empty() ? code : ov::ToUpper(localeLanguage);
    m_bLanguageSet = 1;
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::OpenRepository(const std::string& path) {
    COVMTLock fileLock(m_repositoryLock);
    CloseRepository();
    auto cdf = std::make_unique<COVCdf>();
    if (uint16_t status = cdf->OpenRead(path)) {
        CopyErrorMsg(cdf.get());
        return status;
    }
    m_pCdf = std::move(cdf);
    m_repositoryPath = path;
    ClearErrorMsg();
    return 0;
}

void COVDefStore::CloseRepository() {
    COVMTLock fileLock(m_repositoryLock);
    if (m_pCdf) m_pCdf->Close();
    m_pCdf.reset();
}

uint16_t COVDefStore::OpenObj(const std::string& objName, const std::string& typeName) {
    COVMTLock fileLock(m_repositoryLock);
    if (!m_pCdf) return Fail(kNoObject, {typeName, objName});
    if (uint16_t status = m_pCdf->OpenObj(objName, typeName)) {
        CopyErrorMsg(m_pCdf.get());
        return status;
    }
    ClearErrorMsg();
    return 0;
}

const repo::TypeLayout& COVDefStore::LayoutOf(std::string_view typeName) {
    static const repo::TypeLayout kNone{"", {}, -1, {}, false};
    const repo::TypeLayout* layout = repo::FindType(typeName);
    return layout ? *layout : kNone;
}

uint16_t COVDefStore::ReadRecord(repo::Record& record) {
    if (!m_pCdf) return Fail(kNoObject, {record.Type().typeName, ""});
    if (uint16_t status = record.Read(*m_pCdf, m_pCdf->GetFormatVersion())) {
        CopyErrorMsg(m_pCdf.get());
        return status;
    }
    return 0;
}

uint16_t COVDefStore::NextChild(std::string& typeName) {
    typeName.clear();
    if (!m_pCdf) return Fail(kNoObject);
    if (uint16_t status = m_pCdf->GetNextSubObj(typeName)) {
        CopyErrorMsg(m_pCdf.get());
        return status;
    }
    return 0;
}

bool COVDefStore::ReadEndMarker() { return m_pCdf && m_pCdf->GetObjMarker() == 1; }

void COVDefStore::AddLoadNotice(uint16_t number, const CStringArray& parameters) {
    std::lock_guard<std::mutex> guard(m_noticeLock);
    m_loadNotices.push_back(OVFormatMessage(number, parameters, 8));
}

CStringArray COVDefStore::GetLoadNotices() const {
    std::lock_guard<std::mutex> guard(m_noticeLock);
    return m_loadNotices;
}

void COVDefStore::Retire(std::unique_ptr<COVUdfRecord> record) {
    if (record) m_retired.push_back(std::move(record));
}

// --- Lookups ------------------------------------------------------------------------------------

namespace {

using defread::Outcome;

// The lookups that take both locks before they look (the repository-file lock first).
template <class Map, class Def, class LoadFn>
uint16_t LockedLookup(COVDefStore& store, Map& map, ov::CriticalSection& typeLock, const std::string& name, Def*& def,
                      LoadFn&& load) {
    COVMTLock fileLock(store.RepositoryLock());
    COVMTLock lock(typeLock);
    def = map.Find(name);
    return def ? 0 : load();
}

}  // namespace

uint16_t COVDefStore::GetFrameDef(const std::string& name, COVUdfFrame*& def) {
    return Outcome(*this, LazyLookup(m_frameDefs, m_appletLock, name, def, [&] { return LoadApplet(name, def); }));
}

uint16_t COVDefStore::GetScreenDef(const std::string& name, COVUdfScreen*& def) {
    return Outcome(*this, LazyLookup(m_screenDefs, m_screenLock, name, def, [&] { return LoadScreen(name, def); }));
}

uint16_t COVDefStore::GetViewDef(const std::string& name, COVUdfView*& def, int complete) {
    def = m_viewDefs.Find(name);
    if (def && (def->m_complete || !complete)) return Outcome(*this, 0);
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_viewLock);
    def = m_viewDefs.Find(name);
    if (def && (def->m_complete || !complete)) return Outcome(*this, 0);
    if (!def) return Outcome(*this, LoadView(name, def, 0));
    COVUdfView* partial = def;
    uint16_t status = LoadView(name, partial, 1);
    return Outcome(*this, status);
}

uint16_t COVDefStore::GetCommandDef(const std::string& name, COVCommandDef*& def) {
    return Outcome(*this, LazyLookup(m_commandDefs, m_commandLock, name, def, [&] { return LoadCommand(name, def); }));
}

uint16_t COVDefStore::GetToolbarDef(const std::string& name, COVToolbarDef*& def) {
    return Outcome(*this, LazyLookup(m_toolbarDefs, m_toolbarLock, name, def, [&] { return LoadToolbar(name, def); }));
}

uint16_t COVDefStore::GetBitmapCategoryDef(const std::string& name, COVBitmapCategoryDef*& def) {
    return Outcome(*this, LazyLookup(m_bitmapCategoryDefs, m_bitmapCategoryLock, name, def,
                                     [&] { return LoadBitmapCategory(name, def); }));
}

int COVDefStore::GetBitmapDef(const std::string& category, const std::string& bitmap, COVBitmapDef*& def) {
    def = nullptr;
    COVBitmapCategoryDef* cat = nullptr;
    if (GetBitmapCategoryDef(category, cat) != 0 || !cat) return 0;
    return cat->GetBitmapDef(bitmap, def);
}

uint16_t COVDefStore::GetClassDef(const std::string& name, COVClassDef*& def) {
    return Outcome(*this, LazyLookup(m_classDefs, m_classLock, name, def, [&] { return LoadClassDef(name, def); }));
}

int COVDefStore::GetPickListDef(const std::string& name, COVPickListDef*& def) {
    uint16_t status = LazyLookup(m_pickListDefs, m_pickListLock, name, def, [&] { return LoadPickList(name, def); });
    Outcome(*this, status);
    return status == 0 && def != nullptr;
}

int COVDefStore::GetScreenMenuDef(const std::string& screenName, COVScreenMenuDef*& def) {
    def = m_screenMenuDefs.Find(screenName);
    return def != nullptr;
}

int COVDefStore::IsViewTCAccessible(const std::string& viewName) const {
    std::lock_guard<std::mutex> guard(m_excludedLock);
    return m_clientExcludedViews.count(viewName) == 0;
}

void COVDefStore::ExcludeView(const std::string& viewName) {
    std::lock_guard<std::mutex> guard(m_excludedLock);
    m_clientExcludedViews.insert(viewName);
}

uint16_t COVDefStore::GetReport(const std::string& name, COVReportDef*& def) {
    return Outcome(*this, LazyLookup(m_reportDefs, m_reportLock, name, def, [&] { return LoadReportDef(name, def); }));
}

uint16_t COVDefStore::GetExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def) {
    return Outcome(*this, LockedLookup(*this, m_extSrchEngDefs, m_extSrchEngLock, name, def,
                                       [&] { return LoadExtSrchEngDef(name, def); }));
}

uint16_t COVDefStore::GetImportObjDef(const std::string& name, COVImportObjDef*& def) {
    return Outcome(*this, LockedLookup(*this, m_importObjDefs, m_importObjLock, name, def,
                                       [&] { return LoadImportObjDef(name, def); }));
}

uint16_t COVDefStore::GetPagerObjDef(const std::string& name, COVPagerObjDef*& def) {
    return Outcome(*this, LockedLookup(*this, m_pagerObjDefs, m_pagerObjLock, name, def,
                                       [&] { return LoadPagerObjDef(name, def); }));
}

uint16_t COVDefStore::GetSysActObjDef(const std::string& name, COVSysActObjDef*& def) {
    return LockedLookup(*this, m_sysActObjDefs, m_sysActObjLock, name, def, [&] {
        LockErrorMsg();
        uint16_t status = LoadSysActObjDef(name, def);
        UnLockErrorMsg();
        return status;
    });
}

uint16_t COVDefStore::GetAssignAttrDef(const std::string& name, COVAssignAttrDef*& def) {
    return Outcome(*this, LazyLookup(m_assignAttrDefs, m_assignAttrLock, name, def,
                                     [&] { return LoadAssignAttrDef(name, def); }));
}

uint16_t COVDefStore::GetAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def) {
    return Outcome(*this, LazyLookup(m_assignItemTypeDefs, m_assignItemTypeLock, name, def,
                                     [&] { return LoadAssignItemTypeDef(name, def); }));
}

// --- Application lists ----------------------------------------------------------------------------

int COVDefStore::GetFindDef(const std::string& name, COVFindDef*& def) {
    def = nullptr;
    for (const auto& find : m_appFindDefs)
        if (find->m_name == name) {
            def = find.get();
            return 1;
        }
    return 0;
}

void COVDefStore::GetDefaultFindName(std::string& name) {
    name.clear();
    for (const auto& find : m_appFindDefs)
        if (find->m_isDefault) {
            name = find->m_name;
            return;
        }
    if (!m_appFindDefs.empty()) name = m_appFindDefs.front()->m_name;
}

int COVDefStore::GetPageTabDef(const std::string& tabText, COVPageTabDef*& def) {
    def = nullptr;
    for (const auto& tab : m_pageTabDefs)
        if (tab->m_tabText == tabText) {
            def = tab.get();
            return 1;
        }
    return 0;
}

void COVDefStore::GetMethodMenu(COVUdfMenu*& menu) { menu = m_pMethodMenu.get(); }

// --- Enumerations --------------------------------------------------------------------------------

namespace {

template <class Map, class Def>
int EnumMap(const Map& map, int first, Def*& def, COVDefPos& pos) {
    if (first) pos = 0;
    else ++pos;
    def = map.At(pos);
    return def != nullptr;
}

template <class Vec, class Def>
int EnumArray(const Vec& items, int first, Def*& def, int& index) {
    index = first ? 0 : index + 1;
    def = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return 0;
    def = items[static_cast<size_t>(index)].get();
    return 1;
}

int EnumNames(const CStringArray& names, int first, std::string& name, int& index) {
    index = first ? 0 : index + 1;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return 0;
    name = names[static_cast<size_t>(index)];
    return 1;
}

}  // namespace

int COVDefStore::EnumCommandDefs(int first, COVCommandDef*& def, COVDefPos& pos) {
    return EnumMap(m_commandDefs, first, def, pos);
}

int COVDefStore::EnumFrameDefs(int first, COVUdfFrame*& def, COVDefPos& pos) {
    return EnumMap(m_frameDefs, first, def, pos);
}

int COVDefStore::EnumUdfScreens(int first, COVUdfScreen*& def, COVDefPos& pos) {
    return EnumMap(m_screenDefs, first, def, pos);
}

int COVDefStore::EnumUdfViews(int first, COVUdfView*& def, COVDefPos& pos) {
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_viewLock);
    std::string name;
    if (first) pos = 0;
    else ++pos;
    def = m_viewDefs.At(pos, &name);
    if (!def) return 0;
    if (!def->m_complete) {
        COVUdfView* partial = def;
        LoadView(name, partial, 1);
    }
    return 1;
}

int COVDefStore::EnumAssignItemTypeDefs(int first, COVAssignItemTypeDef*& def, COVDefPos& pos) {
    if (first && !m_bAllItemTypesLoaded) LoadAllAssignItemTypeDefs();
    return EnumMap(m_assignItemTypeDefs, first, def, pos);
}

int COVDefStore::EnumDenormTables(int first, std::string& table, int& index) {
    return EnumNames(m_denormTables, first, table, index);
}

int COVDefStore::EnumFindDefs(int first, COVFindDef*& def, int& index) {
    return EnumArray(m_appFindDefs, first, def, index);
}

int COVDefStore::EnumMenuScreens(int first, std::string& screenName, int& index) {
    return EnumNames(m_screenMenuNames, first, screenName, index);
}

int COVDefStore::EnumPageTabDefs(int first, COVPageTabDef*& def, int& index) {
    return EnumArray(m_pageTabDefs, first, def, index);
}

int COVDefStore::EnumToolbarDefs(int first, COVToolbarDef*& def, int& index) {
    std::string name;
    def = nullptr;
    if (!EnumNames(m_appToolbarNames, first, name, index)) return 0;
    def = m_toolbarDefs.Find(name);
    if (!def && GetToolbarDef(name, def) != 0) def = nullptr;
    return def != nullptr;
}

// --- Repository file -------------------------------------------------------------------------------

int COVDefStore::LookupExtensionTables(const std::string& baseTable, CStringArray& names) const {
    auto it = m_extensionTables.find(baseTable);
    if (it == m_extensionTables.end()) return 0;
    names = it->second;
    return 1;
}

int COVDefStore::GetCdfCompileInfo(const COVCdfCompileInfo*& full, const COVCdfCompileInfo*& incremental) {
    full = incremental = nullptr;
    COVMTLock fileLock(m_repositoryLock);
    if (!m_pCdf) return 0;
    m_pCdf->GetFullCompileInfo(full);
    m_pCdf->GetIncrementalCompileInfo(incremental);
    return full != nullptr || incremental != nullptr;
}

int COVDefStore::GetCdfName(std::string& name) {
    COVMTLock fileLock(m_repositoryLock);
    if (!m_pCdf) return 0;
    return m_pCdf->GetFileName(name);
}

int COVDefStore::GetCdfVersionInfo(const COVCdfVersionInfo*& version) {
    version = nullptr;
    COVMTLock fileLock(m_repositoryLock);
    if (!m_pCdf) return 0;
    return m_pCdf->GetVersionInfo(version);
}

uint16_t COVDefStore::LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes) {
    COVMTLock fileLock(m_repositoryLock);
    if (!m_pCdf) return Fail(kNoObject, {typeName, objName});
    if (uint16_t status = m_pCdf->LoadBLOB(objName, typeName, bytes)) {
        CopyErrorMsg(m_pCdf.get());
        return status;
    }
    ClearErrorMsg();
    return 0;
}
