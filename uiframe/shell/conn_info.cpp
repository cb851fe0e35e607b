/*
 * Keeps the identity of a database in a form that can be stored, copied and matched, with password
 * parts removed whenever the connect string comes from a data source or an archive. Initialize
 * fills the values through the frame manager's model, Serialize writes or loads them, and Compare
 * matches two sets. The password filter walks the connect string part by part and relies on
 * ConnValueEnd to step over semicolons inside braces or quotes.
 */
#include "uiframe/shell/conn_info.h"

#include <string_view>

#include "datamgr/model/data_source.h"
#include "platform/core/archive.h"
#include "platform/core/text.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

OV_IMPLEMENT_SERIAL(COVConnectionInfo, ov::Object, 0)

namespace {

// Where the value that starts at i ends: at the next ";" outside braces or quotes (or the end).
size_t ConnValueEnd(const std::string& text, size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The brace or quote counts only as the value's first character after blanks. In "{a}};b};"
    // the doubled brace is stepped over, the single one closes the value, and the last ";" ends
    // it.
    if (i < text.size() && (text[i] == '{' || text[i] == '"')) {
        const char close = text[i] == '{' ? '}' : '"';
        for (++i; i < text.size(); ++i) {
            if (text[i] != close) continue;
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;  // doubled: one of them in the value
                continue;
            }
            ++i;
            break;
        }
    }
    // If the closing mark is absent, the scan has reached the end of the text, so the whole rest
    // belongs to this value.
    const size_t semicolon = text.find(';', i);
    return semicolon == std::string::npos ? text.size() : semicolon;
}

bool IsPasswordKey(std::string_view key) {
    key = ov::Trim(key);
    return ov::EqualsNoCase(key, "PWD") || ov::EqualsNoCase(key, "Password");
}

}  // namespace

std::string OVConnStringWithoutPassword(const std::string& connString) {
    std::string out;
    bool dropping = false;  // the part before was a password's: its unbraced tail goes with it
    size_t begin = 0;
    while (begin < connString.size()) {
        const size_t semicolon = connString.find(';', begin);
        const size_t eq = connString.find('=', begin);
        // An "=" beyond the next ";" belongs to a later part, so this part has no key of its own.
        const bool keyed = eq != std::string::npos && (semicolon == std::string::npos || eq < semicolon);
        const size_t end = keyed ? ConnValueEnd(connString, eq + 1)
                                 : (semicolon == std::string::npos ? connString.size() : semicolon);
        const std::string_view part(connString.data() + begin, end - begin);
        // A part without a key leaves the flag as it was. In "PWD=a;b;DB=x", "b" is dropped along
        // with "PWD=a", and "DB=x" turns keeping on again.
        if (keyed) dropping = IsPasswordKey(part.substr(0, eq - begin));
        if (!dropping && !ov::Trim(part).empty()) {
            if (!out.empty()) out += ';';
            out += part;
        }
        begin = end + 1;
    }
    return out;
}

COVConnectionInfo::~COVConnectionInfo() = default;

int COVConnectionInfo::Initialize() {
    COVUdfLoader* model = m_pFrameMgr ? m_pFrameMgr->m_pModel : nullptr;
    if (!model) return 0;
    COVDataSource* source = nullptr;
    if (model->GetDataSource("", source) == 0 && source) {
        m_nSqlStyle = source->m_sqlStyle;
        m_strConnectString = OVConnStringWithoutPassword(source->m_connectString);
        m_strTableOwner = source->m_tableOwner;
    } else {
        // A missing data source does not fail the call: style, connect string and owner keep their
        // former values, and the model's message is cleared before the schema version is read.
        model->ClearErrorMsg();
    }
    std::string dockCustom, vodCustom;
    if (model->InitSchemaVersion(m_strSchemaVersion, dockCustom, vodCustom)) {
        m_pFrameMgr->ProcessError(model);
        return 0;
    }
    return 1;
}

int COVConnectionInfo::Compare(const COVConnectionInfo* other) const {
    if (!other) return 0;
    // This is a plain text comparison, so the same connect string parts in another order count as
    // different.
    return m_nSqlStyle == other->m_nSqlStyle && m_strConnectString == other->m_strConnectString &&
                   m_strTableOwner == other->m_strTableOwner && m_strSchemaVersion == other->m_strSchemaVersion
               ? 1
               : 0;
}

void COVConnectionInfo::Copy(const COVConnectionInfo& other) {
    m_pFrameMgr = other.m_pFrameMgr;
    m_nSqlStyle = other.m_nSqlStyle;
    m_strConnectString = other.m_strConnectString;
    m_strTableOwner = other.m_strTableOwner;
    m_strSchemaVersion = other.m_strSchemaVersion;
}

void COVConnectionInfo::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(m_nSqlStyle);
        ar.WriteString(OVConnStringWithoutPassword(m_strConnectString));
        ar.WriteString(m_strTableOwner);
        ar.WriteString(m_strSchemaVersion);
        return;
    }
    // The reads follow the order of the writes above and go into locals, because ok() can only be
    // judged after the last string.
    const uint16_t style = ar.ReadWord();
    std::string connect = ar.ReadString();
    std::string owner = ar.ReadString();
    std::string schema = ar.ReadString();
    if (!ar.ok()) return;
    m_nSqlStyle = style;
    m_strConnectString = OVConnStringWithoutPassword(connect);
    m_strTableOwner = std::move(owner);
    m_strSchemaVersion = std::move(schema);
}
