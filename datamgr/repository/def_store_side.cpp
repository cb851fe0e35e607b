// The readers of the smaller definitions: external search engines, import objects, pager and
// system-activity objects, assignment attributes and item types.
#include "datamgr/repository/def_store.h"

#include <cstdlib>

#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/repo_layout.h"

namespace {

using defread::kBadChild;
using defread::OwnName;

// Separator words of an import field map.
constexpr uint16_t kLineBreakWord = 26058;
// Both words are matched through IsLocalString in LoadImportFieldDef, so a map can name a
// separator that would be hard to write as a plain character.
constexpr uint16_t kTabWord = 26059;

}  // namespace

// --- External search engines ----------------------------------------------------------------------

uint16_t COVDefStore::LoadExtSrchEngDef(const std::string& name, COVExtSrchEngDef*& def) {
    // The engine's own values are copied first, then its children are read one by one until
    // "NULL". Pick views and tables each have a reader that adds to the engine; any other child
    // type fails the load, and so does the first reader that returns a status.
    return defread::LoadNamedDef(*this, m_extSrchEngDefs, name, "External Search Engine", def, OwnName::Ignored,
                                 [&](const repo::Record& rec, COVExtSrchEngDef& engine) -> uint16_t {
        engine.m_number1 = rec.Number("Number 1", engine.m_number1);
        engine.m_number2 = rec.Number("Number 2", engine.m_number2);
        engine.m_name = rec.Text("Name");
        engine.m_text4 = rec.Text("Text 4");
        std::string child;
        for (;;) {
            if (uint16_t status = NextChild(child)) return status;
            if (child == "NULL") return 0;
            uint16_t status = 0;
            if (child == "Search Engine Pick View")
                status = LoadSrchEngPickViewDef(engine);
            else if (child == "Search Engine Table")
                status = LoadSrchEngTableDef(engine);
            else
                status = Fail(kBadChild, {"External Search Engine", engine.m_name});
            if (status) return status;
        }
    });
}

