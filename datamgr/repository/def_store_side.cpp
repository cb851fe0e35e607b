// The readers of the smaller definitions: external search engines, import objects, pager and
// system-activity objects, assignment attributes and item types.
#include "datamgr/repository/def_store.h"

#include <cstdlib>

#include "datamgr/repository/cdf.h"
#include "datamgr/repository/repo_layout.h"

namespace {

constexpr uint16_t kBadChild = 27407;
constexpr uint16_t kNameDiffers = 27661;
// Separator words of an import field map.
constexpr uint16_t kLineBreakWord = 26058;
constexpr uint16_t kTabWord = 26059;

}  // namespace

// --- External search engines ----------------------------------------------------------------------

uint16_t COVDefStore::LoadExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "External Search Engine")) return status;
    repo::Record rec(LayoutOf("External Search Engine"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto engine = std::make_unique<COVExtSrchEngDef>();
    engine->m_number1 = rec.Number("Number 1", engine->m_number1);
    engine->m_number2 = rec.Number("Number 2", engine->m_number2);
    engine->m_name = rec.Text("Name");
    engine->m_text4 = rec.Text("Text 4");
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        uint16_t status = 0;
        if (child == "Search Engine Pick View")
            status = LoadSrchEngPickViewDef(*engine);
        else if (child == "Search Engine Table")
            status = LoadSrchEngTableDef(*engine);
        else
            status = Fail(kBadChild, {"External Search Engine", engine->m_name});
        if (status) return status;
    }
    def = m_extSrchEngDefs.Insert(name, std::move(engine));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadSrchEngPickViewDef(COVExtSrchEngDef& engine) {
    repo::Record rec(LayoutOf("Search Engine Pick View"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Search Engine Pick View"});
    auto view = std::make_unique<COVSrchEngPickViewDef>();
    view->m_text1 = rec.Text("Text 1");
    view->m_text2 = rec.Text("Text 2");
    view->m_key = rec.Text("Key");
    std::string key = view->m_key;
    engine.m_pickViewDefs[key] = std::move(view);
    return 0;
}

uint16_t COVDefStore::LoadSrchEngTableDef(COVExtSrchEngDef& engine) {
    repo::Record rec(LayoutOf("Search Engine Table"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto table = std::make_unique<COVSrchEngTableDef>();
    table->m_bSwitch1 = rec.Flag("Switch 1", table->m_bSwitch1);
    table->m_text2 = rec.Text("Text 2");
    table->m_text3 = rec.Text("Text 3");
    table->m_text4 = rec.Text("Text 4");
    table->m_name = rec.Text("Name");
    table->m_text6 = rec.Text("Text 6");
    table->m_number7 = rec.Number("Number 7", table->m_number7);
    table->m_text8 = rec.Text("Text 8");
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child != "Search Engine Field") return Fail(kBadChild, {"Search Engine Table", table->m_name});
        if (uint16_t status = LoadSrchEngFieldDef(*table)) return status;
    }
    std::string tableName = table->m_name;
    if (!engine.m_tableDefs.count(tableName)) engine.m_tableNames.push_back(tableName);
    engine.m_tableDefs[tableName] = std::move(table);
    return 0;
}

uint16_t COVDefStore::LoadSrchEngFieldDef(COVSrchEngTableDef& table) {
    repo::Record rec(LayoutOf("Search Engine Field"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Search Engine Field", rec.Text("Real 5")});
    auto field = std::make_unique<COVSrchEngFieldDef>();
    field->m_text1 = rec.Text("Text 1");
    field->m_text2 = rec.Text("Text 2");
    field->m_text3 = rec.Text("Text 3");
    field->m_name = rec.Text("Name");
    field->m_real5 = std::atof(rec.Text("Real 5").c_str());
    field->m_number6 = rec.Number("Number 6", field->m_number6);
    field->m_text7 = rec.Text("Text 7");
    field->m_number8 = rec.Number("Number 8", field->m_number8);
    field->m_text9 = rec.Text("Text 9");
    field->m_bSwitch10 = rec.Flag("Switch 10", field->m_bSwitch10);
    field->m_bSwitch11 = rec.Flag("Switch 11", field->m_bSwitch11);
    field->m_number12 = rec.Number("Number 12", field->m_number12);
    std::string fieldName = field->m_name;
    if (!table.m_fieldDefs.count(fieldName)) table.m_fieldNames.push_back(fieldName);
    table.m_fieldDefs[fieldName] = std::move(field);
    return 0;
}

// --- Import objects ---------------------------------------------------------------------------------

uint16_t COVDefStore::LoadImportObjDef(const std::string& name, COVImportObjDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Import Object")) return status;
    repo::Record rec(LayoutOf("Import Object"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto object = std::make_unique<COVImportObjDef>();
    object->m_name = rec.Text("Name");
    object->m_text2 = rec.Text("Text 2");
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child == "Import Source") {
            if (uint16_t status = LoadImportSrcDef(*object)) return status;
        } else if (child == "Import Aux Field" || child == "Import Key Field") {
            repo::Record field(LayoutOf(child));
            if (uint16_t status = ReadRecord(field)) return status;
            CStringArray& names = child == "Import Aux Field" ? object->m_auxFields : object->m_keyFields;
            if (!field.Text("Field").empty()) names.push_back(field.Text("Field"));
            if (!ReadEndMarker()) return Fail(kBadChild, {child});
        } else if (child == "Import Field") {
            repo::Record field(LayoutOf("Import Field"));
            if (uint16_t status = ReadRecord(field)) return status;
            std::string key = field.Text("Display Name Key");
            if (key.empty()) key = field.Text("Text 3");
            std::string display;
            if (!GetString("DisplayName", key.c_str(), nullptr, display)) display = key;
            if (!field.Text("Field").empty()) object->m_fieldNames.push_back(field.Text("Field"));
            object->m_fieldDisplayNames.push_back(display);
            if (!ReadEndMarker()) return Fail(kBadChild, {"Import Field"});
        } else if (!ReadEndMarker()) {
            // Another child is skipped only when its record is empty.
            return Fail(kBadChild, {"Import Object", object->m_text2});
        }
    }
    if (object->m_name != name) AddLoadNotice(kNameDiffers, {"Import Object", name, object->m_name});
    def = m_importObjDefs.Insert(name, std::move(object));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadImportSrcDef(COVImportObjDef& object) {
    repo::Record rec(LayoutOf("Import Source"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto source = std::make_unique<COVImportSrcDef>();
    source->m_name = rec.Text("Name");
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child != "Import Field Map") return Fail(kBadChild, {"Import Src", source->m_name});
        if (uint16_t status = LoadImportFieldDef(*source)) return status;
    }
    object.m_srcNames.push_back(source->m_name);
    object.m_srcDefs.push_back(std::move(source));
    return 0;
}

uint16_t COVDefStore::LoadImportFieldDef(COVImportSrcDef& source) {
    repo::Record rec(LayoutOf("Import Field Map"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto map = std::make_unique<COVImportFieldDef>();
    map->m_text2 = rec.Text("Text 2");
    map->m_name = rec.Text("Name");
    map->m_bSwitch5 = rec.Flag("Switch 5", map->m_bSwitch5);
    const std::string& separator = rec.Text("Separator");
    if (!separator.empty() && IsLocalString(separator.c_str(), kLineBreakWord))
        map->m_separator = "\r\n";
    else if (!separator.empty() && IsLocalString(separator.c_str(), kTabWord))
        map->m_separator = "\t";
    else
        map->m_separator = separator;
    if (!rec.Text("First Column").empty()) {
        map->m_firstColumn = rec.Text("First Column");
        map->m_columns.push_back(map->m_firstColumn);
    }
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child != "Import Field Column") return Fail(kBadChild, {"Import Field Map"});
        repo::Record column(LayoutOf("Import Field Column"));
        if (uint16_t status = ReadRecord(column)) return status;
        if (!column.Text("Column").empty()) map->m_columns.push_back(column.Text("Column"));
        if (!ReadEndMarker()) return Fail(kBadChild, {"Import Field Column"});
    }
    source.m_fieldMapsByName[map->m_name] = map.get();
    source.m_fieldMaps.push_back(std::move(map));
    return 0;
}

// --- Pager and system-activity objects ----------------------------------------------------------------

uint16_t COVDefStore::LoadPagerObjDef(const std::string& name, COVPagerObjDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Pager Object")) return status;
    repo::Record rec(LayoutOf("Pager Object"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto pager = std::make_unique<COVPagerObjDef>();
    pager->m_text1 = rec.Text("Text 1");
    pager->m_busComp = rec.Text("Business Component");
    pager->m_field3 = rec.Text("Field 3");
    pager->m_text4 = rec.Text("Text 4");
    pager->m_text5 = rec.Text("Text 5");
    pager->m_field6 = rec.Text("Field 6");
    pager->m_field7 = rec.Text("Field 7");
    if (pager->m_busComp != name) AddLoadNotice(kNameDiffers, {"Pager Object", name, pager->m_busComp});
    def = m_pagerObjDefs.Insert(name, std::move(pager));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadSysActObjDef(const std::string& name, COVSysActObjDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "System Activity Object")) return status;
    repo::Record rec(LayoutOf("System Activity Object"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto activity = std::make_unique<COVSysActObjDef>();
    activity->m_field1 = rec.Text("Field 1");
    activity->m_busComp = rec.Text("Business Component");
    activity->m_field3 = rec.Text("Field 3");
    activity->m_field4 = rec.Text("Field 4");
    activity->m_text5 = rec.Text("Text 5");
    activity->m_field6 = rec.Text("Field 6");
    activity->m_field7 = rec.Text("Field 7");
    activity->m_field8 = rec.Text("Field 8");
    if (activity->m_busComp != name)
        AddLoadNotice(kNameDiffers, {"System Activity Object", name, activity->m_busComp});
    def = m_sysActObjDefs.Insert(name, std::move(activity));
    return 0;
}

// --- Assignment -------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadAssignAttrDef(const std::string& name, COVAssignAttrDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Assignment Attribute")) return status;
    repo::Record rec(LayoutOf("Assignment Attribute"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto attr = std::make_unique<COVAssignAttrDef>();
    attr->m_bSwitch1 = rec.Flag("Switch 1", attr->m_bSwitch1);
    attr->m_text2 = rec.Text("Text 2");
    attr->m_name = rec.Text("Name");
    attr->m_text4 = rec.Text("Text 4");
    attr->m_text5 = rec.Text("Text 5");
    attr->m_bSwitch6 = rec.Flag("Switch 6", attr->m_bSwitch6);
    if (attr->m_name != name) AddLoadNotice(kNameDiffers, {"Assignment Attribute", name, attr->m_name});
    def = m_assignAttrDefs.Insert(name, std::move(attr));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def) {
    COVMTLock fileLock(m_repositoryLock);
    def = nullptr;
    if (uint16_t status = OpenObj(name, "Assignment Item Type")) return status;
    repo::Record rec(LayoutOf("Assignment Item Type"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto type = std::make_unique<COVAssignItemTypeDef>();
    type->m_text1 = rec.Text("Text 1");
    type->m_bSwitch2 = rec.Flag("Switch 2", type->m_bSwitch2);
    type->m_name = rec.Text("Name");
    type->m_bSwitch4 = rec.Flag("Switch 4", type->m_bSwitch4);
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child != "Assignment Item Type Attribute") return Fail(kBadChild, {"Assignment Item Type", name});
        repo::Record attrRec(LayoutOf("Assignment Item Type Attribute"));
        if (uint16_t status = ReadRecord(attrRec)) return status;
        auto attr = std::make_unique<COVAssignItemAttrDef>();
        attr->m_text1 = attrRec.Text("Text 1");
        attr->m_text2 = attrRec.Text("Text 2");
        attr->m_number3 = attrRec.Number("Number 3", attr->m_number3);
        attr->m_text5 = attrRec.Text("Text 5");
        attr->m_number6 = attrRec.Number("Number 6", attr->m_number6);
        type->m_attrDefs.push_back(std::move(attr));
        if (!ReadEndMarker()) return Fail(kBadChild, {"Assignment Item Type", name});
    }
    if (type->m_name != name) AddLoadNotice(kNameDiffers, {"Assignment Item Type", name, type->m_name});
    // A name registered already keeps its definition.
    def = m_assignItemTypeDefs.Insert(name, std::move(type));
    ClearErrorMsg();
    return 0;
}

uint16_t COVDefStore::LoadAllAssignItemTypeDefs() {
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_assignItemTypeLock);
    if (m_bAllItemTypesLoaded || !m_pCdf) return 0;
    CStringArray names;
    std::string name;
    for (int first = 1; m_pCdf->EnumObjects(first, "Assignment Item Type", name); first = 0) names.push_back(name);
    for (const std::string& n : names) {
        if (m_assignItemTypeDefs.Find(n)) continue;
        COVAssignItemTypeDef* def = nullptr;
        LoadAssignItemTypeDef(n, def);  // a failing one is left out
    }
    ClearErrorMsg();
    m_bAllItemTypesLoaded = 1;
    return 0;
}
