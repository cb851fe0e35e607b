// The smaller definitions other parts of the client look up by name: external search engines
// with their pick views, tables and fields; import objects with their sources and field maps;
// pager and system-activity objects (keyed by business component); assignment attributes and
// item types. The definitions store reads them on first use and owns them. Values named only by
// position carry meanings to their readers outside the data manager.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVSrchEngPickViewDef : public COVObject {
public:
    std::string m_text1;
    std::string m_text2;
    std::string m_key;
};

class COVSrchEngFieldDef : public COVObject {
public:
    int m_bSwitch10 = 0;
    int m_bSwitch11 = 0;
    std::string m_text1;
    std::string m_text2;
    std::string m_text3;
    std::string m_name;
    double m_real5 = 0;
    std::string m_text7;
    int m_number8 = 0;
    int m_number12 = 0;
    int m_number6 = 0;
    std::string m_text9;
};

class COVSrchEngTableDef : public COVObject {
public:
    int m_bSwitch1 = 0;
    std::string m_text2;
    std::string m_text3;
    std::map<std::string, std::unique_ptr<COVSrchEngFieldDef>> m_fieldDefs;
    CStringArray m_fieldNames;  // in reading order
    std::string m_text4;
    std::string m_name;
    std::string m_text6;
    int m_number7 = 0;
    std::string m_text8;
};

class COVExtSrchEngDef : public COVObject {
public:
    int m_number1 = 0;
    int m_number2 = 0;
    std::string m_name;
    std::map<std::string, std::unique_ptr<COVSrchEngPickViewDef>> m_pickViewDefs;
    CStringArray m_tableNames;  // in reading order
    std::map<std::string, std::unique_ptr<COVSrchEngTableDef>> m_tableDefs;
    std::string m_text4;
};

// One "Import Field Map": the file columns that fill one field.
class COVImportFieldDef : public COVObject {
public:
    int m_bSwitch5 = 0;
    std::string m_text2;
    std::string m_name;
    CStringArray m_columns;  // position 1 first (when given), then each "Import Field Column"
    std::string m_firstColumn;
    std::string m_separator;  // the words for a line break and a tab stand for those characters
};

class COVImportSrcDef : public COVObject {
public:
    std::string m_name;
    std::vector<std::unique_ptr<COVImportFieldDef>> m_fieldMaps;  // in reading order
    std::map<std::string, COVImportFieldDef*> m_fieldMapsByName;
};

class COVImportObjDef : public COVObject {
public:
    // The first source of that name, compared without regard to case; 27182 when none.
    uint16_t GetImportSrcDef(const std::string& name, COVImportSrcDef*& def);

    CStringArray m_auxFields;
    std::string m_name;
    CStringArray m_fieldDisplayNames;
    CStringArray m_fieldNames;
    std::vector<std::unique_ptr<COVImportSrcDef>> m_srcDefs;
    CStringArray m_srcNames;
    CStringArray m_keyFields;
    std::string m_text2;
};

class COVPagerObjDef : public COVObject {
public:
    std::string m_text1;
    std::string m_busComp;  // the key in the store
    std::string m_field3;
    std::string m_text4;
    std::string m_text5;
    std::string m_field7;
    std::string m_field6;
};

class COVSysActObjDef : public COVObject {
public:
    std::string m_field1;
    std::string m_busComp;  // the key in the store
    std::string m_field3;
    std::string m_field4;
    std::string m_text5;
    std::string m_field6;
    std::string m_field7;
    std::string m_field8;
};

// The assignment records have no error stack.
class COVAssignRecord : public ov::Object {
public:
    COVAssignRecord() = default;
    ~COVAssignRecord() override = default;
    COVAssignRecord(const COVAssignRecord&) = delete;
    COVAssignRecord& operator=(const COVAssignRecord&) = delete;
};

class COVAssignAttrDef : public COVAssignRecord {
public:
    int m_bSwitch1 = 0;
    int m_bSwitch6 = 0;
    std::string m_text2;
    std::string m_name;
    std::string m_text4;
    std::string m_text5;
};

class COVAssignItemAttrDef : public COVAssignRecord {
public:
    std::string m_text1;
    std::string m_text2;
    int m_number3 = 0;
    std::string m_text5;
    int m_number6 = 0;
};

class COVAssignItemTypeDef : public COVAssignRecord {
public:
    // The attribute at index (0 when first != 0, else index + 1) or null; 1 while one is returned.
    int EnumItemAttributes(int first, COVAssignItemAttrDef*& def, int& index) const;

    int m_bSwitch2 = 0;
    int m_bSwitch4 = 0;
    std::string m_text1;
    std::vector<std::unique_ptr<COVAssignItemAttrDef>> m_attrDefs;
    std::string m_name;
};
