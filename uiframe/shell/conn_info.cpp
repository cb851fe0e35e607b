#include "uiframe/shell/conn_info.h"

#include <string_view>

#include "datamgr/model/data_source.h"
#include "platform/core/archive.h"
#include "platform/core/text.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

OV_IMPLEMENT_SERIAL(COVConnectionInfo, ov::Object, 0)

std::string OVConnStringWithoutPassword(const std::string& connString) {
    std::string out;
    size_t begin = 0;
    while (begin <= connString.size()) {
        size_t end = connString.find(';', begin);
        if (end == std::string::npos) end = connString.size();
        const std::string part = connString.substr(begin, end - begin);
        const size_t eq = part.find('=');
        const std::string_view key = ov::Trim(std::string_view(part).substr(0, eq));
        if (!ov::EqualsNoCase(key, "PWD") && !ov::EqualsNoCase(key, "Password") && !ov::Trim(part).empty()) {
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
