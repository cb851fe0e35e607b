/*
 * Turns a dragged record selection into bytes and back, and makes up the file name it is dropped
 * under. ToBytes and FromBytes wrap one Serialize, which holds the layout for both directions;
 * FromFile feeds it the rest of an open file. Reading collects everything in locals and commits
 * only when the archive is still good, so a damaged object never ends up half filled. The file
 * name comes from the current view's title, or else from the type name and the applet's business
 * component.
 */
#include "uiframe/shell/drag_data.h"

#include "common/object_base.h"
#include "common/udf_app.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/core/archive.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/stored_sets.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/view_bookmark.h"

OV_IMPLEMENT_SERIAL(COVParentInfo, ov::Object, 0)
OV_IMPLEMENT_SERIAL(COVInternalDragData, ov::Object, 1)

namespace {

constexpr uint16_t kMsgThreadFileName = 22529, kStrTypeDisplayName = 25022;
constexpr size_t kMinStringBytes = 1;  // a counted string's length byte
constexpr const char* kUndefined = "Undefined";
constexpr const char* kNotInFileName = "\\/:*?\"<>|";
constexpr uint64_t kMaxObjectBytes = uint64_t(16) << 20;

}  // namespace

COVParentInfo::~COVParentInfo() = default;

// The order of the two strings is the stored format. A failed read leaves both members as they
// were.
void COVParentInfo::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(m_strBusComp);
        ar.WriteString(m_strRowId);
        return;
    }
    std::string busComp = ar.ReadString();
    std::string rowId = ar.ReadString();
    if (!ar.ok()) return;
    m_strBusComp = std::move(busComp);
    m_strRowId = std::move(rowId);
}

COVInternalDragData::COVInternalDragData() { Empty(); }

COVInternalDragData::~COVInternalDragData() = default;

// Leaves m_strBusObjName and m_parents alone, so the failure paths clear these two themselves.
void COVInternalDragData::Empty() {
    m_nRecordCount = 0;
    m_strViewName = m_strAppletName = m_strBusCompName = m_strDescription = kUndefined;
    m_rowIds.clear();
    m_bHasParents = 0;
}

void COVInternalDragData::FreeParentInfo() { m_parents.clear(); }

void COVInternalDragData::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kVersion);
        ar.WriteInt32(m_nRecordCount);
        ar.WriteString(m_strViewName);
        ar.WriteString(m_strAppletName);
        ar.WriteString(m_strBusObjName);
        ar.WriteString(m_strBusCompName);
        ar.WriteCount(m_rowIds.size());
        for (const std::string& id : m_rowIds) ar.WriteString(id);
        ar.WriteString(m_strDescription);
        // The flag and the list are written from m_parents itself, not from m_bHasParents.
        ar.WriteInt32(m_parents.empty() ? 0 : 1);
        OVWriteObjects(ar, m_parents);
        m_nVersion = kVersion;
        // Storing uses the parents up: a second store of the same object writes flag 0 and an
        // empty list.
        FreeParentInfo();
        return;
    }
    const uint16_t version = ar.ReadWord();
    if (ar.ok() && version > kVersion) ar.Fail("unknown drag object version");
    const int32_t count = ar.ReadInt32();
    std::string view = ar.ReadString(), applet = ar.ReadString(), busObj = ar.ReadString(), busComp = ar.ReadString();
    std::vector<std::string> ids;
    // Each id takes at least its length byte, which is the minimum size the count is checked with;
    // the loop also stops at the first failed read.
    const size_t idCount = ar.ReadBoundedCount(kMinStringBytes);
    for (size_t i = 0; i < idCount && ar.ok(); ++i) ids.push_back(ar.ReadString());
    std::string description = ar.ReadString();
    // Version 0 data ends at the description, so for it the flag and m_parents keep their present
    // values.
    int32_t hasParents = m_bHasParents;
    std::vector<std::unique_ptr<COVParentInfo>> parents;
    if (version != 0) {
        hasParents = ar.ReadInt32();
        if (ar.ok()) parents = OVReadObjects<COVParentInfo>(ar);
    }
    if (!ar.ok()) {
        // Used for nothing: no names, no ids, no parents.
        Empty();
        m_strBusObjName.clear();
        FreeParentInfo();
        return;
    }
    m_nVersion = version;
    m_nRecordCount = count;
    m_strViewName = std::move(view);
    m_strAppletName = std::move(applet);
    m_strBusObjName = std::move(busObj);
    m_strBusCompName = std::move(busComp);
    m_rowIds = std::move(ids);
    m_strDescription = std::move(description);
    m_bHasParents = hasParents;
    if (version != 0) m_parents = std::move(parents);
}

std::string COVInternalDragData::ToBytes() {
    std::vector<uint8_t> out;
    ov::Archive ar(out);
    Serialize(ar);
    return std::string(out.begin(), out.end());
}

// Bytes left over after the object are no error; used tells the caller where it ended, or 0 on
// failure.
bool COVInternalDragData::FromBytes(std::string_view bytes, size_t* used) {
    ov::Archive ar(bytes);
    Serialize(ar);
    if (used) *used = ar.ok() ? ar.position() : 0;
    return ar.ok();
}

bool COVInternalDragData::FromFile(ov::FileObject& file) {
    const uint64_t at = file.GetPosition();
    // The first test keeps the unsigned subtraction from wrapping: at position 120 of a 100-byte
    // file, length minus position would be huge. More than 16 MiB (16 << 20 bytes) is refused
    // before any buffer is allocated.
    if (file.GetLength() < at || file.GetLength() - at > kMaxObjectBytes) {
        Empty();
        m_strBusObjName.clear();
        FreeParentInfo();
        return false;
    }
    std::string bytes(file.GetLength() - at, '\0');
    // A short read trims the buffer, so the parser sees only bytes that really came from the file.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    // The position goes back to the object's start, whether or not parsing succeeds.
    file.Seek(at);
    return FromBytes(bytes);
}

void COVInternalDragData::SetDragObjFileName(COVFrameMgr* frameMgr, COVFrame* applet, int, std::string& out) {
    out.clear();
    COVUdfLoader* model = frameMgr ? frameMgr->m_pModel : nullptr;
    COVUdfView* def = nullptr;
    if (model && !frameMgr->m_strViewName.empty() && model->GetViewDef(frameMgr->m_strViewName, def, 1) == 0 && def) {
        std::string value;
        std::unique_ptr<COVViewBookmark> bookmark;
        frameMgr->GetThreadInfo(value, bookmark, nullptr, 0);
        bookmark.reset();
        // The title is cut at its first character barred from file names: "Accounts: All" gives
        // "Accounts", and a title without one stays whole.
        const std::string title = def->m_threadTitle.substr(0, def->m_threadTitle.find_first_of(kNotInFileName));
        out = OVFormatMessage(kMsgThreadFileName, CStringArray{title + " " + value}, 1);
    } else if (model) {
        // Having no view definition is no error here, since the fallback below supplies a name.
        model->ClearErrorMsg();
    }
    // Also reached when the formatted message comes out empty. With neither frame manager nor
    // applet the name is a single blank.
    if (out.empty()) {
        const COVBusComp* busComp = applet ? applet->GetBusComp() : nullptr;
        const std::string shown = frameMgr ? frameMgr->GetLocalString(kStrTypeDisplayName) : std::string();
        out = shown + " " + (busComp ? busComp->GetName() : std::string());
    }
}