// A pick view has no children, so the end marker must follow its record directly. The object is
// made only after that check, so a failure leaves the engine's map unchanged.
uint16_t COVDefStore::LoadSrchEngPickViewDef(COVExtSrchEngDef& engine) {
    repo::Record rec(LayoutOf("Search Engine Pick View"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Search Engine Pick View", engine.m_name});
    auto view = std::make_unique<COVSrchEngPickViewDef>();
    view->m_text1 = rec.Text("Text 1");
    view->m_text2 = rec.Text("Text 2");
    view->m_key = rec.Text("Key");
    std::string key = view->m_key;
    // A repeated key replaces and destroys the earlier pick view, so pointers to it must not be
    // kept while the engine is still loading.
    engine.m_pickViewDefs[key] = std::move(view);
    return 0;
}

// The table is filled together with its fields before the engine gets it, so a failing field
// leaves no half-read table behind in the engine.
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
    if (uint16_t status = defread::ReadChildren(*this, "Search Engine Field", {"Search Engine Table", table->m_name},
                                                [&] { return LoadSrchEngFieldDef(*table); }))
        return status;
    std::string tableName = table->m_name;
    // The name list keeps the reading order and holds each name once. The test has to come before
    // the assignment below, which would make the name count as present. Tables A, B, A give the
    // names A, B, with A's definition being the last one read.
    if (!engine.m_tableDefs.count(tableName)) engine.m_tableNames.push_back(tableName);
    engine.m_tableDefs[tableName] = std::move(table);
    return 0;
}

// Like a pick view, a field is a record without children; its end marker is checked before
// anything is built or added to the table.
uint16_t COVDefStore::LoadSrchEngFieldDef(COVSrchEngTableDef& table) {
    repo::Record rec(LayoutOf("Search Engine Field"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Search Engine Field", rec.Text("Real 5")});
    auto field = std::make_unique<COVSrchEngFieldDef>();
    field->m_text1 = rec.Text("Text 1");
    field->m_text2 = rec.Text("Text 2");
    field->m_text3 = rec.Text("Text 3");
    field->m_name = rec.Text("Name");
    // The number is stored as text. atof gives 0 for empty text or text that does not start with a
    // number, without reporting an error, and it expects the decimal point of the current C
    // locale.
    field->m_real5 = std::atof(rec.Text("Real 5").c_str());
    field->m_number6 = rec.Number("Number 6", field->m_number6);
    field->m_text7 = rec.Text("Text 7");
    field->m_number8 = rec.Number("Number 8", field->m_number8);
    field->m_text9 = rec.Text("Text 9");
    field->m_bSwitch10 = rec.Flag("Switch 10", field->m_bSwitch10);
    field->m_bSwitch11 = rec.Flag("Switch 11", field->m_bSwitch11);
    field->m_number12 = rec.Number("Number 12", field->m_number12);
    std::string fieldName = field->m_name;
    // The same rule as for tables: a repeated field keeps its first position in the name list,
    // while its definition is replaced by the later one.
    if (!table.m_fieldDefs.count(fieldName)) table.m_fieldNames.push_back(fieldName);
    table.m_fieldDefs[fieldName] = std::move(field);
    return 0;
}

// --- Import objects ---------------------------------------------------------------------------------

uint16_t COVDefStore::LoadImportObjDef(const std::string& name, COVImportObjDef*& def) {
    // Children may come in any order and are sorted by type into the object's lists: sources with
    // their field maps, auxiliary and key fields, and the fields with their display names.
    return defread::LoadNamedDef(*this, m_importObjDefs, name, "Import Object", def, OwnName::Noted,
                                 [&](const repo::Record& rec, COVImportObjDef& object) -> uint16_t {
        object.m_name = rec.Text("Name");
        object.m_text2 = rec.Text("Text 2");
        std::string child;
        for (;;) {
            if (uint16_t status = NextChild(child)) return status;
            if (child == "NULL") return 0;
            uint16_t status = 0;
            if (child == "Import Source") {
                status = LoadImportSrcDef(object);
            } else if (child == "Import Aux Field" || child == "Import Key Field") {
                // Both types have the same shape, so one branch reads them. The child type picks
                // the record layout and the error text, and inside the callback also the list that
                // receives the name. Empty names are dropped.
                status = defread::ReadLeafRecord(*this, child, {child, object.m_name}, [&](const repo::Record& field) {
                    CStringArray& names = child == "Import Aux Field" ? object.m_auxFields : object.m_keyFields;
                    if (!field.Text("Field").empty()) names.push_back(field.Text("Field"));
                });
            } else if (child == "Import Field") {
                status = defread::ReadLeafRecord(*this, child, {"Import Field", object.m_name}, [&](const repo::Record& field) {
                    // The display name is found in steps: the key comes from "Display Name Key",
                    // or from "Text 3" when that is empty, and is looked up as a string. If
                    // nothing is found, the key itself is shown. With an empty first value and
                    // "Status" in the second, a failed lookup shows "Status".
                    std::string key = field.Text("Display Name Key");
                    if (key.empty()) key = field.Text("Text 3");
                    std::string display;
                    if (!GetString("DisplayName", key.c_str(), nullptr, display)) display = key;
                    if (!field.Text("Field").empty()) object.m_fieldNames.push_back(field.Text("Field"));
                    object.m_fieldDisplayNames.push_back(display);
                });
            } else if (!ReadEndMarker()) {
                // Another child is skipped only when its record is empty.
                status = Fail(kBadChild, {"Import Object", object.m_text2});
            }
            if (status) return status;
        }
    });
}

// Reads one source and all its field maps, and adds it to the object only after the last map was
// read without error.
uint16_t COVDefStore::LoadImportSrcDef(COVImportObjDef& object) {
    repo::Record rec(LayoutOf("Import Source"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto source = std::make_unique<COVImportSrcDef>();
    source->m_name = rec.Text("Name");
    if (uint16_t status = defread::ReadChildren(*this, "Import Field Map", {"Import Src", source->m_name},
                                                [&] { return LoadImportFieldDef(*source); }))
        return status;
    // Name and definition are added together, so entry i of one list belongs to entry i of the
    // other. Sources with the same name are all kept.
    object.m_srcNames.push_back(source->m_name);
    object.m_srcDefs.push_back(std::move(source));
    return 0;
}

// Turns one record and its column children into a field map: separator first, then the columns in
// order, then registration with the source.
uint16_t COVDefStore::LoadImportFieldDef(COVImportSrcDef& source) {
    repo::Record rec(LayoutOf("Import Field Map"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto map = std::make_unique<COVImportFieldDef>();
    map->m_text2 = rec.Text("Text 2");
    map->m_name = rec.Text("Name");
    map->m_bSwitch5 = rec.Flag("Switch 5", map->m_bSwitch5);
    const std::string& separator = rec.Text("Separator");
    // The separator has three outcomes: the line break word becomes CR LF, the tab word a tab
    // character, and other text is taken literally, so "," stays ",". The empty test keeps an
    // empty separator out of the word comparison and leaves it empty.
    if (!separator.empty() && IsLocalString(separator.c_str(), kLineBreakWord))
        map->m_separator = "\r\n";
    else if (!separator.empty() && IsLocalString(separator.c_str(), kTabWord))
        map->m_separator = "\t";
    else
        map->m_separator = separator;
    // The first column sits in the record itself and the others follow as children. It is stored
    // on its own and also as the first entry of the column list, so it must be added before the
    // children are read. When it is empty, the list starts with the first child that names a
    // column.
    if (!rec.Text("First Column").empty()) {
        map->m_firstColumn = rec.Text("First Column");
        map->m_columns.push_back(map->m_firstColumn);
    }
    if (uint16_t status = defread::ReadLeafChildren(*this, "Import Field Column", {"Import Field Map", map->m_name},
                                                    {"Import Field Column", map->m_name}, [&](const repo::Record& column) {
            if (!column.Text("Column").empty()) map->m_columns.push_back(column.Text("Column"));
        }))
        return status;
    // The list owns the maps and the name index only points into them, so the pointer is taken
    // before the move. With a repeated name the list keeps both maps, while the index finds the
    // later one.
    source.m_fieldMapsByName[map->m_name] = map.get();
    source.m_fieldMaps.push_back(std::move(map));
    return 0;
}

// --- Pager and system-activity objects ----------------------------------------------------------------

uint16_t COVDefStore::LoadPagerObjDef(const std::string& name, COVPagerObjDef*& def) {
    // The callback only copies values from a record already read and cannot fail itself, so a
    // status other than 0 comes from LoadNamedDef.
    return defread::LoadNamedDef(*this, m_pagerObjDefs, name, "Pager Object", def, OwnName::Noted,
                                 [](const repo::Record& rec, COVPagerObjDef& pager) -> uint16_t {
        pager.m_text1 = rec.Text("Text 1");
        pager.m_busComp = rec.Text("Business Component");
        pager.m_field3 = rec.Text("Field 3");
        pager.m_text4 = rec.Text("Text 4");
        pager.m_text5 = rec.Text("Text 5");
        pager.m_field6 = rec.Text("Field 6");
        pager.m_field7 = rec.Text("Field 7");
        return 0;
    });
}

// Its lookup keeps the error stack locked, so the load leaves it as it was.
uint16_t COVDefStore::LoadSysActObjDef(const std::string& name, COVSysActObjDef*& def) {
    return defread::LoadNamedDef(*this, m_sysActObjDefs, name, "System Activity Object", def, OwnName::Noted,
                                 [](const repo::Record& rec, COVSysActObjDef& activity) -> uint16_t {
        activity.m_field1 = rec.Text("Field 1");
        activity.m_busComp = rec.Text("Business Component");
        activity.m_field3 = rec.Text("Field 3");
        activity.m_field4 = rec.Text("Field 4");
        activity.m_text5 = rec.Text("Text 5");
        activity.m_field6 = rec.Text("Field 6");
        activity.m_field7 = rec.Text("Field 7");
        activity.m_field8 = rec.Text("Field 8");
        return 0;
    });
}

// --- Assignment -------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadAssignAttrDef(const std::string& name, COVAssignAttrDef*& def) {
    return defread::LoadNamedDef(*this, m_assignAttrDefs, name, "Assignment Attribute", def, OwnName::Noted,
                                 [](const repo::Record& rec, COVAssignAttrDef& attr) -> uint16_t {
        // The flag's present value is passed in along with its name, so the defaults set in the
        // definition class matter here.
        attr.m_bSwitch1 = rec.Flag("Switch 1", attr.m_bSwitch1);
        attr.m_text2 = rec.Text("Text 2");
        attr.m_name = rec.Text("Name");
        attr.m_text4 = rec.Text("Text 4");
        attr.m_text5 = rec.Text("Text 5");
        attr.m_bSwitch6 = rec.Flag("Switch 6", attr.m_bSwitch6);
        return 0;
    });
}

uint16_t COVDefStore::LoadAssignItemTypeDef(const std::string& name, COVAssignItemTypeDef*& def) {
    // A name registered already keeps its definition.
    return defread::LoadNamedDef(*this, m_assignItemTypeDefs, name, "Assignment Item Type", def, OwnName::Noted,
                                 [&](const repo::Record& rec, COVAssignItemTypeDef& type) -> uint16_t {
        type.m_text1 = rec.Text("Text 1");
        type.m_bSwitch2 = rec.Flag("Switch 2", type.m_bSwitch2);
        type.m_name = rec.Text("Name");
        type.m_bSwitch4 = rec.Flag("Switch 4", type.m_bSwitch4);
        // The same texts serve for both errors of the reading below, a child of the wrong type and
        // a child that is not a plain leaf. They carry the name asked for, not the one read from
        // the record.
        const CStringArray bad{"Assignment Item Type", name};
        return defread::ReadLeafChildren(*this, "Assignment Item Type Attribute", bad, bad,
                                         [&](const repo::Record& attrRec) {
            // Each attribute gets its own object, owned by the type. They are kept in reading
            // order and nothing is merged, so repeated records give repeated entries.
            auto attr = std::make_unique<COVAssignItemAttrDef>();
            attr->m_text1 = attrRec.Text("Text 1");
            attr->m_text2 = attrRec.Text("Text 2");
            attr->m_number3 = attrRec.Number("Number 3", attr->m_number3);
            attr->m_text5 = attrRec.Text("Text 5");
            attr->m_number6 = attrRec.Number("Number 6", attr->m_number6);
            type.m_attrDefs.push_back(std::move(attr));
        });
    });
}

// Fills the registry with every item type the repository file lists, so that callers can go
// through them all. It returns 0 even when single types could not be loaded.
uint16_t COVDefStore::LoadAllAssignItemTypeDefs() {
    // The repository lock is taken before the item type lock. Code that needs both must keep this
    // order, or two threads could each wait for the lock the other holds.
    COVMTLock fileLock(m_repositoryLock);
    COVMTLock lock(m_assignItemTypeLock);
    // Tested under the locks, so a thread that waited while another loaded finds the flag set and
    // leaves. Without an open file the flag stays unset, and a later call can still do the
    // loading.
    if (m_bAllItemTypesLoaded || !m_pCdf) return 0;
    for (const std::string& n : defread::ObjectNamesOf(m_pCdf.get(), "Assignment Item Type")) {
        // Types loaded earlier by name are skipped, so definitions already handed out stay in
        // place.
        if (m_assignItemTypeDefs.Find(n)) continue;
        COVAssignItemTypeDef* def = nullptr;
        LoadAssignItemTypeDef(n, def);  // a failing one is left out
    }
    // Drops the messages of types that failed above, since the caller gets 0 and would otherwise
    // find errors for a call that succeeded.
    ClearErrorMsg();
    // Set even if some types failed, so later calls return at once and do not try those again.
    m_bAllItemTypesLoaded = 1;
    return 0;
}
