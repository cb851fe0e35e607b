// COVConnectionInfo: which database a bookmark file or drag object belongs to: the data source's
// SQL style, its connect string (without password parts), its table owner and the database
// schema version. Receivers compare it with their own before they take a dropped record.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/object.h"

class COVFrameMgr;

// A connect string without its password parts (PWD=, Password=, any case, blanks around the key),
// the other parts as they were. A value in braces ("{...}", "}}" standing for "}") or double
// quotes ("\"...\"", a doubled quote for one) is one value whatever it holds; a part without "="
// is the tail of the value before it (a ";" written into it unbraced).
std::string OVConnStringWithoutPassword(const std::string& connString);

class COVConnectionInfo : public ov::Object {
    OV_DECLARE_SERIAL(COVConnectionInfo)
public:
    explicit COVConnectionInfo(COVFrameMgr* frameMgr = nullptr) : m_pFrameMgr(frameMgr) {}
    ~COVConnectionInfo() override;

    // From the frame manager's model and its current data source: 1, or 0 when the schema
    // version cannot be read (the model's error shown; the other values stay set).
    int Initialize();
    // 1 when the style and the three texts are equal (case counts); the frame manager does not.
    int Compare(const COVConnectionInfo* other) const;
    void Copy(const COVConnectionInfo& other);
    // Style word and three counted strings. A connect string is written and read without its
    // password parts; a read that fails leaves the identity as it was.
    void Serialize(ov::Archive& archive) override;

    COVFrameMgr* m_pFrameMgr = nullptr;
    uint16_t m_nSqlStyle = 0;
    std::string m_strConnectString;
    std::string m_strTableOwner;
    std::string m_strSchemaVersion;
};
